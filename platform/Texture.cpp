// lumen::Texture: loading now, on demand or in the background; memory copies, locks and pixel writes.
#include "platform/Texture.h"

#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "base/hstream.h"
#include "host/sys/Clock.h"
#include "platform/RenderSystem.h"
#include "platform/TextureAsync.h"
#include "platform/lumen.h"

#include <cstring>
#include <memory>
#include <utility>

namespace lumen
{

namespace
{

// Keeps a texture's device object, memory copy and loading state in step. Blank and from-pixels
// textures are made on the device at once, while file textures only record their name until load()
// or loadAsync() is called. In the background case readAsyncStream() and decodeAsync() run on
// loader threads and leave pixels in asyncData, which load() then uploads. The mutex guards the
// load flags and asyncData shared by these threads. Pixel operations check writability, take a
// lock through tryLock() and end in finishLock(), which passes changes to the device or marks them
// dirty.
const char* typeText(Texture::Type type)
{
    switch (type)
    {
    case Texture::TYPE_MANAGED:
        return " (managed)";
    case Texture::TYPE_IMMUTABLE:
        return " (immutable)";
    case Texture::TYPE_VOLATILE:
        return " (volatile)";
    case Texture::TYPE_RENDER_TARGET:
        return " (render target)";
    }
    return "";
}

} // namespace

Texture::Texture(bool fromResource) : mutex(""), fromResource(fromResource)
{
    if (mainRenderSystem)
        mainRenderSystem->_addTexture(this);
}

// A derived class must call unload() in its own destructor: destroyDeviceTexture() is pure virtual
// here and the derived part is already gone when this body runs.
Texture::~Texture()
{
    if (isLoaded())
        stratum::Log::error(logTag, "Texture implementation does not call unload() in destructor! This cause problems "
                                    "and memory leaks!");
    // A loader thread may still hold a pointer to this texture, so destruction waits, without a
    // time limit, until the queued flag is cleared.
    if (isAsyncLoadQueued())
        waitForAsyncLoad(0.0f);
    if (mainRenderSystem)
        mainRenderSystem->_removeTexture(this);
    stratum::Mutex::ScopeLock lock(&mutex);
    delete[] data;
    data = nullptr;
    delete[] asyncData;
    asyncData = nullptr;
    asyncLoadQueued = asyncLoadDiscarded = false;
}

// Names the texture for the log by its file, or by its address when it has none, followed by the
// type, as in 'a.png' (managed).
stratum::String Texture::toString() const
{
    stratum::String result = filename != "" ? "'" + filename + "'" : stratum::addressText(this);
    return result + typeText(type);
}

bool Texture::isReadable() const
{
    return type == TYPE_MANAGED || type == TYPE_RENDER_TARGET;
}

bool Texture::isWritable() const
{
    return type != TYPE_IMMUTABLE;
}

bool Texture::isAlterable() const
{
    return isReadable() && isWritable();
}

Image::Format Texture::nativeFormat() const
{
    return mainRenderSystem ? mainRenderSystem->getNativeTextureFormat(format) : format;
}

// Turns the object into a file texture that has not been read yet. An earlier failure is
// forgotten, so the new name gets its own first attempt.
void Texture::setFileState(const stratum::String& name, Image::Format requested, Type newType, LoadMode mode)
{
    filename = name;
    type = newType;
    loadMode = mode;
    format = requested;
    // The size must go back to zero: load() takes a volatile or render-target texture with a known
    // size as one that needs no file.
    width = height = 0;
    dataFormat = 0;
    compressedSize = 0;
    stratum::Mutex::ScopeLock lock(&mutex);
    delete[] data;
    data = nullptr;
    delete[] asyncData;
    asyncData = nullptr;
    asyncLoadQueued = asyncLoadDiscarded = asyncLoadFailed = false;
    loadFailed = false;
}

Texture::FileStamp Texture::stampFile() const
{
    const stratum::FileInfo info =
        fromResource ? stratum::Resource::getInfo(filename) : stratum::File::getInfo(filename);
    return {info.size, info.modificationTime};
}

// The mutex is taken twice, with the file query between the two, so that other threads are not
// held up by file access.
bool Texture::mayReadFile()
{
    FileStamp failed;
    {
        stratum::Mutex::ScopeLock lock(&mutex);
        if (!loadFailed)
            return true;
        failed = failedFile;
    }
    // An equal size and modification time counts as the same file, which would fail again.
    if (stampFile() == failed)
        return false;
    stratum::Mutex::ScopeLock lock(&mutex);
    loadFailed = false;
    return true;
}

bool Texture::failureReported()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return loadFailed;
}

