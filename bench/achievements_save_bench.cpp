// The achievements store's save after one player's progress changed, with many players on disk: the folder holds
// one file per player (written before the manager loads them), one player is selected, and each round raises one of
// its achievements and times Manager::save(). Prints the median, quartiles and range of a save.
//   achievements_save_bench [players] [rounds]   (run it on all cores and on two: taskset -c 0,1)
// The files go to a fresh folder under TMPDIR (default /tmp): a save flushes each file it writes to the disk.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/hlog.h"
#include "base/hstring.h"
#include "bench/LuaBenchSupport.h"
#include "engine/kudosys/kudosys.h"

namespace
{

const int kAchievements = 10;

} // namespace

int main(int argc, char** argv)
{
    const int players = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;
    stratum::Log::setTagFilter({"bench"});
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tarn-ach-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
    {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    harray<stratum::String> ids;
    for (int i = 0; i < kAchievements; ++i)
    {
        ids.add(stratum::format("achievement_%d", i));
    }
    // The players' files as an earlier run left them, so that setting up costs no saves.
    std::filesystem::create_directories(folder / kudosys::FOLDER_NAME);
    for (int p = 0; p < players; ++p)
    {
        kudosys::AchievementList records;
        for (const stratum::String& id : ids)
        {
            records.push_back(std::make_unique<kudosys::Achievement>(id, 0.0f));
        }
        const std::string bytes = kudosys::encodeProfile(records);
        std::ofstream(folder / kudosys::FOLDER_NAME / stratum::format("player%04d.ach", p).c_str(), std::ios::binary)
            << bytes;
    }
    std::vector<double> ms;
    {
        kudosys::Manager manager(folder.string() + "/", nullptr, true);
        manager.registerAchievements(ids);
        manager.load();
        if (!manager.selectProfile("player0000"))
        {
            std::fprintf(stderr, "the first player did not load\n");
            return 1;
        }
        for (int r = 0; r < rounds; ++r)
        {
            // One-way sync stores any change: the progress steps through (0, 1] and back.
            kudosys::Achievement* achievement = manager.getAchievement(ids[r % kAchievements]);
            achievement->setProgress(static_cast<float>((r / kAchievements) % 9 + 1) / 10.0f);
            const auto start = std::chrono::steady_clock::now();
            const bool saved = manager.save();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (!saved)
            {
                std::fprintf(stderr, "a save failed\n");
                return 1;
            }
        }
    }
    std::filesystem::remove_all(folder);
    std::printf("BENCH achievements_save players=%d rounds=%d median_ms=%.3f p25_ms=%.3f p75_ms=%.3f min_ms=%.3f "
                "max_ms=%.3f\n",
                players, rounds, bench::quantile(ms, 0.5), bench::quantile(ms, 0.25), bench::quantile(ms, 0.75),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
    return 0;
}
