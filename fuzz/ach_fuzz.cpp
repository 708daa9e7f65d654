// Reading an achievements file ("KUDO" header, count, then id and progress records) and, when it is
// accepted, writing it again: the records must come back unchanged (the first six bytes go unchecked, and
// a negative count reads as none).
#include <cstdlib>

#include "engine/kudosys/kudosys.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    kudosys::AchievementList achievements;
    stratum::String error;
    if (kudosys::decodeProfile(bytes, achievements, error) &&
        kudosys::encodeProfile(achievements).substr(10) != bytes.substr(10))
    {
        std::abort();
    }
    return 0;
}