bool Texture::create(const stratum::String& name, Image::Format requested, Type newType, LoadMode mode)
{
    setFileState(name, requested, newType, mode);
    stratum::Log::writePlain(logTag, "Registering texture: " + toString());
    return true;
}

// No format is requested here; the texture takes over the format of the decoded image when it
// loads.
bool Texture::create(const stratum::String& name, Type newType, LoadMode mode)
{
    return create(name, Image::FORMAT_INVALID, newType, mode);
}

// The type set here can differ from newType: an immutable texture is managed for now, so that the
// caller can still write its first pixels. The caller sets the final type afterwards.
bool Texture::prepareBlank(int w, int h, Image::Format requested, Type newType, const char* sizeError)
{
    if (w == 0 || h == 0)
    {
        stratum::Log::errorFormatted(logTag, sizeError, w, h);
        return false;
    }
    filename = "";
    width = w;
    height = h;
    loadMode = LOAD_IMMEDIATE;
    delete[] data;
    data = nullptr;
    if (newType == TYPE_VOLATILE || newType == TYPE_RENDER_TARGET)
    {
        format = requested;
        // nativeFormat() translates the current format member, so the requested format has to be
        // stored first.
        format = nativeFormat();
        type = newType;
    }
    else
    {
        format = requested;
        // The size comes from the width, height and format set above; 64x32 at 4 bytes per pixel
        // gives 8192 bytes. The trailing parentheses zero the buffer.
        data = new unsigned char[getByteSize()]();
        type = TYPE_MANAGED;
    }
    stratum::Log::writePlain(logTag, "Creating texture: " + toString());
    dataFormat = 0;
    assignFormat();
    return true;
}

bool Texture::create(int w, int h, const Color& color, Image::Format requested, Type newType)
{
    if (!prepareBlank(w, h, requested, newType, "Cannot create texture with dimensions %d,%d!"))
        return false;
    bool ok = createDeviceTexture(data, getByteSize(), newType);
    {
        stratum::Mutex::ScopeLock lock(&mutex);
        // Set before the fill, because canWrite() refuses a texture that is not loaded.
        loaded = ok;
    }
    if (ok)
        fillRect(0, 0, width, height, color);
    // The final type comes last: had it been immutable already, isWritable() would have made the
    // fill fail.
    type = newType;
    return ok;
}

bool Texture::create(int w, int h, const unsigned char* pixels, Image::Format requested, Type newType)
{
    if (!prepareBlank(w, h, requested, newType, "Cannot create texture with dimentions %d,%d!"))
        return false;
    bool ok = createDeviceTexture(const_cast<unsigned char*>(pixels), getByteSize(), newType);
    {
        stratum::Mutex::ScopeLock lock(&mutex);
        loaded = ok;
    }
    // While fillAfterCreate is set, creating the device texture does not count as filling it, and
    // the pixels go in through write(). A null pixels pointer leaves the contents as created.
    if (ok && fillAfterCreate && pixels)
        write(0, 0, width, height, 0, 0, pixels, width, height, requested);
    type = newType;
    return ok;
}

