// vox::OGG_Source: vorbisfile reading through the source's stream.
#include "audio/OGG_Source.h"

#include "audio/vox.h"
#include "base/hlog.h"
#include "base/hstream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace vox
{
namespace
{
// Decodes Ogg Vorbis into 16-bit PCM by letting vorbisfile read, through four callbacks, the
// stream that Source opens and owns. open() must succeed first: it builds the decoder, checks the
// claimed length and sets size and duration. load() then decodes everything in steps and
// loadChunk() one piece at a time, both through decode(), which carries on from wherever the
// decoder stands. The decoder is cleared before the stream goes away, since it reads through it.
size_t readStream(void* target, size_t size, size_t count, void* source)
{
    auto* stream = static_cast<stratum::StreamBase*>(source);
    const size_t bytes = size * count;
    if (bytes == 0)
    {
        return 0;
    }
    // readData() counts in int, so a larger request is cut to INT_MAX. A failure comes out as 0,
    // the same as the end of the data.
    const int got = stream->readData(target, static_cast<int>(std::min<size_t>(bytes, INT_MAX)));
    return got > 0 ? static_cast<size_t>(got) : 0;
}

int seekStream(void* source, ogg_int64_t offset, int origin)
{
    auto* stream = static_cast<stratum::StreamBase*>(source);
    stratum::StreamBase::SeekMode mode = stratum::StreamBase::START;
    if (origin == SEEK_CUR)
    {
        mode = stratum::StreamBase::CURRENT;
    }
    else if (origin == SEEK_END)
    {
        mode = stratum::StreamBase::END;
    }
    stream->seek(offset, mode);
    return 0;
}

// ov_clear() calls this, but the stream belongs to Source, which may keep it for another opening,
// so it is not closed here.
int closeStream(void*)
{
    return 0;
}

long tellStream(void* source)
{
    return static_cast<long>(static_cast<stratum::StreamBase*>(source)->position());
}
} // namespace

struct OGG_Source::Decoder
{
    OggVorbis_File file{};
};

OGG_Source::OGG_Source(const stratum::String& filename, int sourceMode, int bufferMode)
    : Source(filename, sourceMode, bufferMode)
{
}

OGG_Source::~OGG_Source()
{
    if (decoder)
    {
        ov_clear(&decoder->file);
        decoder.reset();
    }
}

int64_t OGG_Source::decodedSize(int64_t samples, int channels)
{
    if (samples <= 0 || channels <= 0)
    {
        return 0;
    }
    // Both factors come from the file: saturate instead of overflowing.
    const int64_t bytesPerSample = static_cast<int64_t>(channels) * 2;
    // Dividing the limit avoids the multiplication that could overflow. Stereo has 4 bytes per
    // sample, so 44100 samples give 176400 bytes.
    if (samples > INT64_MAX / bytesPerSample)
    {
        return INT64_MAX;
    }
    return samples * bytesPerSample;
}

bool OGG_Source::open()
{
    if (!Source::open())
    {
        return false;
    }
    // Opening again without a close() finds the previous decoder still here; its memory is freed
    // before it is replaced.
    if (decoder)
    {
        ov_clear(&decoder->file);
    }
    decoder = std::make_unique<Decoder>();
    const ov_callbacks callbacks = {readStream, seekStream, closeStream, tellStream};
    if (ov_open_callbacks(stream, &decoder->file, nullptr, 0, callbacks) != 0)
    {
        decoder.reset(); // a failed open has already cleared the decoder
        stratum::Log::error(logTag, "OGG: error reading data!");
        close();
        return false;
    }
    vorbis_info* info = ov_info(&decoder->file, -1);
    channels = info->channels;
    samplingRate = static_cast<int>(info->rate);
    bitsPerSample = 16;
    ogg_int64_t samples = ov_pcm_total(&decoder->file, -1);
    // A negative total is an error code, not a length. It becomes 0, and load() then decodes
    // nothing.
    if (samples < 0)
    {
        samples = 0;
    }
    // A Vorbis packet takes at least a byte of the file and gives at most 4096 samples per channel, so a
    // length claim beyond that comes from a damaged or forged last page, not from the sound.
    const int64_t fileBytes = stream->size();
    if (samples > fileBytes * kMaxSamplesPerFileByte)
    {
        stratum::Log::error(logTag, stratum::format("OGG: claims %lld samples, more than a file of %lld bytes holds: ",
                                                    static_cast<long long>(samples),
                                                    static_cast<long long>(fileBytes)) +
                                        filename);
        close();
        return false;
    }
    const int64_t bytes = decodedSize(samples, channels);
    // size is an int. For 44100 Hz stereo, at 176400 bytes a second, the limit lies a little under
    // 3 hours 23 minutes.
    if (bytes > INT_MAX)
    {
        stratum::Log::error(logTag, "OGG: sound too long to decode: " + filename);
        close();
        return false;
    }
    size = static_cast<int>(bytes);
    duration = static_cast<float>(samples) / static_cast<float>(samplingRate);
    ov_pcm_seek(&decoder->file, 0);
    return true;
}

void OGG_Source::close()
{
    if (openFlag && decoder)
    {
        ov_clear(&decoder->file);
        decoder.reset();
    }
    Source::close();
}

void OGG_Source::rewind()
{
    if (openFlag && decoder)
    {
        ov_pcm_seek(&decoder->file, 0);
    }
}

int OGG_Source::decode(unsigned char* target, int count)
{
    int written = 0;
    int section = 0;
    while (written < count)
    {
        // One ov_read() call may give less than asked for, hence the loop. The arguments 0, 2, 1
        // ask for little-endian, 16-bit, signed samples.
        long got =
            ov_read(&decoder->file, reinterpret_cast<char*>(target + written), count - written, 0, 2, 1, &section);
        // What was decoded before the error stays in the target and is counted; the callers cut
        // their output to that.
        if (got < 0)
        {
            stratum::Log::error(logTag, "OGG: error decoding data: " + filename);
            break;
        }
        if (got == 0)
        {
            break;
        }
        written += static_cast<int>(got);
    }
    return written;
}

bool OGG_Source::load(stratum::Stream& output)
{
    if (!Source::load(output))
    {
        return false;
    }
    // The output grows with what really decodes, a step at a time, never with the claimed length.
    const int step = 1 << 16;
    int total = 0;
    // For a size of 150000 the steps are 65536, 65536 and 18928 bytes. If only 100000 bytes
    // decode, the second step writes 34464, is cut to that and ends the loop.
    while (total < size)
    {
        const int64_t position = output.streamPosition();
        const int room = output.reserveForDirectWrite(std::min(step, size - total));
        const int written = room > 0 ? decode(output.data() + position, room) : 0;
        if (written < room)
        {
            output.truncate(position + written);
        }
        output.seek(written, stratum::StreamBase::CURRENT);
        total += written;
        if (written < room || room <= 0)
        {
            break;
        }
    }
    output.seek(-total, stratum::StreamBase::CURRENT);
    if (total < size)
    {
        stratum::Log::warning(logTag, stratum::format("OGG: %d of %d claimed bytes decoded: ", total, size) + filename);
        // From here on getSize() reports what was really decoded, not the claim.
        size = total;
    }
    return true;
}

int OGG_Source::loadChunk(stratum::Stream& output, int count)
{
    // The base method's result only says whether the source is open; the byte count comes from
    // decode().
    if (Source::loadChunk(output, count) == 0)
    {
        return 0;
    }
    const int64_t position = output.streamPosition();
    const int room = output.reserveForDirectWrite(count);
    const int written = decode(output.data() + position, room);
    if (written < room)
    {
        output.truncate(position + written);
    }
    return written;
}
} // namespace vox
