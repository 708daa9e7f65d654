// lumen::DirectX_Texture: the Direct3D textures' upload with format conversion.
#include "platform/rendersystems/DirectX/DirectX_Texture.h"

namespace lumen
{

// Uploads pixels by locking the target region, letting Image::write() convert them into the lock's
// format, and unlocking with update set so that they reach the texture.
DirectX_Texture::DirectX_Texture(bool fromResource) : Texture(fromResource) {}

bool DirectX_Texture::uploadWithConversion(int sx, int sy, int sw, int sh, int dx, int dy, const unsigned char* pixels,
                                           int srcWidth, int srcHeight, Image::Format srcFormat)
{
    Lock lock = tryLockSystem(dx, dy, sw, sh);
    if (lock.failed)
        return false;
    // Pixels that already lie in the locked memory need no copy onto themselves.
    if (lock.data != pixels)
        Image::write(sx, sy, sw, sh, lock.x, lock.y, pixels, srcWidth, srcHeight, srcFormat, lock.data, lock.dataWidth,
                     lock.dataHeight, lock.format);
    unlockSystem(lock, true);
    return true;
}

} // namespace lumen
