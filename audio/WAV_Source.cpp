// vox::WAV_Source: walks the RIFF chunks for the format and the samples; malformed files are refused, not guessed.
#include "audio/WAV_Source.h"

#include "audio/vox.h"
#include "base/hlog.h"
#include "base/hstream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vox
{
namespace
{
// Reads integer PCM from RIFF files, in which a header of four letters and a size precedes each
// chunk. open() walks the chunks once to check the format and measure the sound data, then
// seekToData() walks again from the start, stops at the first sample and sets dataEnd. load() and
// loadChunk() copy bytes unchanged from the stream's present position, so nothing else may move it
// between calls; rewind() returns to the first sample.
struct ChunkHeader
{
    stratum::String id;
    int32_t size = 0;
};

// False when fewer than the 8 header bytes remain.
bool readChunkHeader(stratum::StreamBase& stream, ChunkHeader& header)
{
    // The fifth byte stays 0 and ends the string.
    char id[5] = {};
    if (stream.readData(id, 4) < 4)
    {
        return false;
    }
    header.id = stratum::String(id);
    unsigned char size[4] = {};
    if (stream.readData(size, 4) < 4)
    {
        return false;
    }
    // Sizes are little-endian: the bytes 36, 8, 0, 0 give 36 + 8 * 256 = 2084. The top byte is
    // shifted as unsigned to keep clear of an int's sign bit; a size of 2^31 or more comes out
    // negative.
    header.size = static_cast<int32_t>(size[0] | (size[1] << 8) | (size[2] << 16) | (uint32_t(size[3]) << 24));
    return true;
}

// Chunks are word-aligned: an odd size is followed by one pad byte.
int64_t paddedSize(int32_t size)
{
    // 7 becomes 8. In 64 bits even the largest size has room for its pad byte.
    return static_cast<int64_t>(size) + (size & 1);
}
} // namespace

WAV_Source::WAV_Source(const stratum::String& filename, int sourceMode, int bufferMode)
    : Source(filename, sourceMode, bufferMode)
{
}

WAV_Source::~WAV_Source()
{
    if (openFlag)
    {
        close();
    }
}

bool WAV_Source::open()
{
    if (!Source::open())
    {
        return false;
    }
    // Cleared so that neither an earlier opening nor the base class defaults pass for values read
    // from this file.
    size = 0;
    channels = 0;
    samplingRate = 0;
    bitsPerSample = 0;
    duration = 0.0f;
    const int64_t end = stream->size();
    stream->readUint32(); // RIFF
    stream->readUint32(); // file size
    stream->readUint32(); // WAVE
    bool haveFormat = false;
    bool truncated = false;
    uint32_t rate = 0;
    int64_t dataBytes = 0;
    ChunkHeader chunk;
    while (stream->position() < end && readChunkHeader(*stream, chunk))
    {
        if (chunk.id == "fmt ")
        {
            const int tag = stream->readUint16();
            if (chunk.size != 16 || tag != 1)
            {
                stratum::Log::error(logTag, "WAV: unsupported format (only 16-byte integer PCM headers): " + filename);
                close();
                return false;
            }
            channels = stream->readUint16();
            rate = stream->readUint32();
            stream->readUint32(); // byte rate
            stream->readUint16(); // block alignment
            bitsPerSample = stream->readUint16();
            haveFormat = true;
            // The six fields read take up exactly the 16 bytes of the chunk, so the stream already
            // stands at the next header and must not be moved again.
            continue;
        }
        if (chunk.size < 0)
        {
            stratum::Log::error(logTag, "WAV: corrupt chunk size: " + filename);
            close();
            return false;
        }
        const int64_t left = end - stream->position();
        if (chunk.id == "data")
        {
            // A claim of 1000 bytes with 600 left counts as 600, and the file is still accepted.
            if (chunk.size > left)
            {
                truncated = true;
            }
            dataBytes += std::min<int64_t>(chunk.size, left);
        }
        if (chunk.size > 0)
        {
            // The last chunk may lack its pad byte, so the skip stops at the end of the file.
            stream->seek(std::min(paddedSize(chunk.size), left), stratum::StreamBase::CURRENT);
        }
    }
    // Every factor comes from the file: the rate is bounded first, so that the product of it and two 16-bit
    // fields fits 64 bits, and the product is bounded before it is kept in an int.
    const int64_t frameRate =
        rate <= static_cast<uint32_t>(INT_MAX) ? static_cast<int64_t>(rate) * bitsPerSample * channels / 8 : 0;
    // frameRate holds bytes per second: 44100 * 16 * 2 / 8 = 176400. A zero rate, channel count or
    // sample width makes it 0 and is refused here, so the duration below is never divided by zero.
    if (!haveFormat || frameRate <= 0 || frameRate > INT_MAX)
    {
        stratum::Log::error(logTag, haveFormat ? "WAV: invalid format chunk: " + filename
                                               : "WAV: no format chunk: " + filename);
        close();
        return false;
    }
    if (dataBytes > INT_MAX)
    {
        stratum::Log::error(logTag, "WAV: sound data too long: " + filename);
        close();
        return false;
    }
    samplingRate = static_cast<int>(rate);
    size = static_cast<int>(dataBytes);
    if (truncated)
    {
        stratum::Log::error(logTag, "WAV: data chunk is truncated, playing what is there: " + filename);
    }
    duration = static_cast<float>(size) / static_cast<float>(frameRate);
    seekToData();
    return true;
}

bool WAV_Source::seekToData()
{
    stream->rewind();
    const int64_t end = stream->size();
    stream->seek(12, stratum::StreamBase::START);
    ChunkHeader chunk;
    while (stream->position() < end && readChunkHeader(*stream, chunk))
    {
        if (chunk.id == "data")
        {
            // The end is cut to the file's: samples from byte 44 with a claimed 1000 bytes in a
            // file of 544 end at 544.
            dataEnd = std::min<int64_t>(stream->position() + std::max(chunk.size, 0), end);
            return true;
        }
        if (chunk.size >= 1)
        {
            stream->seek(std::min(paddedSize(chunk.size), end - stream->position()), stratum::StreamBase::CURRENT);
        }
    }
    // With no data chunk the end is set to the present position, so loadChunk() finds nothing to
    // read.
    dataEnd = stream->position();
    return false;
}

void WAV_Source::close()
{
    Source::close();
}

void WAV_Source::rewind()
{
    if (openFlag)
    {
        seekToData();
    }
}

bool WAV_Source::load(stratum::Stream& output)
{
    if (!Source::load(output))
    {
        return false;
    }
    const int64_t available = stream->size() - stream->position();
    const int count = static_cast<int>(std::min<int64_t>(size, available));
    const int copied = count > 0 ? output.writeFrom(*stream, count) : 0;
    output.seek(-copied, stratum::StreamBase::CURRENT);
    // A file that yields no samples counts as a failed load.
    return copied > 0;
}

int WAV_Source::loadChunk(stratum::Stream& output, int count)
{
    if (Source::loadChunk(output, count) == 0)
    {
        return 0;
    }
    // Samples end with the data chunk: a chunk after it is no sound.
    const int wanted = static_cast<int>(std::min<int64_t>(count, dataEnd - stream->position()));
    // With 10000 bytes left, a request for 32768 gets 10000 and the next one 0.
    if (wanted <= 0)
    {
        return 0;
    }
    const int64_t position = output.streamPosition();
    const int room = output.reserveForDirectWrite(wanted);
    const int got = stream->readData(output.data() + position, room);
    // Reserved bytes that were not filled are cut off again; a failed read counts as 0.
    if (got < room)
    {
        output.truncate(position + std::max(got, 0));
    }
    return std::max(got, 0);
}
} // namespace vox
