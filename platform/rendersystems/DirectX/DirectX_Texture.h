// lumen::DirectX_Texture: the Direct3D textures' upload with format conversion.
#pragma once

#include "platform/Texture.h"

namespace lumen
{

class DirectX_Texture : public Texture
{
public:
    explicit DirectX_Texture(bool fromResource);

    bool uploadWithConversion(int sx, int sy, int sw, int sh, int dx, int dy, const unsigned char* pixels, int srcWidth,
                              int srcHeight, Image::Format srcFormat) override;
};

} // namespace lumen
