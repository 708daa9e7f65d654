// vox::BufferAsync: background loading. Workers hold buffers only while they are marked busy, so a buffer being
// deleted can wait for them; idle workers sleep on a condition instead of polling.
#include "audio/BufferAsync.h"

#include "audio/Buffer.h"
#include "base/hcontainer.h"
#include "base/hmutex.h"
#include "base/hthread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace vox
{
namespace
{
// Loads buffers in the background with one loader thread that opens them and several decoder
// threads that decode them. The queue is one list in two parts: the loader opens the entry at
// readyCount and moves it to the end of the ready part, while decoders take from index 0. The
// queue, its count, the busy list and the thread state are guarded by queueMutex, which is
// released while a buffer is opened or decoded. The loader returns when nothing is queued and no
// decoder is left; queueLoad or update starts it again.
struct Decoder
{
    stratum::Thread* thread;
    // Set under the mutex once the decoder will take no more buffers; the loader then joins and
    // deletes it.
    bool finished = false;
};

harray<Buffer*> queue; // the first readyCount entries are open and wait for a decoder
int readyCount = 0;
bool loaderRunning = false; // started and not yet joined
bool loaderExiting = false; // its body has decided to return
stratum::Thread loaderThread(&BufferAsync::_loaderThread, "VOX async loader");
harray<Decoder*> decoders;
int processorCount = 0;
stratum::Mutex queueMutex("");
std::condition_variable_any changed; // the queue, the busy list or a decoder changed
harray<Buffer*> busy;                // buffers a worker is using outside the queue's mutex
std::atomic<BufferAsync::ClaimHook> claimHook{nullptr};

void claimed(Buffer* buffer)
{
    // Loaded once, so the pointer tested is the pointer called even if the hook changes meanwhile.
    if (BufferAsync::ClaimHook hook = claimHook.load())
    {
        hook(buffer);
    }
}

// Called with the queue's mutex held.
void startLoader()
{
    if (loaderRunning && loaderExiting)
    {
        loaderThread.join(); // its body has returned or is returning without needing the mutex
        loaderRunning = false;
    }
    if (!loaderRunning)
    {
        loaderExiting = false;
        loaderRunning = true;
        loaderThread.start();
    }
}
} // namespace

bool BufferAsync::queueLoad(Buffer* buffer)
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    if (processorCount == 0)
    {
        // hardware_concurrency may return 0 when the count is unknown; without the minimum of 1 no
        // decoder would be started.
        processorCount = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    }
    if (queue.contains(buffer))
    {
        return false;
    }
    queue.add(buffer);
    startLoader();
    changed.notify_all();
    return true;
}

bool BufferAsync::prioritize(Buffer* buffer)
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    int index = queue.indexOf(buffer);
    if (index < 0)
    {
        return false;
    }
    queue.removeAt(index);
    // The buffer stays in its own part, so readyCount remains right. With readyCount 2, a buffer
    // at index 4 moves to 2, the head of the unopened part, and one at index 1 moves to 0.
    queue.insertAt(index < readyCount ? 0 : readyCount, buffer);
    return true;
}

void BufferAsync::update()
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    if (loaderRunning && !loaderExiting)
    {
        return;
    }
    if (loaderRunning)
    {
        loaderThread.join();
        loaderRunning = false;
    }
    if (queue.size() > 0)
    {
        startLoader();
    }
}

void BufferAsync::forget(Buffer* buffer)
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    int index = queue.indexOf(buffer);
    if (index >= 0)
    {
        queue.removeAt(index);
        if (index < readyCount)
        {
            // The border moves down with the removed entry, or an unopened buffer would count as
            // ready.
            --readyCount;
        }
    }
    // The wait gives up the mutex, which the worker needs to take the buffer off the busy list.
    changed.wait(queueMutex, [buffer] { return !busy.contains(buffer); });
}

void BufferAsync::waitForProgress()
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    changed.wait_for(queueMutex, std::chrono::milliseconds(1));
}

bool BufferAsync::isQueued(Buffer* buffer)
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    return queue.contains(buffer);
}

