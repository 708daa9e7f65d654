// The engine's side of achievements: the set-up at engine start (ids from "cfg/achievements.cfg", the saved
// achievements, display names from the scripts, the import of old "achievements.bin" files) and the delegate
// that asks the scripts for computed progress.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/hstring.h"
#include "engine/kudosys/kudosys.h"

class AchievementDelegate : public kudosys::Delegate
{
public:
    // "ui.calcAchievementProgress" for the id; -1 when the script lacks it, the current progress when it does
    // not give exactly one value.
    float calcProgress(const stratum::String& id) override;
};

namespace tarn
{

extern std::unique_ptr<AchievementDelegate> achievementDelegate;

// Once per engine start; the user folder ends in "/".
void initAchievements(const stratum::String& userFolder);
// The old files' bytes: two ignored bytes, int32 count, then per entry a uint32 id length, the id and an int32
// percent, little-endian. A file too short for its counts and lengths, or with bytes past its last entry, is
// refused with the reason in error. The empty file holds no entries.
bool decodeOldAchievements(const std::string& bytes, std::vector<std::pair<stratum::String, int32_t>>& entries,
                           stratum::String& error);

} // namespace tarn
