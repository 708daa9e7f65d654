// lumen::DirectX9_Texture: device textures, their pools, locks, the NPOT fallback and the low-memory retry.
#include "platform/rendersystems/DirectX/9/DirectX9_Texture.h"

#include "base/hlog.h"
#include "host/gfx/Device.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

#include <cstring>
#include <vector>

namespace lumen
{

namespace
{

// Creates, locks and frees the textures of the Direct3D 9 device. createDeviceTexture() picks pool
// and usage, tries the creation, and on failure retries after a low-memory warning or with
// power-of-two sizes. Pixels go in through a lock: tryLockSystem() hands out memory to write to,
// and unlockSystem() brings the result into the texture. A managed texture is locked in place,
// while others go through a system-memory surface. The pool chosen at creation therefore decides
// how both lock methods work, and each successful lock needs its unlock.
host::gfx::Device* device()
{
    auto* rs = dynamic_cast<DirectX9_RenderSystem*>(mainRenderSystem);
    return rs ? rs->getDevice() : nullptr;
}

// Rounds up: 100 gives 128, 64 stays 64, and anything below 2 gives 1.
int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// The picture at 0, 0 of a pw x ph buffer, its last column repeated to the right and its last row downwards.
std::vector<unsigned char> padded(const unsigned char* pixels, int w, int h, int pw, int ph, int bpp)
{
    // The repeated edge keeps filtering at the picture's border from blending in the zeros that
    // the buffer starts with.
    std::vector<unsigned char> result(std::size_t(pw) * ph * bpp);
    for (int y = 0; y < ph; ++y)
    {
        // Rows past the picture read row h - 1 again, so w and h must be at least 1. With h = 3
        // and ph = 4, row 3 is copied from row 2.
        const unsigned char* src = pixels + std::size_t(std::min(y, h - 1)) * w * bpp;
        unsigned char* dst = result.data() + std::size_t(y) * pw * bpp;
        std::memcpy(dst, src, std::size_t(w) * bpp);
        for (int x = w; x < pw; ++x)
            std::memcpy(dst + x * bpp, src + (w - 1) * bpp, bpp);
    }
    return result;
}

// Set while the low-memory handler runs, so that a texture created inside the handler cannot call
// the handler again.
bool creatingAfterLowMemory = false;

} // namespace

DirectX9_Texture::DirectX9_Texture(bool fromResource) : DirectX_Texture(fromResource) {}

DirectX9_Texture::~DirectX9_Texture()
{
    // Done here and not left to a base destructor, where virtual calls no longer reach this
    // class's overrides.
    unload();
}

host::gfx::Surface* DirectX9_Texture::getSurface()
{
    if (!surface && d3dTexture)
        d3dTexture->getSurfaceLevel(0, surface);
    return surface;
}

void DirectX9_Texture::assignFormat()
{
    switch (nativeFormat())
    {
    case Image::FORMAT_BGRA:
    case Image::FORMAT_PASSTHROUGH:
        d3dFormat = host::gfx::Format::A8R8G8B8;
        break;
    case Image::FORMAT_BGRX:
        d3dFormat = host::gfx::Format::X8R8G8B8;
        break;
    case Image::FORMAT_ALPHA:
        d3dFormat = host::gfx::Format::A8;
        break;
    case Image::FORMAT_GRAYSCALE:
        d3dFormat = host::gfx::Format::L8;
        break;
    default:
        d3dFormat = host::gfx::Format::Unknown;
        break;
    }
}

host::gfx::Result DirectX9_Texture::makeDeviceTexture(int w, int h)
{
    host::gfx::Device* dev = device();
    if (!dev)
        return host::gfx::Result::InvalidCall;
    return dev->createTexture(w, h, 1, usage, d3dFormat, pool, d3dTexture);
}

bool DirectX9_Texture::createDeviceTexture(unsigned char* pixels, int, Type newType)
{
    auto* rs = dynamic_cast<DirectX9_RenderSystem*>(mainRenderSystem);
    pool = host::gfx::Pool::Default;
    usage = host::gfx::Usage::None;
    // A managed texture can be locked directly, so tryLockSystem() needs no A8 surface on a device
    // without them. Dynamic usage is kept to the other branch because Direct3D 9 does not allow it
    // in the managed pool.
    if (rs && !rs->areAlphaSurfacesSupported() && d3dFormat == host::gfx::Format::A8)
        pool = host::gfx::Pool::Managed;
    else if (type != TYPE_IMMUTABLE)
        usage = host::gfx::Usage::Dynamic;
    if (newType == TYPE_RENDER_TARGET)
    {
        usage = host::gfx::Usage::RenderTarget;
        renderTarget = true;
    }
    // A surface kept from an earlier texture must not be taken for level 0 of the new one.
    surface = nullptr;
    host::gfx::Result result = makeDeviceTexture(width, height);
    if (result == host::gfx::Result::OutOfVideoMemory)
    {
        if (!creatingAfterLowMemory)
        {
            // The handler may unload idle textures; then the creation gets one more try.
            creatingAfterLowMemory = true;
            if (mainWindow)
                mainWindow->handleLowMemoryWarningEvent();
            creatingAfterLowMemory = false;
            result = makeDeviceTexture(width, height);
        }
        if (result == host::gfx::Result::OutOfVideoMemory)
        {
            stratum::Log::error(logTag, "Failed to create DX9 texture: Not enough VRAM!");
            return false;
        }
    }
    if (result != host::gfx::Result::Ok && rs)
    {
        RenderSystem::Caps caps = rs->getCaps();
        // Only a device without even limited support for other sizes gets the power-of-two retry.
        // A 100 x 60 texture becomes 128 x 64, with uvScaleX = 100 / 128 = 0.78125 and uvScaleY =
        // 60 / 64 = 0.9375.
        if (!caps.npotTexturesLimited && !caps.npotTextures)
        {
            int pw = nextPowerOfTwo(width), ph = nextPowerOfTwo(height);
            if (pw > width || ph > height)
            {
                // Repeating would wrap at the edge of the enlarged texture, not at the edge of the
                // picture.
                addressMode = ADDRESS_CLAMP;
                uvScaleX = float(width) / pw;
                uvScaleY = float(height) / ph;
            }
            result = makeDeviceTexture(pw, ph);
            if (result == host::gfx::Result::Ok && pixels)
            {
                std::vector<unsigned char> copy = padded(pixels, width, height, pw, ph, Image::getFormatBpp(format));
                uploadWithConversion(0, 0, pw, ph, 0, 0, copy.data(), pw, ph, format);
                // The padded pixels are already in the texture, whose size no longer matches the
                // caller's buffer.
                fillAfterCreate = false;
            }
        }
    }
    if (result != host::gfx::Result::Ok)
    {
        stratum::Log::error(logTag, "Failed to create DX9 texture!");
        return false;
    }
    return true;
}

bool DirectX9_Texture::destroyDeviceTexture()
{
    if (!d3dTexture)
        return false;
    // The surface belongs to the texture, so the pointer is dropped with it and not deleted.
    surface = nullptr;
    d3dTexture.reset();
    return true;
}

Texture::Lock DirectX9_Texture::tryLockSystem(int x, int y, int w, int h)
{
    Lock lock;
    host::gfx::Device* dev = device();
    if (!dev || !d3dTexture)
        return lock;
    lock.format = nativeFormat();
    int bpp = Image::getFormatBpp(lock.format);
    if (bpp == 0)
        return lock;
    host::gfx::LockedRect locked;
    // The locked bits start at the region's own corner, hence lock.x = lock.y = 0, while dx and dy
    // keep its place in the texture. Locking 30 x 40 at 10, 20 uses the rect 10, 20, 40, 60.
    if (pool == host::gfx::Pool::Managed)
    {
        host::gfx::Rect rect{x, y, x + w, y + h};
        if (d3dTexture->lockRect(0, locked, &rect, host::gfx::Lock::Discard) != host::gfx::Result::Ok)
            return lock;
        lock.systemBuffer = d3dTexture.get();
        lock.x = lock.y = 0;
        lock.w = w;
        lock.h = h;
        lock.dx = x;
        lock.dy = y;
        lock.dataHeight = h;
    }
    else
    {
        const host::gfx::SurfaceDesc& desc = d3dTexture->getDesc();
        // getRenderTargetData() needs a surface of the target's full size, so the whole target is
        // copied and x, y point into that copy. Other textures get a surface of just the region,
        // which is not filled from the texture: the caller has to write all of it.
        int sw = renderTarget ? desc.width : w, sh = renderTarget ? desc.height : h;
        std::unique_ptr<host::gfx::Surface> copy;
        if (dev->createOffscreenPlainSurface(sw, sh, d3dFormat, host::gfx::Pool::SystemMem, copy) !=
            host::gfx::Result::Ok)
            return lock;
        if (renderTarget && dev->getRenderTargetData(getSurface(), copy.get()) != host::gfx::Result::Ok)
            return lock;
        if (copy->lockRect(locked, nullptr, host::gfx::Lock::Discard) != host::gfx::Result::Ok)
            return lock;
        // Ownership passes to the lock until unlockSystem() takes it back; the earlier returns
        // still free the copy.
        lock.systemBuffer = copy.release();
        lock.w = w;
        lock.h = h;
        if (renderTarget)
        {
            lock.x = x;
            lock.y = y;
            lock.dx = lock.dy = 0;
            lock.dataHeight = sh;
            lock.renderTarget = true;
        }
        else
        {
            lock.x = lock.y = 0;
            lock.dx = x;
            lock.dy = y;
            lock.dataHeight = h;
        }
    }
    lock.data = locked.bits;
    // The width comes from the pitch because rows may be padded: a pitch of 512 bytes at 4 bytes
    // per pixel gives 128, even if w is 100.
    lock.dataWidth = locked.pitch / bpp;
    lock.locked = true;
    lock.failed = false;
    return lock;
}

bool DirectX9_Texture::unlockSystem(Lock& lock, bool update)
{
    if (!lock.systemBuffer)
        return false;
    // Here the buffer is the texture itself, so it must not be deleted. The writes went straight
    // into it, which is why update plays no part.
    if (pool == host::gfx::Pool::Managed && lock.systemBuffer == d3dTexture.get())
    {
        if (lock.locked)
            d3dTexture->unlockRect(0);
        lock.locked = false;
        lock.systemBuffer = nullptr;
        return true;
    }
    std::unique_ptr<host::gfx::Surface> copy(static_cast<host::gfx::Surface*>(lock.systemBuffer));
    lock.systemBuffer = nullptr;
    // The copy has to be unlocked before updateSurface() can read from it.
    if (lock.locked)
        copy->unlockRect();
    lock.locked = false;
    host::gfx::Device* dev = device();
    // getSurface() also fills the surface member that the calls below use.
    if (update && dev && getSurface())
    {
        if (lock.renderTarget)
            dev->updateSurface(copy.get(), nullptr, surface, nullptr);
        else
        {
            host::gfx::Rect rect{lock.x, lock.y, lock.x + lock.w, lock.y + lock.h};
            host::gfx::Point point{lock.dx, lock.dy};
            dev->updateSurface(copy.get(), &rect, surface, &point);
        }
    }
    return true;
}

} // namespace lumen
