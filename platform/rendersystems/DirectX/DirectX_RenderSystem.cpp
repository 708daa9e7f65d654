// lumen::DirectX_RenderSystem: the common base of the Direct3D render systems.
#include "platform/rendersystems/DirectX/DirectX_RenderSystem.h"

namespace lumen
{

DirectX_RenderSystem::~DirectX_RenderSystem() = default;

} // namespace lumen
