// lumen::DirectX9_PixelShader: a pixel shader held by the Direct3D 9 device.
#pragma once

#include "platform/PixelShader.h"

#include <memory>

namespace host::gfx
{
class Shader;
}

namespace lumen
{

// Wraps one device shader behind the PixelShader interface;
// DirectX9_RenderSystem::setPixelShader() casts to this class to reach it.
class DirectX9_PixelShader : public PixelShader
{
public:
    DirectX9_PixelShader();
    // Declared here and not defined inline, because deleting through the unique_ptr needs the
    // complete Shader type.
    ~DirectX9_PixelShader() override;

    bool loadFile(const stratum::String& filename) override;
    bool loadResource(const stratum::String& filename) override;
    void setConstantsB(const int* quads, unsigned int count) override;
    void setConstantsI(const int* quads, unsigned int count) override;
    void setConstantsF(const float* quads, unsigned int count) override;

    // Lends the pointer without giving up ownership; null while no shader is held.
    host::gfx::Shader* getDeviceShader() const { return shader.get(); }

protected:
    std::unique_ptr<host::gfx::Shader> shader;

    bool createFromBytes(const harray<unsigned char>& bytes);
};

} // namespace lumen
