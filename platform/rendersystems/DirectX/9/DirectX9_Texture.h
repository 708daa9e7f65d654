// lumen::DirectX9_Texture: a texture held by the Direct3D 9 device.
#pragma once

#include "host/gfx/Types.h"
#include "platform/rendersystems/DirectX/DirectX_Texture.h"

#include <memory>

namespace host::gfx
{
// Declares a texture that owns its Direct3D 9 device texture and remembers the format, pool and
// usage it was created with. The base class drives creation, locking and upload through the
// overrides, and these stored values decide how a later lock is carried out.
class Surface;
class Texture;
} // namespace host::gfx

namespace lumen
{

class DirectX9_Texture : public DirectX_Texture
{
public:
    explicit DirectX9_Texture(bool fromResource);
    ~DirectX9_Texture() override;

    bool createDeviceTexture(unsigned char* pixels, int size, Type type) override;
    bool destroyDeviceTexture() override;
    void assignFormat() override;
    Lock tryLockSystem(int x, int y, int w, int h) override;
    bool unlockSystem(Lock& lock, bool update) override;

    host::gfx::Texture* getDeviceTexture() const { return d3dTexture.get(); }
    // Level 0 of the device texture, fetched on first need and kept.
    host::gfx::Surface* getSurface();
    host::gfx::Format getDeviceFormat() const { return d3dFormat; }
    host::gfx::Pool getPool() const { return pool; }
    std::uint32_t getUsage() const { return usage; }

protected:
    // Not owned: it belongs to d3dTexture and must be cleared whenever that is replaced or freed.
    host::gfx::Surface* surface = nullptr;
    std::unique_ptr<host::gfx::Texture> d3dTexture;
    host::gfx::Format d3dFormat = host::gfx::Format::Unknown;
    host::gfx::Pool pool = host::gfx::Pool::Default;
    std::uint32_t usage = 0;
    // Makes a lock read back the whole target, not just prepare a surface for the region.
    bool renderTarget = false;

    host::gfx::Result makeDeviceTexture(int w, int h);
};

} // namespace lumen
