// lumen::DirectX9_VertexShader: vertex shaders from game data or plain files, and their constants.
#include "platform/rendersystems/DirectX/9/DirectX9_VertexShader.h"

#include "base/hlog.h"
#include "host/gfx/Device.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_ShaderBytes.h"

namespace lumen
{

// Creates a vertex shader from a file's bytes and sends constants to the device. loadFile() and
// loadResource() differ only in where readShaderBytes() looks; both pass the bytes to
// createFromBytes(). The device is looked up on each call, so without a Direct3D 9 render system
// loading fails and setting constants does nothing.
DirectX9_VertexShader::DirectX9_VertexShader() = default;

DirectX9_VertexShader::~DirectX9_VertexShader() = default;

bool DirectX9_VertexShader::createFromBytes(const harray<unsigned char>& bytes)
{
    host::gfx::Device* dev = shaderDevice();
    std::unique_ptr<host::gfx::Shader> created;
    // Empty bytes are what a failed read leaves behind, so they are refused before the device is
    // asked.
    if (!dev || bytes.size() == 0 ||
        dev->createVertexShader(bytes.data(), bytes.size(), created) != host::gfx::Result::Ok)
    {
        stratum::Log::error(logTag, "Failed to create vertex shader!");
        return false;
    }
    // Replaced only after success, so a failed load keeps the earlier shader.
    shader = std::move(created);
    return true;
}

bool DirectX9_VertexShader::loadFile(const stratum::String& filename)
{
    harray<unsigned char> bytes;
    return readShaderBytes(filename, false, bytes) && createFromBytes(bytes);
}

bool DirectX9_VertexShader::loadResource(const stratum::String& filename)
{
    harray<unsigned char> bytes;
    return readShaderBytes(filename, true, bytes) && createFromBytes(bytes);
}

void DirectX9_VertexShader::setConstantsB(const int* quads, unsigned int count)
{
    host::gfx::Device* dev = shaderDevice();
    for (unsigned int i = 0; dev && i < count; ++i)
        dev->setVertexShaderConstantB(int(i), quads + i * 4, 1);
}

void DirectX9_VertexShader::setConstantsI(const int* quads, unsigned int count)
{
    host::gfx::Device* dev = shaderDevice();
    for (unsigned int i = 0; dev && i < count; ++i)
        dev->setVertexShaderConstantI(int(i), quads + i * 4, 1);
}

void DirectX9_VertexShader::setConstantsF(const float* quads, unsigned int count)
{
    host::gfx::Device* dev = shaderDevice();
    // Register i takes the four floats from quads + i * 4: with count = 2, register 0 gets floats
    // 0 to 3 and register 1 gets 4 to 7.
    for (unsigned int i = 0; dev && i < count; ++i)
        dev->setVertexShaderConstantF(int(i), quads + i * 4, 1);
}

} // namespace lumen
