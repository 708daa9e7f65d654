// vox::Source: opening a sound file from disk or from a memory copy of it.
#include "audio/Source.h"

#include "audio/vox.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "base/hstream.h"

namespace vox
{
// Opens a sound file, directly or as a copy in memory, and keeps the stream that the format
// classes decode from. Those classes override open(), load() and loadChunk() and call the versions
// here first, which make and rewind the stream or check that it is open. load() and loadChunk()
// decode nothing themselves.
Source::Source(const stratum::String& filename, int sourceMode, int bufferMode)
    : filename(filename), sourceMode(sourceMode), bufferMode(bufferMode)
{
}

Source::~Source()
{
    delete stream;
}

int Source::formatOf(const stratum::String& filename)
{
    if (filename.endsWith(".flac"))
    {
        return FORMAT_FLAC;
    }
    if (filename.endsWith(".ogg"))
    {
        return FORMAT_OGG;
    }
    if (filename.endsWith(".wav"))
    {
        return FORMAT_WAV;
    }
    return FORMAT_UNKNOWN;
}

bool Source::open()
{
    // A stream that close() left in place is used again without going back to the file.
    if (stream == nullptr && !stratum::File::exists(stratum::Resource::makeFullPath(filename)))
    {
        stratum::Log::error(logTag, "Unable to open: " + filename);
        close();
        return false;
    }
    if (stream == nullptr)
    {
        auto* resource = new stratum::Resource();
        try
        {
            resource->open(filename);
        }
        catch (const stratum::_Exception&)
        {
            delete resource;
            stratum::Log::error(logTag, "Unable to open: " + filename);
            close();
            return false;
        }
        if (sourceMode == 1 || bufferMode == 1)
        {
            auto* copy = new stratum::Stream(16);
            copy->writeFrom(*resource);
            delete resource;
            stream = copy;
        }
        else
        {
            stream = resource;
        }
    }
    stream->rewind();
    openFlag = true;
    return true;
}

void Source::close()
{
    if (openFlag)
    {
        // In any other source mode the stream stays, so that the next open() only has to rewind
        // it; the destructor frees it in the end.
        if (sourceMode == 0)
        {
            delete stream;
            stream = nullptr;
        }
        openFlag = false;
    }
}

void Source::rewind()
{
    if (openFlag)
    {
        stream->rewind();
    }
}

bool Source::load(stratum::Stream&)
{
    stratum::Log::writePlain(logTag, "Loading file: " + filename);
    if (!openFlag)
    {
        stratum::Log::error(logTag, "File not open: " + filename);
        return false;
    }
    return true;
}

int Source::loadChunk(stratum::Stream&, int)
{
    if (!openFlag)
    {
        stratum::Log::error(logTag, "File not open: " + filename);
        return 0;
    }
    // Not a byte count: it only tells the overriding method that the source is open.
    return 1;
}
} // namespace vox