// Takes pixels from the first source that has them: the memory copy, the background loader's
// result, then the file. The loop repeats until no background load is pending, and every pass
// judges the state afresh under the mutex.
bool Texture::load()
{
    // Pixels this call owns until they become the texture's copy or are dropped: a decoded file, or the
    // loader's result, taken under the mutex so that an unload meanwhile cannot free them under the upload.
    std::unique_ptr<unsigned char[]> owned;
    unsigned char* pixels = nullptr;
    while (true)
    {
        stratum::Mutex::ScopeLock lock(&mutex);
        if (loaded)
            return true;
        // Withdraws a discard left by unload(), so a load that is still queued delivers its pixels
        // instead of dropping them.
        asyncLoadDiscarded = false;
        if (!asyncLoadQueued)
        {
            if (asyncData && !data)
            {
                stratum::Log::writePlain(logTag, "Uploading async texture: " + toString());
                owned.reset(asyncData);
                asyncData = nullptr;
            }
            else
            {
                if (loadFailed && !data)
                {
                    // mayReadFile() takes the mutex itself, so it is given back first. The state
                    // may change meanwhile, hence the new pass instead of going straight on.
                    lock.release();
                    if (!mayReadFile())
                        return false;
                    continue;
                }
                stratum::Log::writePlain(logTag, "Loading texture: " + toString());
            }
            pixels = data ? data : owned.get();
            break;
        }
        // The loader threads need the mutex to clear the queued flag, so waiting with it held
        // would never end.
        lock.release();
        // Wait for the loader, then take its result (or read the file now when the background load failed),
        // so that the result says whether the texture really is loaded.
        waitForAsyncLoad(0.0f);
    }

    // A blank volatile or render-target texture has no pixels to bring back; its size is enough to
    // create it again, for instance a 256x256 target after unload().
    bool sized = (type == TYPE_VOLATILE || type == TYPE_RENDER_TARGET) && width > 0 && height > 0;
    if (!pixels && !sized)
    {
        if (filename == "")
        {
            stratum::Log::error(logTag, "No filename for texture specified!");
            return false;
        }
        // Stamped before reading, so that a file changed meanwhile is read again.
        const FileStamp stamp = stampFile();
        std::unique_ptr<Image> image(fromResource ? Image::createFromResource(filename, format)
                                                  : Image::createFromFile(filename, format));
        if (!image)
        {
            stratum::Log::error(logTag, "Failed to load texture: " + toString());
            stratum::Mutex::ScopeLock lock(&mutex);
            loadFailed = true;
            failedFile = stamp;
            return false;
        }
        width = image->width;
        height = image->height;
        format = image->format;
        dataFormat = image->dataFormat;
        if (dataFormat != 0)
            compressedSize = image->compressedSize;
        owned.reset(image->data);
        // The pixels now belong to owned, so the image must no longer refer to them.
        image->data = nullptr;
        pixels = owned.get();
    }

    assignFormat();
    const bool ok = createDeviceTexture(pixels, getByteSize(), type);
    {
        stratum::Mutex::ScopeLock lock(&mutex);
        // Must be set before write() below: without a memory copy tryLock() calls load(), which
        // has to return at once instead of starting over.
        loaded = ok;
    }
    if (!ok)
        return false;
    if (pixels)
    {
        if (fillAfterCreate)
        {
            Type saved = type;
            // An immutable texture would be refused by canWrite(), so it passes as volatile for
            // this one write.
            type = TYPE_VOLATILE;
            write(0, 0, width, height, 0, 0, pixels, width, height, format);
            type = saved;
        }
        // An immutable texture without a file name has no source to read again, so it keeps its
        // pixels just as a managed one does.
        if (type == TYPE_MANAGED || (type == TYPE_IMMUTABLE && filename == ""))
        {
            // The texture keeps a copy of its pixels to restore them after a device loss.
            if (owned)
            {
                delete[] data;
                data = owned.release();
            }
        }
        else
        {
            // No copy is kept for this type, so a leftover memory copy moves into owned and is
            // freed on return. Only the device holds the pixels from here on, and format follows
            // it.
            if (!owned)
                owned.reset(std::exchange(data, nullptr));
            format = nativeFormat();
        }
    }
    else if (type == TYPE_VOLATILE)
        clear();
    return true;
}

// Gives up the device object but keeps the name, size and memory copy, from which load() can bring
// the texture back.
void Texture::unload()
{
    if (destroyDeviceTexture())
        stratum::Log::writePlain(logTag, "Unloading texture: " + toString());
    {
        stratum::Mutex::ScopeLock lock(&mutex);
        loaded = false;
        if (asyncLoadQueued)
            asyncLoadDiscarded = true;
        delete[] asyncData;
        asyncData = nullptr;
        fillAfterCreate = true;
    }
    if (locked)
    {
        locked = false;
        // Pending changes are in the memory copy, which the next load() uploads whole, so nothing
        // remains to be marked.
        dirty = false;
    }
}

