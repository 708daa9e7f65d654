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

// A block of memory the source owns, named "MEM:" + name.
class OgvMemoryFileDataSource : public OgvDataSource
{
public:
    OgvMemoryFileDataSource(std::unique_ptr<unsigned char[]> data, int64_t size, const stratum::String& name);
    ~OgvMemoryFileDataSource() override;

    int read(void* buffer, int count) override;
    stratum::String getName() override;
    // Any position is taken; reads at or past the end return 0.
    void seek(int64_t position) override;
    int64_t getSize() override;
    int64_t getPosition() override;

private:
    std::unique_ptr<unsigned char[]> data;
    int64_t size;
    int64_t position = 0;
    stratum::String name;
};
