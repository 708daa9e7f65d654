// The stage every drawing benchmark runs on: a quiet log, a window and the render system over it.
#pragma once

#include <vector>

namespace lumen
{
class DirectX9_RenderSystem;
class Win32_Window;
} // namespace lumen

namespace bench
{

// Opens a width x height window with the render system as the main window and render system, and
// silences the log. Frames are presented without waiting for the display's refresh unless vsync is set (the
// game itself keeps waiting). Check ok() before drawing; the destructor takes both down again.
class Stage
{
public:
    Stage(int width, int height, const char* title, bool vsync = false);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    bool ok() const { return renderSystem != nullptr; }
    lumen::Win32_Window* window = nullptr;
    lumen::DirectX9_RenderSystem* renderSystem = nullptr;
};

double median(std::vector<double> values);

// This process's resident memory in MiB, from /proc/self/statm; 0 when it cannot be read.
double residentMegabytes();

} // namespace bench