// True means a background load is pending. False covers failures as well as a texture that is
// already loaded or whose decoded pixels await the upload.
bool Texture::loadAsync()
{
    if (locked)
        unlock();
    if (!mayReadFile())
        return false;
    stratum::Mutex::ScopeLock lock(&mutex);
    if (asyncData || loaded)
        return false;
    bool sized = (type == TYPE_VOLATILE || type == TYPE_RENDER_TARGET) && width > 0 && height > 0;
    // With pixels in memory, or a known size for a blank texture, there is no file to read and
    // load() has to do the work.
    if (data || sized)
    {
        stratum::String reasons;
        if (data)
            reasons += "data isn't NULL.";
        if (type == TYPE_VOLATILE)
            reasons += "type is 'volatile'.";
        if (type == TYPE_RENDER_TARGET)
            reasons += "type is 'render target'.";
        if (width > 0)
            reasons += "width is larger than 0.";
        if (height > 0)
            reasons += "height is larger than 0.";
        stratum::Log::warning(logTag, "This texture type does not support async loading! texture: '" + toString() +
                                          "', reason: " + reasons);
        return false;
    }
    if (filename == "")
    {
        stratum::Log::error(logTag, "No filename for texture specified!");
        return false;
    }
    asyncLoadDiscarded = false;
    asyncLoadFailed = false;
    if (!asyncLoadQueued)
        asyncLoadQueued = TextureAsync::queueLoad(this);
    return asyncLoadQueued;
}

void Texture::waitForAsyncLoad(float limit)
{
    TextureAsync::prioritize(this);
    host::sys::Clock& clock = host::sys::clock();
    // The limit is in seconds and the clock in milliseconds: 0.5 gives an end 500 ms from now.
    // When time runs out, the texture simply stays queued.
    const double end = clock.milliseconds() + limit * 1000.0;
    while (limit <= 0.0f || clock.milliseconds() < end)
    {
        {
            stratum::Mutex::ScopeLock lock(&mutex);
            if (!asyncLoadQueued)
                return;
        }
        clock.sleep(1);
        // Restarts a loader thread that ended while textures were waiting, and uploads what is
        // decoded, so other textures, and this one too, may become loaded during the wait.
        TextureAsync::update();
    }
}

// The caller owns the returned stream. Null means there is nothing to decode; the queued flag is
// then already cleared, which ends a wait in waitForAsyncLoad().
stratum::Stream* Texture::readAsyncStream()
{
    {
        stratum::Mutex::ScopeLock lock(&mutex);
        if (!asyncLoadQueued || asyncLoadDiscarded)
        {
            asyncLoadQueued = false;
            return nullptr;
        }
    }
    const FileStamp stamp = stampFile();
    auto* stream = new stratum::Stream();
    bool read = false;
    try
    {
        if (fromResource)
        {
            stratum::Resource file;
            file.open(filename);
            stream->writeFrom(file);
        }
        else
        {
            stratum::File file;
            file.open(filename, stratum::File::READ);
            stream->writeFrom(file);
        }
        // Writing left the position at the end, and the decoder has to start at the first byte.
        stream->rewind();
        read = true;
    }
    catch (const stratum::_Exception& e)
    {
        // The file vanished or cannot be read since it was queued: the texture ends unloaded, never the loader.
        stratum::Log::error(logTag, "Failed to load async texture: " + toString() + " (" + e.getMessage() + ")");
    }
    stratum::Mutex::ScopeLock lock(&mutex);
    // Kept for decodeAsync(), which records it as the failed file when the contents cannot be
    // decoded.
    asyncFile = stamp;
    if (!read || !asyncLoadQueued || asyncLoadDiscarded)
    {
        // Only a read error counts as a failure; a load dropped by unload() may be requested again
        // without the file having changed.
        if (!read)
        {
            asyncLoadFailed = true;
            loadFailed = true;
            failedFile = stamp;
        }
        asyncLoadQueued = false;
        delete stream;
        return nullptr;
    }
    return stream;
}

void Texture::decodeAsync(stratum::Stream* stream)
{
    {
        stratum::Mutex::ScopeLock lock(&mutex);
        if (!asyncLoadQueued || asyncLoadDiscarded || asyncData || loaded)
        {
            asyncLoadQueued = asyncLoadDiscarded = false;
            return;
        }
    }
    // Once the queued flag clears below, the main thread may delete the texture: its name is taken now, and
    // nothing of it is read after the lock is released.
    const stratum::String name = toString();
    stratum::Log::writePlain(logTag, "Loading async texture: " + name);
    // Decoding runs without the mutex, so isLoaded() and the other queries do not block on it.
    Image* image = Image::createFromStream(*stream, filename, format);
    stratum::Mutex::ScopeLock lock(&mutex);
    if (!image)
    {
        asyncLoadFailed = true;
        loadFailed = true;
        failedFile = asyncFile;
        asyncLoadQueued = asyncLoadDiscarded = false;
        lock.release();
        TextureAsync::_handedBack();
        stratum::Log::error(logTag, "Failed to load async texture: " + name);
        return;
    }
    // The texture may have been unloaded during decoding. The pixels then stay with the image and
    // go when it is deleted.
    if (asyncLoadQueued && !asyncLoadDiscarded)
    {
        // Size, format and pixels change under one hold of the mutex, so heldByteSize() does not
        // see a new size without its pixels.
        width = image->width;
        height = image->height;
        format = image->format;
        dataFormat = image->dataFormat;
        if (dataFormat != 0)
            compressedSize = image->compressedSize;
        assignFormat();
        asyncData = image->data;
        image->data = nullptr;
    }
    // Cleared only after asyncData is in place: load() waits for this flag and then expects the
    // result.
    asyncLoadQueued = asyncLoadDiscarded = false;
    lock.release();
    TextureAsync::_handedBack();
    delete image;
}

