// A Theora clip played at its own pace by a video object drawn 1:1 in the middle of a 1024x768 window, the frame
// loop capped at 60 frames a second (the clip's clock starts once its first frame is drawn); prints the process
// CPU time during playback as % of one core (as median_ms, the figure bench/compare.sh reads) and the frames of the
// clip never shown. The idle mode runs the same capped loop for ten seconds without the video, the baseline to
// subtract.
//   video_play_bench FOLDER NAME cpu|idle     (FOLDER/video/NAME.ogv; SDL_VIDEODRIVER=offscreen)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

#include "base/hresource.h"
#include "bench/BenchStage.h"
#include "host/sys/Clock.h"
#include "platform/RenderSystem.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "ui/lumenui.h"
#include "video/OgvVideoClip.h"
#include "video/OgvVideoFrame.h"
#include "video/ui/VideoObject.h"
#include "video/ui/lumenvideo.h"

namespace
{

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr double IdleSeconds = 10.0;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || (std::strcmp(argv[3], "cpu") != 0 && std::strcmp(argv[3], "idle") != 0))
    {
        std::fprintf(stderr, "usage: %s FOLDER NAME cpu|idle\n", argv[0]);
        return 2;
    }
    const bool idle = std::strcmp(argv[3], "idle") == 0;
    bench::Stage stage(Width, Height, "video bench");
    if (!stage.ok())
    {
        return 1;
    }
    lumen::DirectX9_RenderSystem* rs = stage.renderSystem;
    stratum::Resource::setWorkingDirectory(argv[1]);
    lumenui::init();
    lumenvideo::init(std::max(2, static_cast<int>(std::thread::hardware_concurrency())));
    lumenvideo::VideoObject video("bench");
    video.setProperty("loop", "0");
    video.setProperty("video", argv[2]);
    video.setProperty("initial_precache_factor", "0");
    int numFrames = 0;
    if (!idle)
    {
        video.createClip(true);
        const float w = static_cast<float>(video.getClip()->getWidth());
        const float h = static_cast<float>(video.getClip()->getHeight());
        video.setRect((Width - w) / 2, (Height - h) / 2, w, h);
        numFrames = video.getClip()->getNumFrames();
    }
    std::set<int> shown;
    const double started = host::sys::milliseconds();
    const double cpuStart = cpuSeconds();
    // The first frame is drawn before the clip's clock runs: that draw also builds the GL programs and the video
    // textures, about 90 ms once per process on a software rasteriser, which would otherwise move the clock past
    // the second frame's turn before any frame loop has run. Its cost still counts in the CPU time.
    if (!idle)
    {
        if (OgvVideoFrame* first = video.getClip()->getNextFrame())
        {
            shown.insert(first->frameNumber);
        }
    }
    rs->clear(true, false);
    if (!idle)
    {
        video.draw();
    }
    rs->presentFrame();
    double last = host::sys::milliseconds();
    double nextFrame = last;
    for (;;)
    {
        const double now = host::sys::milliseconds();
        if (idle ? now - started >= IdleSeconds * 1000.0 : video.getClip()->isDone())
        {
            break;
        }
        if (!idle)
        {
            video.update(static_cast<float>((now - last) / 1000.0));
            if (OgvVideoFrame* due = video.getClip()->getNextFrame())
            {
                shown.insert(due->frameNumber);
            }
        }
        last = now;
        rs->clear(true, false);
        if (!idle)
        {
            video.draw();
        }
        rs->presentFrame();
        nextFrame = std::max(nextFrame + 1000.0 / 60.0, host::sys::milliseconds());
        const double wait = nextFrame - host::sys::milliseconds();
        if (wait > 0)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(wait * 1000.0)));
        }
    }
    const double wall = (host::sys::milliseconds() - started) / 1000.0;
    const double cpuPct = (cpuSeconds() - cpuStart) / wall * 100.0;
    const int dropped = idle ? 0 : std::max(0, numFrames - static_cast<int>(shown.size()));
    std::printf("BENCH name=tarn_video_%s frames=%d mean_ms=%.3f median_ms=%.3f cpu_pct_one_core=%.3f wall_s=%.3f "
                "dropped=%d\n",
                argv[3], numFrames, cpuPct, cpuPct, cpuPct, wall, dropped);
    video.destroyClip();
    lumenvideo::destroy();
    lumenui::destroy();
    return 0;
}
