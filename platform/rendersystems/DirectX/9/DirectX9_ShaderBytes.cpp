// Reading shader bytes and finding the device, shared by the Direct3D 9 pixel and vertex shaders.
#include "platform/rendersystems/DirectX/9/DirectX9_ShaderBytes.h"

#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

namespace lumen
{

namespace
{

// Finds the Direct3D 9 device and loads shader files into memory for the code that creates shaders
// from them. readShaderBytes() checks that the file exists, opens it as game data or as a plain
// file, and lets readAll() drain the stream. Its result tells only whether the file was there, so
// a caller has to check for empty bytes as well.
harray<unsigned char> readAll(stratum::StreamBase& stream)
{
    harray<unsigned char> bytes;
    unsigned char buffer[4096];
    int read;
    // Appends just the part of the buffer that was filled; a result of zero or less ends the loop.
    while ((read = stream.readData(buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    return bytes;
}

} // namespace

host::gfx::Device* shaderDevice()
{
    auto* rs = dynamic_cast<DirectX9_RenderSystem*>(mainRenderSystem);
    return rs ? rs->getDevice() : nullptr;
}

bool readShaderBytes(const stratum::String& filename, bool fromResource, harray<unsigned char>& bytes)
{
    const stratum::String path = fromResource ? stratum::Resource::makeFullPath(filename) : filename;
    if (!stratum::File::exists(path))
    {
        stratum::Log::error(logTag, "Shader file not found: " + filename);
        return false;
    }
    try
    {
        if (fromResource)
        {
            stratum::Resource resource;
            resource.open(filename);
            bytes = readAll(resource);
        }
        else
        {
            stratum::File file;
            file.open(filename, stratum::File::READ);
            bytes = readAll(file);
        }
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(logTag, e.getMessage());
        // When readAll() throws, the assignment never happens, so whatever the caller had in bytes
        // must be dropped here.
        bytes.clear();
    }
    return true;
}

} // namespace lumen
