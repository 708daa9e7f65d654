// Reading shader bytes and finding the device, shared by the Direct3D 9 pixel and vertex shaders.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace host::gfx
{
class Device;
}

namespace lumen
{

// The device of the main render system, or null when it is not the Direct3D 9 one.
host::gfx::Device* shaderDevice();

// Reads a whole shader file (a plain file, or game data when fromResource). False when the file does
// not exist; a read error is logged and leaves bytes empty, so that the creation reports its failure.
bool readShaderBytes(const stratum::String& filename, bool fromResource, harray<unsigned char>& bytes);

} // namespace lumen
