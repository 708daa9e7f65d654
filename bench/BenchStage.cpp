// The stage every drawing benchmark runs on: a quiet log, a window and the render system over it.
#include "bench/BenchStage.h"

#include "base/hlog.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace bench
{

namespace
{

void quietLog(const stratum::String&, const stratum::String&) {}

} // namespace

Stage::Stage(int width, int height, const char* title, bool vsync)
{
    stratum::Log::setTagFilter(harray<stratum::String>{"bench"});
    stratum::Log::setCallback(&quietLog);
    lumen::init();
    window = new lumen::Win32_Window();
    lumen::mainWindow = window;
    if (!window->create(width, height, false, title, lumen::Window::Options()))
    {
        std::fprintf(stderr, "no window\n");
        // Leaves renderSystem null, which is what ok() tests. The window stays set, and the
        // destructor deletes it.
        return;
    }
    renderSystem = new lumen::DirectX9_RenderSystem();
    lumen::mainRenderSystem = renderSystem;
    renderSystem->create(lumen::RenderSystem::Options());
    renderSystem->setPresentationInterval(vsync ? 1 : 0);
    renderSystem->assignWindow(window);
    renderSystem->setViewport(planar::Rectangle(0, 0, static_cast<float>(width), static_cast<float>(height)));
}

Stage::~Stage()
{
    // The render system goes first, while the window assigned to it still exists. After a failed
    // constructor it is null, and delete does nothing. Both globals are cleared so that they do
    // not point at deleted objects.
    delete renderSystem;
    lumen::mainRenderSystem = nullptr;
    if (window)
        window->destroy();
    delete window;
    lumen::mainWindow = nullptr;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    // An odd count has one middle value; an even count averages two. Sorted 1, 2, 3, 4 gives
    // (values[1] + values[2]) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double residentMegabytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0.0;
    long size = 0, resident = 0;
    int read = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    // The second number in statm is the resident size in pages, hence the page size: 2560 pages of
    // 4096 bytes make 10 MiB.
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0.0;
}

} // namespace bench
