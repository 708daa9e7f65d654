// lumen::DirectX9_PixelShader: pixel shaders from game data or plain files, and their constants.
#include "platform/rendersystems/DirectX/9/DirectX9_PixelShader.h"

#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "host/gfx/Device.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

namespace lumen
{

namespace
{

host::gfx::Device* device()
{
    auto* rs = dynamic_cast<DirectX9_RenderSystem*>(mainRenderSystem);
    return rs ? rs->getDevice() : nullptr;
}

harray<unsigned char> readAll(stratum::StreamBase& stream)
{
    harray<unsigned char> bytes;
    unsigned char buffer[4096];
    int read;
    while ((read = stream.readData(buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    return bytes;
}

} // namespace

DirectX9_PixelShader::DirectX9_PixelShader() = default;

DirectX9_PixelShader::~DirectX9_PixelShader() = default;

bool DirectX9_PixelShader::createFromBytes(const harray<unsigned char>& bytes)
{
    host::gfx::Device* dev = device();
    std::unique_ptr<host::gfx::Shader> created;
    if (!dev || bytes.size() == 0 ||
        dev->createPixelShader(bytes.data(), bytes.size(), created) != host::gfx::Result::Ok)
    {
        stratum::Log::error(logTag, "Failed to create pixel shader!");
        return false;
    }
    shader = std::move(created);
    return true;
}

bool DirectX9_PixelShader::loadFile(const stratum::String& filename)
{
    if (!stratum::File::exists(filename))
    {
        stratum::Log::error(logTag, "Shader file not found: " + filename);
        return false;
    }
    harray<unsigned char> bytes;
    try
    {
        stratum::File file;
        file.open(filename, stratum::File::READ);
        bytes = readAll(file);
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(logTag, e.getMessage());
    }
    return createFromBytes(bytes);
}

bool DirectX9_PixelShader::loadResource(const stratum::String& filename)
{
    if (!stratum::File::exists(stratum::Resource::makeFullPath(filename)))
    {
        stratum::Log::error(logTag, "Shader file not found: " + filename);
        return false;
    }
    harray<unsigned char> bytes;
    try
    {
        stratum::Resource resource;
        resource.open(filename);
        bytes = readAll(resource);
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(logTag, e.getMessage());
    }
    return createFromBytes(bytes);
}

void DirectX9_PixelShader::setConstantsB(const int* quads, unsigned int count)
{
    host::gfx::Device* dev = device();
    for (unsigned int i = 0; dev && i < count; ++i)
        dev->setPixelShaderConstantB(int(i), quads + i * 4, 1);
}

void DirectX9_PixelShader::setConstantsI(const int* quads, unsigned int count)
{
    host::gfx::Device* dev = device();
    for (unsigned int i = 0; dev && i < count; ++i)
        dev->setPixelShaderConstantI(int(i), quads + i * 4, 1);
}

void DirectX9_PixelShader::setConstantsF(const float* quads, unsigned int count)
{
    host::gfx::Device* dev = device();
    for (unsigned int i = 0; dev && i < count; ++i)
        dev->setPixelShaderConstantF(int(i), quads + i * 4, 1);
}

} // namespace lumen
