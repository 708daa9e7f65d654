// lumen::Texture: a picture on the graphics device with what is needed to bring it back after a loss.
#pragma once

#include <cstdint>

#include "base/hmutex.h"
#include "base/hstring.h"
#include "platform/Color.h"
#include "platform/Image.h"

namespace stratum
{
class Stream;
}

namespace lumen
{

class Texture
{
public:
    enum Type
    {
        TYPE_MANAGED = 1,      // a copy of the pixels stays in memory; readable and writable
        TYPE_IMMUTABLE = 2,    // file textures by default; neither readable nor writable
        TYPE_VOLATILE = 3,     // writable, no copy in memory
        TYPE_RENDER_TARGET = 4 // drawn into by the device; readable and writable
    };

    enum LoadMode
    {
        LOAD_IMMEDIATE = 0,
        LOAD_ON_DEMAND = 1,
        LOAD_ASYNC = 2,
        LOAD_ASYNC_ON_DEMAND = 3
    };

    enum Filter
    {
        FILTER_NEAREST = 1,
        FILTER_LINEAR = 2
    };

    enum AddressMode
    {
        ADDRESS_WRAP = 0,
        ADDRESS_CLAMP = 1
    };

    struct Lock
    {
        void* systemBuffer = nullptr; // the device object that was locked; null for a lock on the memory copy
        int x = 0, y = 0, w = 0, h = 0;
        int dx = 0, dy = 0;
        unsigned char* data = nullptr;
        int dataWidth = 0, dataHeight = 0;
        Image::Format format = Image::FORMAT_INVALID;
        bool locked = false;
        bool failed = true;
        bool renderTarget = false;
    };

    explicit Texture(bool fromResource);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture();

    virtual bool create(int width, int height, const Color& color, Image::Format format, Type type = TYPE_MANAGED);
    virtual bool create(int width, int height, const unsigned char* pixels, Image::Format format,
                        Type type = TYPE_MANAGED);
    virtual bool create(const stratum::String& filename, Image::Format format, Type type, LoadMode loadMode);
    virtual bool create(const stratum::String& filename, Type type, LoadMode loadMode);

    virtual bool createDeviceTexture(unsigned char* pixels, int size, Type type) = 0;
    virtual bool destroyDeviceTexture() = 0;
    virtual void assignFormat() = 0;
    virtual bool isReadable() const;
    virtual bool isWritable() const;
    virtual bool isAlterable() const;
    virtual Lock tryLockSystem(int x, int y, int w, int h) = 0;
    virtual bool unlockSystem(Lock& lock, bool update) = 0;
    virtual bool uploadWithConversion(int sx, int sy, int sw, int sh, int dx, int dy, const unsigned char* pixels,
                                      int srcWidth, int srcHeight, Image::Format srcFormat) = 0;

    bool load();
    bool loadAsync();
    void unload();
    // Moves the texture to the front of the background queue and waits until the loader has handled it;
    // limit in seconds of wall-clock time, <= 0 for none.
    void waitForAsyncLoad(float limit = 0.0f);

    bool lock();
    bool unlock();
    bool clear();
    bool setPixel(int x, int y, const Color& color);
    bool fillRect(int x, int y, int w, int h, const Color& color);
    bool write(int sx, int sy, int sw, int sh, int dx, int dy, const unsigned char* pixels, int srcWidth, int srcHeight,
               Image::Format srcFormat);

    int getWidth();
    int getHeight();
    int getByteSize();
    int getCurrentVRamSize();
    int getCurrentAsyncRamSize();
    bool isLoaded();
    bool isLoadedAsync();
    bool isAsyncLoadQueued();
    // The last background load ended without pixels (the file could not be read or decoded).
    bool isAsyncLoadFailed();
    stratum::String toString() const;

    const stratum::String& getFilename() const { return filename; }
    Type getType() const { return type; }
    LoadMode getLoadMode() const { return loadMode; }
    Image::Format getFormat() const { return format; }
    Filter getFilter() const { return filter; }
    void setFilter(Filter value) { filter = value; }
    AddressMode getAddressMode() const { return addressMode; }
    void setAddressMode(AddressMode value) { addressMode = value; }
    float getUvScaleX() const { return uvScaleX; }
    float getUvScaleY() const { return uvScaleY; }
    bool isLocked() const { return locked; }
    bool isFromResource() const { return fromResource; }
    // The memory copy of the pixels (null when none is kept).
    const unsigned char* getData() const { return data; }

    // The two steps the background loader runs on its threads.
    stratum::Stream* readAsyncStream();
    void decodeAsync(stratum::Stream* stream);

protected:
    // Shared start of the blank and from-pixels creations: checks the size and sets up the record and
    // the memory copy. sizeError is the log format for a zero size.
    bool prepareBlank(int w, int h, Image::Format requested, Type newType, const char* sizeError);
    stratum::String filename;
    Type type = TYPE_IMMUTABLE;
    bool loaded = false;
    LoadMode loadMode = LOAD_IMMEDIATE;
    Image::Format format = Image::FORMAT_INVALID;
    int dataFormat = 0;
    int width = 0;
    int height = 0;
    float uvScaleX = 1.0f;
    float uvScaleY = 1.0f;
    int compressedSize = 0;
    Filter filter = FILTER_LINEAR;
    AddressMode addressMode = ADDRESS_CLAMP;
    bool locked = false;
    bool dirty = false;
    unsigned char* data = nullptr;
    unsigned char* asyncData = nullptr;
    bool asyncLoadQueued = false;
    bool asyncLoadDiscarded = false;
    bool asyncLoadFailed = false;
    // Size and modification time of a file as it was read.
    struct FileStamp
    {
        int64_t size = 0;
        int64_t time = 0;
        bool operator==(const FileStamp&) const = default;
    };
    // Loading the file failed while it was as failedFile was: it is not read (nor reported) again until it
    // changes, since a picture that is drawn asks for its load every frame.
    bool loadFailed = false;
    FileStamp failedFile;
    FileStamp asyncFile; // the file as the background loader read it
    stratum::Mutex mutex;
    bool fromResource;
    bool fillAfterCreate = true;

    Lock tryLock(int x, int y, int w, int h);
    // Ends a pixel operation: the device lock goes back, a lock on the memory copy is uploaded (or left dirty).
    bool finishLock(Lock& lock, bool result);
    bool uploadToDevice(int x, int y, int w, int h);
    Image::Format nativeFormat() const;
    void setFileState(const stratum::String& name, Image::Format requested, Type newType, LoadMode mode);
    FileStamp stampFile() const;
    // False while an earlier load of the file failed and the file has not changed since; a changed file
    // clears the failure. Takes the mutex.
    bool mayReadFile();
    // The width and height warnings say the texture may not be loaded yet, which a load that failed and was
    // reported makes untrue.
    bool failureReported();
    // The bytes the pixels take on the device (onDevice) or decoded in memory awaiting the upload; 0 when they
    // are not there. Takes the mutex.
    int heldByteSize(bool onDevice);
    // Decoded pixels wait for the upload. Called with the mutex held.
    bool holdsDecodedPixels() const;
};

} // namespace lumen
