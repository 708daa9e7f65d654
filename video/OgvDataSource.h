// OgvDataSource: the random-access byte source a clip reads its Ogg data from; plain files and memory blocks.
#pragma once

#include "base/hstring.h"

#include <cstdint>
#include <memory>

namespace host::sys
{
class File;
}

class OgvDataSource
{
public:
    virtual ~OgvDataSource();

    // Copies up to count bytes from the current position and moves past them; 0 at the end.
    virtual int read(void* buffer, int count) = 0;
    virtual stratum::String getName() = 0;
    // Moves to an absolute byte position.
    virtual void seek(int64_t position) = 0;
    virtual int64_t getSize() = 0;
    virtual int64_t getPosition() = 0;
};

// A file of the disk, opened on first use.
class OgvFileDataSource : public OgvDataSource
{
public:
    explicit OgvFileDataSource(const stratum::String& filename);
    ~OgvFileDataSource() override;

    // read, seek and getSize open the file first; one that cannot be opened is logged and thrown as
    // _OgvGenericException "Can't open video file: " + filename.
    int read(void* buffer, int count) override;
    stratum::String getName() override;
    void seek(int64_t position) override;
    int64_t getSize() override;
    // 0 while the file is not open.
    int64_t getPosition() override;

private:
    void openFile();

    stratum::String filename;
    std::unique_ptr<host::sys::File> file;
    int64_t size = 0;
};

// The bytes of a whole file held in memory, named "MEM:" + name: either a block the source owns, or an open file
// the source has read through once so that the system's file cache holds it, then reads from that cache. The
// second keeps the decoders off the disk like the first without a private copy of the whole file in the process.
class OgvMemoryFileDataSource : public OgvDataSource
{
public:
    OgvMemoryFileDataSource(std::unique_ptr<unsigned char[]> data, int64_t size, const stratum::String& name);
    // The source over an open file of size bytes, which it reads to the end at once; a null file gives no bytes.
    static std::unique_ptr<OgvMemoryFileDataSource> overCachedFile(std::unique_ptr<host::sys::File> file, int64_t size,
                                                                   const stratum::String& name);
    ~OgvMemoryFileDataSource() override;

    int read(void* buffer, int count) override;
    stratum::String getName() override;
    // Any position is taken; reads at or past the end return 0.
    void seek(int64_t position) override;
    int64_t getSize() override;
    int64_t getPosition() override;

private:
    struct CachedFile
    {
    };
    OgvMemoryFileDataSource(CachedFile, std::unique_ptr<host::sys::File> file, int64_t size,
                            const stratum::String& name);

    std::unique_ptr<unsigned char[]> data;
    std::unique_ptr<host::sys::File> file;
    int64_t size;
    int64_t position = 0;
    int64_t filePosition = -1; // where the file stands, -1 when unknown
    stratum::String name;
};
