// The output's watch: loss found from the output's own word or from its pulls standing still.
#include "host/sound/OutputWatch.h"

#include "host/sound/Output.h"

#include <chrono>
#include <exception>

namespace host::sound
{
// Polls an output and brings it back after a loss. While the output is up, check() looks for a
// lost device, stalled pulls and a dry run, in that order; once it is lost, check() does nothing
// but try to reopen it. start() runs check() repeatedly on a separate thread, and stop() wakes
// that thread and joins it.
OutputWatch::OutputWatch(Output& output, Mixer& mixer, Report report)
    : output(output), mixer(mixer), report(std::move(report))
{
}

OutputWatch::~OutputWatch()
{
    stop();
}

void OutputWatch::check(double now)
{
    if (!lost)
    {
        const std::uint64_t pulls = output.pulls();
        // The first look after a reopen takes the present as the last pull time, so the time spent
        // lost does not count as a stall.
        if (!looked || pulls != lastPulls)
        {
            looked = true;
            lastPulls = pulls;
            lastPullTime = now;
        }
        std::string why;
        if (output.lost())
        {
            why = "the device is gone";
        }
        else if (now - lastPullTime >= kStallSeconds)
        {
            why = "it asked for no sound for " + std::to_string(static_cast<int>(now - lastPullTime)) + " s";
        }
        else if (output.starved())
        {
            if (output.lengthen())
            {
                looked = false;
                output.start(&mixer);
                if (report)
                {
                    report(false, "Sound output ran dry: the device now asks for " +
                                      std::to_string(output.bufferFrames()) + " frames at a time, through " +
                                      output.describe());
                }
                return;
            }
            why = "it ran dry and could not be opened again with a longer buffer";
        }
        if (why.empty())
        {
            return;
        }
        lost = true;
        // The first reopen waits a full retry interval too: lost at 10.0 s, tried from 11.0 s on.
        lastTry = now;
        const std::string through = output.describe();
        output.stop();
        if (report)
        {
            report(true, "Sound output lost (" + why + "; it played through " + through +
                             "): silent until a sound device is available again");
        }
        return;
    }
    if (now - lastTry < kRetrySeconds)
    {
        return;
    }
    // Set before the attempt, so a failed reopen also waits out the interval.
    lastTry = now;
    if (!output.reopen())
    {
        return;
    }
    lost = false;
    looked = false;
    output.start(&mixer);
    if (report)
    {
        report(false, "Sound output back: through " + output.describe());
    }
}

bool OutputWatch::isLost() const
{
    return lost;
}

bool OutputWatch::start()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Cleared before the thread starts; left true by an earlier stop(), it would end run()
        // before its first look.
        stopping = false;
    }
    return thread.start([this] { run(); }, "sound watch");
}

void OutputWatch::stop()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        // Set under the mutex so that run() cannot test the flag, miss the notification and then
        // wait out its interval.
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void OutputWatch::run()
{
    const auto origin = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping)
    {
        // Released during the look, so stop() can set the flag meanwhile; the join still waits for
        // the look to end.
        lock.unlock();
        try
        {
            check(std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count());
        }
        catch (const std::exception& e)
        {
            if (report)
            {
                report(true, std::string("The sound output's watch failed: ") + e.what());
            }
        }
        lock.lock();
        wake.wait_for(lock, std::chrono::duration<double>(kLookSeconds), [this] { return stopping; });
    }
}
} // namespace host::sound