// Starts a batch: until unlock(), changes to the memory copy only mark the texture dirty. A second
// lock() returns false, so locks do not nest.
bool Texture::lock()
{
    if (!isAlterable())
    {
        stratum::Log::warning(logTag, "Cannot use locking, texture is not alterable: " + toString());
        return false;
    }
    if (locked)
        return false;
    locked = true;
    return true;
}

bool Texture::unlock()
{
    if (!locked)
        return false;
    // Cleared before the upload, because uploadToDevice() can skip the transfer while the texture
    // is locked. A hundred setPixel() calls on a managed texture thus end in one upload of the
    // whole picture.
    locked = false;
    if (isLoaded() && dirty)
        uploadToDevice(0, 0, width, height);
    dirty = false;
    return true;
}

// With a memory copy the lock simply points into it and holds no device object. There x, y and dx,
// dy are equal; a lock from tryLockSystem() may place its buffer elsewhere, so drawing uses x, y
// and uploading uses dx, dy.
Texture::Lock Texture::tryLock(int x, int y, int w, int h)
{
    if (data)
    {
        Lock lock;
        lock.x = lock.dx = x;
        lock.y = lock.dy = y;
        lock.w = w;
        lock.h = h;
        lock.data = data;
        lock.dataWidth = width;
        lock.dataHeight = height;
        lock.format = format;
        lock.locked = true;
        lock.failed = false;
        return lock;
    }
    load();
    return tryLockSystem(x, y, w, h);
}

// A false return from unlockSystem() means the change went to the memory copy and still has to
// reach the device. The result passed in is returned unchanged, so a failed upload does not show
// in it.
bool Texture::finishLock(Lock& lock, bool result)
{
    if (!unlockSystem(lock, result) && !lock.failed && result)
    {
        if (!locked)
            uploadToDevice(lock.dx, lock.dy, lock.w, lock.h);
        else
            dirty = true;
    }
    return result;
}

bool Texture::uploadToDevice(int x, int y, int w, int h)
{
    if (!data)
        return false;
    Image::Format native = nativeFormat();
    // The converting upload is tried first; when it declines, the pixels are converted by
    // Image::write() into a locked device buffer.
    if (Image::needsConversion(format, native) && uploadWithConversion(x, y, w, h, x, y, data, width, height, format))
        return true;
    if (locked)
        return true;
    load();
    Lock lock = tryLockSystem(x, y, w, h);
    if (lock.failed)
        return false;
    Image::write(x, y, w, h, lock.x, lock.y, data, width, height, format, lock.data, lock.dataWidth, lock.dataHeight,
                 lock.format);
    unlockSystem(lock, true);
    return true;
}

namespace
{
// The checks every pixel operation starts with.
bool canWrite(Texture& texture)
{
    if (!texture.isWritable())
    {
        stratum::Log::warning(logTag, "Cannot write texture: " + texture.toString());
        return false;
    }
    if (!texture.isLoaded())
    {
        stratum::Log::errorFormatted(logTag, "Cannot write texture '%s', not loaded!", texture.toString().c_str());
        return false;
    }
    return true;
}
} // namespace

bool Texture::clear()
{
    if (!canWrite(*this))
        return false;
    Lock lock = tryLock(0, 0, width, height);
    if (lock.failed)
        return false;
    // Clears the whole locked buffer, every channel including alpha. The cast makes the product
    // std::size_t, so large pictures do not overflow int.
    std::memset(lock.data, 0, std::size_t(lock.dataWidth) * lock.dataHeight * Image::getFormatBpp(lock.format));
    return finishLock(lock, true);
}

