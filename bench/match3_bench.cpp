// The match-3 board's resolution of a full cascade on the largest board (16 by 16), without animation frames:
// a seeded deal, then every column set to one kind so that all 256 tiles match, then resolution, gravity and refill
// repeated until the board holds no match. Each round times one such cascade; the time per resolution step is
// the round's time over its steps. Prints the median, quartiles and range per resolution beside the frame budget.
//   match3_bench [rounds]   (run it on all cores and on two: taskset -c 0,1)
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
#include "base/hresource.h"
#include "bench/LuaBenchSupport.h"
#include "engine/Config.h"
#include "engine/Session.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/ui/UI.h"
#include "game/Match3Element.h"
#include "game/Match3Scene.h"
#include "game/tarnplayer.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/lumenui.h"

namespace
{

// Puts itself in lumen::mainWindow for as long as it lives and presents nothing. Main declares it
// ahead of the UI, so it is destroyed after the UI on both ways out.
class BenchWindow : public lumen::Window
{
public:
    BenchWindow() { lumen::mainWindow = this; }
    ~BenchWindow() override { lumen::mainWindow = nullptr; }
    int getWidth() override { return 800; }
    int getHeight() override { return 600; }
    void* getBackendId() override { return nullptr; }
    void presentFrame() override {}
};

// An ofstream does not create missing directories, so the parents are made first. The temporary
// stream closes at the end of its statement, which leaves the file complete before the next call.
void write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// These have to agree with the lists in the scene script below: the first four are its positive
// kinds, FF00FF the neutral one and 00FFFF the negative one.
const char* const KINDS[] = {"FF0000", "00FF00", "0000FF", "FFFF00", "FF00FF", "00FFFF"};

} // namespace

int main(int argc, char** argv)
{
    // Text that is no number gives 0 from atoi and is raised to 1, so there is at least one sample
    // to take quantiles of.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
    stratum::Log::setTagFilter({"bench"});
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folderName[] = "/tmp/tarn-match3-bench-XXXXXX";
    const std::filesystem::path folder = mkdtemp(folderName);
    write(folder / "data/ui/ui.dts", "<Dataset/>\n");
    write(folder / "data/chapters/bench/bench.datadef",
          "<Dataset>\n  <Object type=\"ImageBox\" name=\"minigame_gui\"/>\n"
          "  <Object type=\"ImageBox\" name=\"enemy_bar_progress\"/>\n"
          "  <Object type=\"ImageBox\" name=\"player_bar_progress\"/>\n</Dataset>\n");
    write(folder / "data/chapters/bench/scenes/board.match3.scene",
          "_match3_image_base = '0x'\n_match3_x = 0\n_match3_y = 0\n_match3_columns = 16\n_match3_rows = 16\n"
          "_match3_width = 36\n_match3_height = 36\n_match3_image_width = 32\n_match3_image_height = 32\n"
          "_match3_positive = 'FF0000,00FF00,0000FF,FFFF00'\n_match3_neutral = 'FF00FF'\n"
          "_match3_negative = '00FFFF'\n_match3_time = 0\n_match3_positive_effect = 1\n"
          "_match3_negative_effect = 1\n_match3_health_points = 0\n_match3_horizontal_bars = 0\n"
          "_match3_click_sound = ''\n_match3_positive_sound = ''\n_match3_neutral_sound = ''\n"
          "_match3_negative_sound = ''\n");
    stratum::Resource::setWorkingDirectory(folder.string());

    BenchWindow window;
    for (const char* name : {"items", "active_scene", "prev_scene", "profile_name", "profile_dir"})
    {
        tarn::variables.create(name, "", false);
    }
    tarnplayer::Match3Scene::createStateVariables();
    // The slot is a reference, so the assignment registers the creator. It has to be there before
    // the UI starts the scene, whose file name ends in match3.scene.
    Scene::getFactorySlot("match3.scene") = &tarnplayer::createMatch3Scene;
    lumenui::init();
    LuaInterface::init();
    tarn::createTransitions();
    tarn::resetSessionFrame();
    // Chapter and scene name, matching chapters/bench/scenes/board.match3.scene written above.
    tarn::config["scene"] = "bench.board";
    auto ui = std::make_unique<UI>();
    ui->init();
    ui->update(0.1f);
    // The cast gives null for a missing scene as well as for one of another type, so one test
    // covers both.
    auto* board = dynamic_cast<tarnplayer::Match3Scene*>(tarn::activeScene);
    if (board == nullptr || !board->isPlayable())
    {
        std::fprintf(stderr, "the bench board did not start\n");
        return 1;
    }

    std::vector<double> perResolution;
    std::vector<double> steps;
    for (int round = 0; round < rounds; ++round)
    {
        // The seed depends on the round number alone, so a given round starts from the same random
        // state in each run.
        std::srand(static_cast<unsigned>(round + 1));
        board->newBoard();
        for (int i = 0; i < board->getColumns(); ++i)
        {
            for (int j = 0; j < board->getRows(); ++j)
            {
                // Column i gets kind i % 6: columns 0, 6 and 12 share FF0000, and column 15 gets
                // FFFF00. Neighbouring columns always differ, so the runs are vertical, 16 tiles
                // long.
                board->getTile(i, j)->setImageByName(stratum::String("0x") + KINDS[i % 6]);
            }
        }
        int resolutions = 0;
        // Dealing and recolouring are done by now and stay out of the time.
        const auto start = std::chrono::steady_clock::now();
        // The search for matches is timed too, including the last one that finds none: 4
        // resolutions mean 5 searches. Refilled tiles can match again, hence the loop.
        while (board->hasMatches())
        {
            board->resolveMatches();
            board->dropAndRefill();
            ++resolutions;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // A mean over the cascade, so 12 ms in 4 resolutions counts as 3 ms. The prepared columns
        // match, so the divisor is at least 1.
        perResolution.push_back(ms / resolutions);
        steps.push_back(resolutions);
    }
    std::printf("match-3 cascade on 16x16, %d rounds: %.1f resolutions per cascade (median)\n", rounds,
                bench::quantile(steps, 0.5));
    // Quantiles 0.0 and 1.0 are the minimum and maximum; the budget is one frame at 60 per second.
    std::printf("BENCH match3_resolution median_ms=%.3f q1=%.3f q3=%.3f min=%.3f max=%.3f frame_budget_ms=16.7\n",
                bench::quantile(perResolution, 0.5), bench::quantile(perResolution, 0.25),
                bench::quantile(perResolution, 0.75), bench::quantile(perResolution, 0.0),
                bench::quantile(perResolution, 1.0));

    // The UI goes before the lumenui library and the Lua state it was set up on, in reverse of the
    // start; board is not used past this point.
    tarn::destroyTransitions();
    ui.reset();
    lumenui::destroy();
    tarn::activeScene = nullptr;
    LuaInterface::destroy();
    std::filesystem::remove_all(folder);
    return 0;
}
