// FileBase: opening host files by normalised path, with the stream primitives they share.
#include "base/hfbase.h"

#include "base/hdir.h"
#include "base/hexception.h"
#include "host/sys/Clock.h"
#include "host/sys/Files.h"

#include <cstdint>

namespace stratum
{

namespace
{

// Reported location of an open failure; fixed so the message stays the same from build to build.
const int openFailureLine = 137;

// The wait in whole milliseconds, truncated; a wait beyond what one sleep takes is cut to the longest one
// (converting it unchecked would be undefined).
std::uint32_t wholeMilliseconds(float wait)
{
    if (!(wait > 0.0f))
    {
        return 0;
    }
    if (wait >= 4294967296.0f)
    {
        return UINT32_MAX;
    }
    return static_cast<std::uint32_t>(wait);
}

const char* modeText(FileBase::AccessMode mode)
{
    switch (mode)
    {
    case FileBase::WRITE:
        return "wb";
    case FileBase::APPEND:
        return "ab";
    case FileBase::READ_WRITE:
        return "r+b";
    case FileBase::READ_WRITE_CREATE:
        return "w+b";
    case FileBase::READ_APPEND:
        return "a+b";
    default:
        return "rb";
    }
}

} // namespace

FileBase::FileBase() = default;

FileBase::~FileBase() = default;

void FileBase::openFile(const String& filename, AccessMode mode, int retries, float waitMilliseconds)
{
    if (isFileOpen())
    {
        closeFile();
    }
    this->filename = Path::normalise(filename);
    const char* text = modeText(mode);
    for (int attempt = 0;; ++attempt)
    {
        file = host::sys::File::open(this->filename, text);
        if (file || attempt >= retries)
        {
            break;
        }
        host::sys::clock().sleep(wholeMilliseconds(waitMilliseconds));
    }
    if (!file)
    {
        throw _FileCouldNotOpenException(getName(), false, "hfbase", openFailureLine);
    }
}

void FileBase::closeFile()
{
    requireOpen();
    file.reset();
    dataSize = 0;
}

void FileBase::requireReadableWhole()
{
    requireOpen();
    if (dataSize > kMaxWholeFileBytes)
    {
        throw _FileTooLargeException(filename, dataSize, kMaxWholeFileBytes, __FILE__, __LINE__);
    }
}

bool FileBase::isFileOpen()
{
    return file != nullptr;
}

String FileBase::getName()
{
    return filename;
}

int FileBase::readData(void* buffer, int count)
{
    if (!file || count <= 0)
    {
        return 0;
    }
    return static_cast<int>(file->read(buffer, static_cast<std::size_t>(count)));
}

int FileBase::readError() const
{
    return file ? file->readError() : 0;
}

void FileBase::requireNoReadError()
{
    if (const int error = readError())
    {
        throw _FileReadException(filename, error, __FILE__, __LINE__);
    }
}

bool FileBase::isDataOpen()
{
    return isFileOpen();
}

int64_t FileBase::getDataPosition()
{
    return file ? file->tell() : -1;
}

bool FileBase::seekData(int64_t offset, SeekMode mode)
{
    int64_t base = 0;
    if (mode == END)
    {
        requireOpen();
        // Counted from the size known since the open and kept up by the writes.
        base = dataSize;
    }
    else if (mode == CURRENT)
    {
        base = getDataPosition();
    }
    if (!file)
    {
        return false;
    }
    return file->seek(base + offset, host::sys::SeekOrigin::Start);
}

} // namespace stratum
