// Reading an achievements file ("KUDO" header, count, then id and progress records) and, when it is
// accepted, writing it again: the records must come back unchanged (the first six bytes go unchecked, and
// a negative count reads as none); then mended for a game's achievements as a load does.
#include <algorithm>
#include <cstdlib>

#include "engine/kudosys/kudosys.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    kudosys::AchievementList achievements;
    stratum::String error;
    if (!kudosys::decodeProfile(bytes, achievements, error))
    {
        return 0;
    }
    if (kudosys::encodeProfile(achievements).substr(10) != bytes.substr(10))
    {
        std::abort();
    }
    // Mended for a game's achievements as a load does: every progress in [0, 1], every id of the game there.
    const harray<stratum::String> ids({"first", "second"});
    kudosys::completeProfile(achievements, ids);
    for (const stratum::String& id : ids)
    {
        if (std::none_of(achievements.begin(), achievements.end(), [&](const auto& held) { return held->id == id; }))
        {
            std::abort();
        }
    }
    for (const auto& achievement : achievements)
    {
        if (!(achievement->progress >= 0.0f && achievement->progress <= 1.0f))
        {
            std::abort();
        }
    }
    return 0;
}
