// Typed reads from a memory stream, in an order the input chooses: its first bytes pick the reads, the
// rest is the data they read.
#include "base/hexception.h"
#include "base/hstream.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    const std::size_t programLength = std::min<std::size_t>(size, 16);
    stratum::Stream stream(data + programLength, static_cast<int64_t>(size - programLength));
    try
    {
        for (std::size_t i = 0; i < programLength; ++i)
        {
            switch (data[i] % 16)
            {
            case 0: stream.readUint8(); break;
            case 1: stream.readInt16(); break;
            case 2: stream.readUint32(); break;
            case 3: stream.readInt64(); break;
            case 4: stream.readFloat(); break;
            case 5: stream.readDouble(); break;
            case 6: stream.readBool(); break;
            case 7: stream.readString(); break;
            case 8: stream.readLine(); break;
            case 9: stream.readLines(); break;
            case 10: stream.readChars(data[i] / 16 * 37); break;
            case 11: stream.readUntil(stratum::String(std::string(1, static_cast<char>(data[i])).c_str())); break;
            case 12: stream.seek(static_cast<int8_t>(data[i]), stratum::StreamBase::CURRENT); break;
            case 13: stream.seek(-(data[i] / 16), stratum::StreamBase::END); break;
            case 14: stream.rewind(); break;
            default: stream.readUint64(); break;
            }
        }
    }
    catch (const stratum::_Exception&)
    {
        // Misuse the stream reports by exception is a refusal, not a fault.
    }
    return 0;
}