void BufferAsync::shutdown()
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    queue.clear();
    readyCount = 0;
    changed.notify_all();
    if (loaderRunning)
    {
        // The loader needs the mutex to see the empty queue and return, so joining with it held
        // would deadlock.
        lock.release();
        loaderThread.join(); // with nothing queued, the loader reaps its decoders and returns
        lock.acquire(&queueMutex);
        loaderRunning = false;
        loaderExiting = false;
    }
}

void BufferAsync::setClaimHook(ClaimHook hook)
{
    claimHook.store(hook);
}

void BufferAsync::_loaderThread(stratum::Thread*)
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    while (true)
    {
        bool opened = false;
        bool hadWaiting = false;
        if (readyCount < queue.size())
        {
            hadWaiting = true;
            Buffer* buffer = queue[readyCount];
            // The buffer stays queued while it is opened, so queueLoad refuses it a second time;
            // the busy mark makes forget wait for this worker.
            busy.add(buffer);
            lock.release();
            claimed(buffer);
            opened = buffer->_openAsync();
            lock.acquire(&queueMutex);
            busy.remove(buffer);
            changed.notify_all();
            // Looked up again because the queue may have changed while the mutex was free:
            // decoders shorten the front, prioritize reorders, and forget may have removed the
            // buffer. A buffer that did not open is dropped.
            int index = queue.indexOf(buffer);
            if (index >= 0)
            {
                queue.removeAt(index);
                if (opened)
                {
                    queue.insertAt(readyCount, buffer);
                    ++readyCount;
                }
            }
        }
        // One decoder per ready buffer, up to the processor count: 3 ready on 8 processors asks
        // for 3 threads, 12 ready for 8.
        const int wanted = std::min(readyCount, processorCount);
        while (decoders.size() < wanted)
        {
            Decoder* decoder = new Decoder{new stratum::Thread(&BufferAsync::_decoderThread, "VOX async decoder")};
            decoders.add(decoder);
            decoder->thread->start();
        }
        harray<Decoder*> done;
        for (Decoder* decoder : decoders)
        {
            if (decoder->finished)
            {
                done.add(decoder);
            }
        }
        if (done.size() > 0)
        {
            for (Decoder* decoder : done)
            {
                decoders.remove(decoder);
            }
            lock.release();
            for (Decoder* decoder : done)
            {
                decoder->thread->join();
                delete decoder->thread;
                delete decoder;
            }
            lock.acquire(&queueMutex);
            // The queue may have changed during the joins, so the state is judged afresh before
            // sleeping or returning.
            continue;
        }
        if (hadWaiting)
        {
            continue;
        }
        if (decoders.size() == 0 && readyCount < 1 && queue.size() == 0)
        {
            // Set under the same lock as the check for an empty queue, so a later queueLoad sees
            // that this loader will not take its buffer and starts a new run.
            loaderExiting = true;
            return;
        }
        // Nothing to open: sleep until a buffer arrives or a decoder ends, rather than spin.
        changed.wait(queueMutex,
                     []
                     {
                         if (readyCount < queue.size() || (decoders.size() == 0 && queue.size() == 0))
                         {
                             return true;
                         }
                         for (Decoder* decoder : decoders)
                         {
                             if (decoder->finished)
                             {
                                 return true;
                             }
                         }
                         return false;
                     });
    }
}

void BufferAsync::_decoderThread(stratum::Thread* thread)
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    while (readyCount > 0)
    {
        Buffer* buffer = queue.removeAt(0);
        --readyCount;
        // Marked busy before the mutex is released; otherwise forget could find the buffer neither
        // queued nor busy and let it be deleted during decoding.
        busy.add(buffer);
        lock.release();
        claimed(buffer);
        buffer->_decodeAsync();
        lock.acquire(&queueMutex);
        busy.remove(buffer);
        changed.notify_all();
    }
    for (Decoder* decoder : decoders)
    {
        if (decoder->thread == thread)
        {
            decoder->finished = true;
        }
    }
    changed.notify_all();
}
} // namespace vox
