/*
 * Supplies video bytes from a disk file or from memory. The file source opens its file in the
 * first call that needs it and lets the file keep the position. The memory source keeps its own
 * position, and its read takes the bytes from an owned block or, when it has a file, from that
 * file.
 */
#include "video/OgvDataSource.h"

#include "host/sys/Files.h"
#include "video/OgvException.h"
#include "video/OgvLog.h"

#include <cstring>

namespace
{
constexpr size_t kCacheChunk = 64 * 1024;
}

OgvDataSource::~OgvDataSource() = default;

OgvFileDataSource::OgvFileDataSource(const stratum::String& filename) : filename(filename)
{
}

OgvFileDataSource::~OgvFileDataSource() = default;

void OgvFileDataSource::openFile()
{
    // Makes the call repeatable: once the file is open, later calls return here.
    if (file != nullptr)
    {
        return;
    }
    file = host::sys::File::open(filename, "rb");
    if (file == nullptr)
    {
        // The file pointer is still null after the throw, so the next call tries to open the file
        // again.
        stratum::String text = "Can't open video file: " + filename;
        ogvLogMessage(text);
        OGV_THROW(text);
    }
    size = file->size();
    if (size < 0)
    {
        size = 0;
    }
}

int OgvFileDataSource::read(void* buffer, int count)
{
    openFile();
    // Tested after openFile, so a file that cannot be opened throws even for a count of 0. A
    // negative count would turn into a huge size_t below.
    if (count <= 0)
    {
        return 0;
    }
    return static_cast<int>(file->read(buffer, static_cast<size_t>(count)));
}

stratum::String OgvFileDataSource::getName()
{
    return filename;
}

void OgvFileDataSource::seek(int64_t position)
{
    openFile();
    file->seek(position, host::sys::SeekOrigin::Start);
}

int64_t OgvFileDataSource::getSize()
{
    openFile();
    return size;
}

int64_t OgvFileDataSource::getPosition()
{
    return file != nullptr ? file->tell() : 0;
}

// The block must hold at least size bytes, because read bounds its copies by size alone.
OgvMemoryFileDataSource::OgvMemoryFileDataSource(std::unique_ptr<unsigned char[]> data, int64_t size,
                                                 const stratum::String& name)
    : data(std::move(data)), size(size < 0 ? 0 : size), name(name)
{
}

// Plain new is used because the constructor is private, out of reach of std::make_unique.
std::unique_ptr<OgvMemoryFileDataSource> OgvMemoryFileDataSource::overCachedFile(std::unique_ptr<host::sys::File> file,
                                                                                 int64_t size,
                                                                                 const stratum::String& name)
{
    return std::unique_ptr<OgvMemoryFileDataSource>(new OgvMemoryFileDataSource(CachedFile{}, std::move(file), size, name));
}

// The empty CachedFile tag only selects this overload; data stays null.
OgvMemoryFileDataSource::OgvMemoryFileDataSource(CachedFile, std::unique_ptr<host::sys::File> file, int64_t size,
                                                 const stratum::String& name)
    : file(std::move(file)), size(size < 0 ? 0 : size), name(name)
{
    // The parameter of the same name was moved from and is null by now, so the member has to be
    // reached through this.
    if (this->file == nullptr)
    {
        this->size = 0;
        return;
    }
    // One pass to the end puts the whole file into the system's cache, as reading it into a block would.
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[kCacheChunk]);
    // A short read marks the end: 150000 bytes come as 65536, 65536 and 18928, which stops the
    // loop.
    while (this->file->read(chunk.get(), kCacheChunk) == kCacheChunk)
    {
    }
}

OgvMemoryFileDataSource::~OgvMemoryFileDataSource() = default;

int OgvMemoryFileDataSource::read(void* buffer, int count)
{
    if (count <= 0 || position < 0 || position >= size)
    {
        return 0;
    }
    int64_t n = count;
    // Cuts the request to what is left: size 100, position 90 and count 50 give 10 bytes.
    if (n > size - position)
    {
        n = size - position;
    }
    if (file != nullptr)
    {
        // Reads that follow one another skip the seek. filePosition starts at -1, so the first
        // read seeks back from the end, where the constructor's pass left the file.
        if (filePosition != position && !file->seek(position, host::sys::SeekOrigin::Start))
        {
            // After a failed seek the file's place is unknown; -1 makes the next read seek again,
            // from an unchanged position.
            filePosition = -1;
            return 0;
        }
        // A file cut short since it was opened ends the stream early.
        n = static_cast<int64_t>(file->read(buffer, static_cast<size_t>(n)));
        position += n;
        filePosition = position;
        return static_cast<int>(n);
    }
    std::memcpy(buffer, data.get() + position, static_cast<size_t>(n));
    position += n;
    return static_cast<int>(n);
}

stratum::String OgvMemoryFileDataSource::getName()
{
    return "MEM:" + name;
}

void OgvMemoryFileDataSource::seek(int64_t position)
{
    // Only stores the number; read checks the range and moves the file.
    this->position = position;
}

int64_t OgvMemoryFileDataSource::getSize()
{
    return size;
}

int64_t OgvMemoryFileDataSource::getPosition()
{
    return position;
}
