// lumen::DirectX_RenderSystem: the common base of the Direct3D render systems.
#pragma once

#include "platform/RenderSystem.h"

namespace lumen
{

class DirectX_RenderSystem : public RenderSystem
{
public:
    ~DirectX_RenderSystem() override;
};

} // namespace lumen
