// The body of the sound harnesses: open a source over bytes in memory, load it whole, then in chunks.
#pragma once

#include "base/hstream.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

namespace tarn::fuzz
{

// A source of the given kind that reads the bytes from memory instead of from a file.
template <typename Source> class MemorySource : public Source
{
public:
    MemorySource(const std::uint8_t* data, std::size_t size, const char* name) : Source(name, 0, 0)
    {
        this->stream = new stratum::Stream(data, static_cast<int64_t>(size));
    }
};

template <typename Source> int decodeSound(const std::uint8_t* data, std::size_t size, const char* name)
{
    quietLog();
    MemorySource<Source> source(data, size, name);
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

} // namespace tarn::fuzz
