// lumen::DirectX9_PixelShader: pixel shaders from game data or plain files, and their constants.
#include "platform/rendersystems/DirectX/9/DirectX9_PixelShader.h"

#include "base/hlog.h"
#include "host/gfx/Device.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_ShaderBytes.h"

namespace lumen
{

// Creates a pixel shader on the device from bytes and uploads shader constants. Both load
// functions read their bytes through readShaderBytes, differing only in the flag they pass, and
// hand them to createFromBytes, which stores the result. Constants go straight to the device and
// are not kept in this object.
DirectX9_PixelShader::DirectX9_PixelShader() = default;

DirectX9_PixelShader::~DirectX9_PixelShader() = default;

bool DirectX9_PixelShader::createFromBytes(const harray<unsigned char>& bytes)
{
    host::gfx::Device* dev = shaderDevice();
    std::unique_ptr<host::gfx::Shader> created;
    // Evaluated left to right, so a missing device or empty input ends the test before the
    // creation call.
    if (!dev || bytes.size() == 0 ||
        dev->createPixelShader(bytes.data(), bytes.size(), created) != host::gfx::Result::Ok)
    {
        stratum::Log::error(logTag, "Failed to create pixel shader!");
        return false;
    }
    // Replaced only after success, so a failed load leaves the earlier shader in place.
    shader = std::move(created);
    return true;
}

bool DirectX9_PixelShader::loadFile(const stratum::String& filename)
{
    harray<unsigned char> bytes;
    return readShaderBytes(filename, false, bytes) && createFromBytes(bytes);
}

bool DirectX9_PixelShader::loadResource(const stratum::String& filename)
{
    harray<unsigned char> bytes;
    return readShaderBytes(filename, true, bytes) && createFromBytes(bytes);
}

void DirectX9_PixelShader::setConstantsB(const int* quads, unsigned int count)
{
    host::gfx::Device* dev = shaderDevice();
    for (unsigned int i = 0; dev && i < count; ++i)
        dev->setPixelShaderConstantB(int(i), quads + i * 4, 1);
}

void DirectX9_PixelShader::setConstantsI(const int* quads, unsigned int count)
{
    host::gfx::Device* dev = shaderDevice();
    for (unsigned int i = 0; dev && i < count; ++i)
        dev->setPixelShaderConstantI(int(i), quads + i * 4, 1);
}

void DirectX9_PixelShader::setConstantsF(const float* quads, unsigned int count)
{
    host::gfx::Device* dev = shaderDevice();
    // The count is in groups of four floats, not single floats: with count 3, twelve are read, and
    // index 2 starts at quads + 8. Without a device the loop never runs.
    for (unsigned int i = 0; dev && i < count; ++i)
        dev->setPixelShaderConstantF(int(i), quads + i * 4, 1);
}

} // namespace lumen
