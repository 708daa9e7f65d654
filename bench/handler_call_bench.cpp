// The Lua cost of one frame's handler call: "ui.update(dt)" with a small handler, called as the engine calls it
// (the function looked up, the time delta pushed as a number) beside the way it was called before (a fresh chunk
// compiled from formatted text every frame). Both alternate, ROUNDS times, FRAMES calls each; prints microseconds
// per call (median, min, max) and the median ratio formatted / pushed.
//   handler_call_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/hlog.h"
#include "base/hresource.h"
#include "bench/LuaBenchSupport.h"
#include "engine/lua/LuaInterface.h"

namespace
{

constexpr int FRAMES = 20000;

double runFrames(bool pushed)
{
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < FRAMES; ++frame)
    {
        const float timeDelta = 0.016f + static_cast<float>(frame % 7) * 0.0001f;
        if (pushed)
        {
            LuaInterface::callFunction(LuaInterface::mainState, "ui.update", {static_cast<double>(timeDelta)});
        }
        else
        {
            LuaInterface::execute(LuaInterface::mainState,
                                  stratum::format("if ui.update ~= nil then ui.update(%f) end", timeDelta));
        }
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / FRAMES;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    stratum::Log::setTagFilter({"bench"});
    stratum::Resource::setWorkingDirectory("/nonexistent-tarn-bench-data");
    LuaInterface::init();
    LuaInterface::execute(LuaInterface::mainState,
                          "elapsed = 0; frames = 0; function ui.update(dt) elapsed = elapsed + dt; frames = frames + 1 end");
    runFrames(true);
    runFrames(false);
    std::vector<double> pushed;
    std::vector<double> formatted;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round)
    {
        double pushedUs = 0.0;
        double formattedUs = 0.0;
        if (round % 2 == 0)
        {
            pushedUs = runFrames(true);
            formattedUs = runFrames(false);
        }
        else
        {
            formattedUs = runFrames(false);
            pushedUs = runFrames(true);
        }
        pushed.push_back(pushedUs);
        formatted.push_back(formattedUs);
        ratios.push_back(formattedUs / pushedUs);
    }
    std::printf("BENCH name=tarn_ui_update_call frames=%d rounds=%d pushed_us_median=%.3f pushed_us_min=%.3f "
                "pushed_us_max=%.3f formatted_us_median=%.3f formatted_us_min=%.3f formatted_us_max=%.3f "
                "ratio_median=%.2f ratio_min=%.2f ratio_max=%.2f\n",
                FRAMES, rounds, bench::quantile(pushed, 0.5), bench::quantile(pushed, 0.0),
                bench::quantile(pushed, 1.0), bench::quantile(formatted, 0.5), bench::quantile(formatted, 0.0),
                bench::quantile(formatted, 1.0), bench::quantile(ratios, 0.5), bench::quantile(ratios, 0.0),
                bench::quantile(ratios, 1.0));
    LuaInterface::destroy();
    return 0;
}
