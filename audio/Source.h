// vox::Source: turns one sound file into PCM samples, whole or chunk by chunk.
#pragma once

#include "base/hstring.h"

namespace stratum
{
class Stream;
class StreamBase;
} // namespace stratum

namespace vox
{
// Format codes chosen from a file name's ending.
enum Format
{
    FORMAT_FLAC = 0,
    FORMAT_OGG = 2,
    FORMAT_WAV = 4,
    FORMAT_UNKNOWN = 5
};

class Source
{
public:
    Source(const stratum::String& filename, int sourceMode, int bufferMode);
    virtual ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // The format code of a file name's ending.
    static int formatOf(const stratum::String& filename);

    virtual bool open();
    virtual void close();
    virtual void rewind();
    // Decodes the whole sound at the stream's position; the position is left where it was.
    virtual bool load(stratum::Stream& output);
    // Decodes up to count further bytes at the stream's position, which is left where it was; returns how many.
    virtual int loadChunk(stratum::Stream& output, int count);

    const stratum::String& getFilename() const { return filename; }
    bool isOpen() const { return openFlag; }
    int getSize() const { return size; }
    int getChannels() const { return channels; }
    int getSamplingRate() const { return samplingRate; }
    int getBitsPerSample() const { return bitsPerSample; }
    float getDuration() const { return duration; }
    int getSourceMode() const { return sourceMode; }
    // The file's bytes held by the source (in memory for SOURCE_MEMORY); null while closed.
    stratum::StreamBase* getStream() const { return stream; }

protected:
    stratum::String filename;
    int sourceMode;
    int bufferMode;
    bool openFlag = false;
    int size = 0;
    int channels = 2;
    int samplingRate = 44100;
    int bitsPerSample = 16;
    float duration = 0.0f;
    stratum::StreamBase* stream = nullptr;
};
} // namespace vox