bool Texture::setPixel(int x, int y, const Color& color)
{
    if (!canWrite(*this))
        return false;
    Lock lock = tryLock(x, y, 1, 1);
    if (lock.failed)
        return false;
    bool result = Image::setPixel(lock.x, lock.y, color, lock.data, lock.dataWidth, lock.dataHeight, lock.format);
    return finishLock(lock, result);
}

bool Texture::fillRect(int x, int y, int w, int h, const Color& color)
{
    if (w == 1 && h == 1)
        return setPixel(x, y, color);
    if (!canWrite(*this))
        return false;
    Lock lock = tryLock(x, y, w, h);
    if (lock.failed)
        return false;
    bool result =
        Image::fillRect(lock.x, lock.y, lock.w, lock.h, color, lock.data, lock.dataWidth, lock.dataHeight, lock.format);
    return finishLock(lock, result);
}

bool Texture::write(int sx, int sy, int sw, int sh, int dx, int dy, const unsigned char* pixels, int srcWidth,
                    int srcHeight, Image::Format srcFormat)
{
    if (!canWrite(*this))
        return false;
    // Without a memory copy to keep in step, pixels that need no conversion can go straight to the
    // device. If that is declined, the lock path below does the work.
    if ((type == TYPE_VOLATILE || type == TYPE_RENDER_TARGET) && !locked &&
        !Image::needsConversion(srcFormat, nativeFormat()) &&
        uploadWithConversion(sx, sy, sw, sh, dx, dy, pixels, srcWidth, srcHeight, srcFormat))
        return true;
    Lock lock = tryLock(dx, dy, sw, sh);
    if (lock.failed)
        return false;
    bool result = true;
    if (lock.data != pixels) // reloading a managed texture writes its own copy
        result = Image::write(sx, sy, sw, sh, lock.x, lock.y, pixels, srcWidth, srcHeight, srcFormat, lock.data,
                              lock.dataWidth, lock.dataHeight, lock.format);
    return finishLock(lock, result);
}

// Does not start a load: a file texture reports 0 until its size is known from the decoded image.
int Texture::getWidth()
{
    if (width == 0 && !failureReported())
        stratum::Log::warningFormatted(logTag, "Texture '%s' has width = 0 (possibly not loaded yet?)",
                                       filename.c_str());
    return width;
}

int Texture::getHeight()
{
    if (height == 0 && !failureReported())
        stratum::Log::warningFormatted(logTag, "Texture '%s' has height = 0 (possibly not loaded yet?)",
                                       filename.c_str());
    return height;
}

// A compressed size takes precedence over the computed one. Otherwise 256x128 at 4 bytes per pixel
// gives 131072, and an unknown width or height gives 0 with a warning.
int Texture::getByteSize()
{
    if (compressedSize > 0)
        return compressedSize;
    if (width == 0 || height == 0 || format == Image::FORMAT_INVALID)
        stratum::Log::warningFormatted(logTag, "Texture '%s' has byteSize = 0 (possibly not loaded yet?)",
                                       filename.c_str());
    return Image::getFormatBpp(format) * width * height;
}

int Texture::heldByteSize(bool onDevice)
{
    // The decoder writes the size under the mutex while the texture is queued.
    stratum::Mutex::ScopeLock lock(&mutex);
    const bool held = onDevice ? loaded : holdsDecodedPixels();
    // Returns 0 without the warning of getByteSize(), since a texture that holds nothing is an
    // ordinary case here.
    if (!held || width == 0 || height == 0 || format == Image::FORMAT_INVALID)
        return 0;
    return compressedSize > 0 ? compressedSize : Image::getFormatBpp(format) * width * height;
}

int Texture::getCurrentVRamSize()
{
    return heldByteSize(true);
}

int Texture::getCurrentAsyncRamSize()
{
    return heldByteSize(false);
}

bool Texture::isLoaded()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return loaded;
}

bool Texture::holdsDecodedPixels() const
{
    return !asyncLoadQueued && asyncData != nullptr && !loaded;
}

// TextureAsync::update() picks the textures to upload by this; it turns false once load() has
// taken the pixels or unload() has freed them.
bool Texture::isLoadedAsync()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return holdsDecodedPixels();
}

bool Texture::isAsyncLoadQueued()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return asyncLoadQueued;
}

// Stays set until the next accepted loadAsync() or a new create() from a file name clears it.
bool Texture::isAsyncLoadFailed()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return asyncLoadFailed;
}

} // namespace lumen
