// lumen::FrameHold: marks a stretch of the main thread in which no frame may run.
#pragma once

namespace lumen
{

// Held around code whose caller may still hold what a frame would change or free: the engine holds one for every
// script call. While any is held on this thread, Window::performUpdate runs no update (the frame in progress, or the
// next one, draws), Window::checkEvents leaves the queued input to the next frame and lumenui::freeRetiredObjects
// frees nothing. Holds nest.
class FrameHold
{
public:
    FrameHold();
    ~FrameHold();
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;
};

// Whether a FrameHold lives on this thread.
bool framesHeld();

} // namespace lumen
