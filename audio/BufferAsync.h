// vox::BufferAsync: the background loader: one thread opens queued buffers, a pool of threads decodes them.
#pragma once

namespace stratum
{
class Thread;
}

namespace vox
{
class Buffer;

class BufferAsync
{
public:
    BufferAsync() = delete;

    // False when the buffer already waits.
    static bool queueLoad(Buffer* buffer);
    // Moves a waiting buffer to the front of its part of the queue; false when it is not queued.
    static bool prioritize(Buffer* buffer);
    // Joins a loader that has finished and restarts it while buffers wait.
    static void update();
    // Removes a buffer from the queue and waits until no worker uses it any more; called as it is deleted.
    static void forget(Buffer* buffer);
    // Blocks for a short while or until a background load finishes, whichever comes first.
    static void waitForProgress();
    static bool isQueued(Buffer* buffer);
    // Stops the loader and every decoder after their current work; the queue is emptied.
    static void shutdown();

    // Called on a worker each time it has claimed a buffer, before it touches it; lets tests hold a worker there.
    using ClaimHook = void (*)(Buffer* buffer);
    static void setClaimHook(ClaimHook hook);

    static void _loaderThread(stratum::Thread* thread);
    static void _decoderThread(stratum::Thread* thread);
};
} // namespace vox
