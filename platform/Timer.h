// lumen::Timer: the frame clock of the window, in milliseconds since its start.
#pragma once

namespace lumen
{

class Timer
{
public:
    Timer();

    // Milliseconds since construction. Kept in double precision: a float of milliseconds would only step in
    // 2 ms units after a few hours of running.
    double getTime() const;

    // The raw step last measured by the window, in seconds, and the times (ms) it was measured between.
    double timeDelta = 0.0;
    double lastTime = 0.0;
    double currentTime = 0.0;

private:
    double start = 0.0; // the host clock's reading at construction
};

} // namespace lumen
