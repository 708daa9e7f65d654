// Reading an old achievements file (two ignored bytes, count, then id and percent entries).
#include <cstdlib>

#include "engine/Achievements.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::pair<stratum::String, int32_t>> entries;
    stratum::String error;
    if (tarn::decodeOldAchievements(bytes, entries, error))
    {
        // An accepted file holds exactly its entries: each takes its id and eight bytes more.
        std::size_t used = bytes.empty() ? 0 : 6;
        for (const auto& entry : entries)
        {
            used += 8 + entry.first.size();
        }
        if (used != bytes.size())
        {
            std::abort();
        }
    }
    return 0;
}
