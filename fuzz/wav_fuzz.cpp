// Opening a .wav sound held in memory, loading it whole and then chunk by chunk as streaming does.
#include "audio/WAV_Source.h"
#include "base/hstream.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

namespace
{
// The source reads the bytes from memory instead of from a file.
class MemorySource : public vox::WAV_Source
{
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : vox::WAV_Source("input.wav", 0, 0)
    {
        stream = new stratum::Stream(data, static_cast<int64_t>(size));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    MemorySource source(data, size);
    if (!source.open())
    {
        return 0;
    }
    stratum::Stream whole(16);
    source.load(whole);
    if (whole.streamSize() > source.getSize())
    {
        std::abort(); // more bytes than the source says it holds
    }
    source.rewind();
    stratum::Stream chunks(16);
    for (int got = 0, rounds = 0; rounds < 64 && (got = source.loadChunk(chunks, 4096)) > 0; ++rounds)
    {
        chunks.seek(got, stratum::StreamBase::CURRENT);
    }
    source.close();
    return 0;
}
