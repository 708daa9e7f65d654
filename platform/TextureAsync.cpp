// lumen::TextureAsync: one loader thread reads files, decoder threads decode them, the main thread uploads.
#include "platform/TextureAsync.h"

#include "base/hcontainer.h"
#include "base/hmutex.h"
#include "base/hstream.h"
#include "base/hthread.h"
#include "host/sys/Clock.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace lumen
{

namespace
{

void runLoader(stratum::Thread* thread);
void runDecoder(stratum::Thread* thread);

// All loader state, guarded by mutex; made on first use so that it outlives every texture.
struct Loader
{
    stratum::Mutex mutex{""};
    harray<Texture*> queue;
    harray<stratum::Stream*> streams; // streams[i] belongs to queue[i]
    stratum::Thread thread{&runLoader, "LUMEN async loader"};
    bool started = false;
    harray<stratum::Thread*> decoders;
    int maxDecoders = 0;
    int maxWaitingStreams = 0;
};

Loader& loader()
{
    static Loader* instance = new Loader(); // never freed: threads may still reap after static destruction
    return *instance;
}

const int maxUploadsPerFrame = 0;

std::atomic<TextureAsync::HandBackHook> handBackHook{nullptr};

// The worker threads wait in real time, whatever clock a test installed for the main thread.
void pause()
{
    static host::sys::SystemClock realClock;
    realClock.sleep(1);
}

void runDecoder(stratum::Thread*)
{
    Loader& l = loader();
    stratum::Mutex::ScopeLock lock(&l.mutex);
    while (l.streams.size() > 0)
    {
        Texture* texture = l.queue.removeFirst();
        std::unique_ptr<stratum::Stream> stream(l.streams.removeFirst());
        lock.release();
        texture->decodeAsync(stream.get());
        stream.reset();
        lock.acquire(&l.mutex);
    }
}

// Reads the next queued file when the waiting streams allow it; true when there was anything to read.
// Called with the mutex held through lock, which it releases around the file read.
bool readNext(Loader& l, stratum::Mutex::ScopeLock& lock)
{
    const int read = l.streams.size();
    if (read >= l.queue.size())
    {
        return false;
    }
    if (l.maxWaitingStreams >= 1 && read >= l.maxWaitingStreams)
    {
        lock.release();
        pause();
        lock.acquire(&l.mutex);
        return true;
    }
    Texture* texture = l.queue[read];
    lock.release();
    std::unique_ptr<stratum::Stream> stream(texture->readAsyncStream());
    lock.acquire(&l.mutex);
    // The texture may have been unloaded, or others queued before it, while its file was read.
    const int index = l.queue.indexOf(texture);
    if (index < 0)
    {
        return true;
    }
    if (!stream)
    {
        l.queue.removeAt(index);
        return true;
    }
    if (index < l.streams.size())
    {
        l.streams.insertAt(index, stream.release());
        return true;
    }
    if (index > l.streams.size())
    {
        l.queue.removeAt(index);
        l.queue.insertAt(l.streams.size(), texture);
    }
    l.streams.add(stream.release());
    return true;
}

void runLoader(stratum::Thread*)
{
    Loader& l = loader();
    while (true)
    {
        std::vector<std::unique_ptr<stratum::Thread>> finished;
        bool work = false;
        {
            stratum::Mutex::ScopeLock lock(&l.mutex);
            work = readNext(l, lock);
            const int wanted = std::min(l.streams.size(), l.maxDecoders) - l.decoders.size();
            for (int i = 0; i < wanted; ++i)
            {
                auto* decoder = new stratum::Thread(&runDecoder, "LUMEN async decoder");
                l.decoders.add(decoder);
                decoder->start();
            }
            if (l.decoders.size() == 0 && !work)
            {
                return;
            }
            for (int i = l.decoders.size() - 1; i >= 0; --i)
            {
                if (!l.decoders[i]->isRunning())
                {
                    finished.emplace_back(l.decoders.removeAt(i));
                }
            }
        }
        for (const auto& decoder : finished)
        {
            decoder->join();
        }
        if (!work && finished.empty())
        {
            pause(); // decoders are busy and nothing is left to read
        }
    }
}

// Joins a loader that has finished and starts it again when textures wait. Called with the mutex held.
void restartLoader(Loader& l)
{
    if (l.started && !l.thread.isRunning())
    {
        l.thread.join();
        l.started = false;
    }
    if (!l.started && l.queue.size() > 0)
    {
        l.started = true;
        l.thread.start();
    }
}

} // namespace

bool TextureAsync::queueLoad(Texture* texture)
{
    Loader& l = loader();
    stratum::Mutex::ScopeLock lock(&l.mutex);
    if (l.maxDecoders == 0)
        l.maxDecoders = std::max(1, getSystemInfo().cpuCores);
    if (l.queue.contains(texture))
        return false;
    l.queue.add(texture);
    if (!l.started)
    {
        l.started = true;
        l.thread.start();
    }
    return true;
}

bool TextureAsync::prioritize(Texture* texture)
{
    Loader& l = loader();
    stratum::Mutex::ScopeLock lock(&l.mutex);
    int index = l.queue.indexOf(texture);
    if (index < 0)
        return false;
    if (index < l.streams.size() && index > 0)
    {
        stratum::Stream* stream = l.streams.removeAt(index);
        l.queue.removeAt(index);
        l.queue.insertAt(0, texture);
        l.streams.insertAt(0, stream);
    }
    else if (index > l.streams.size())
    {
        l.queue.removeAt(index);
        l.queue.insertAt(l.streams.size(), texture);
    }
    return true;
}

bool TextureAsync::isRunning()
{
    Loader& l = loader();
    stratum::Mutex::ScopeLock lock(&l.mutex);
    return l.started;
}

int TextureAsync::getQueueSize()
{
    Loader& l = loader();
    stratum::Mutex::ScopeLock lock(&l.mutex);
    return l.queue.size();
}

void TextureAsync::update()
{
    {
        Loader& l = loader();
        stratum::Mutex::ScopeLock lock(&l.mutex);
        restartLoader(l);
    }
    if (!mainRenderSystem)
        return;
    int uploads = 0;
    for (Texture* texture : mainRenderSystem->getTextures())
    {
        if (texture->getLoadMode() == Texture::LOAD_ASYNC_ON_DEMAND || !texture->isLoadedAsync())
            continue;
        texture->load();
        ++uploads;
        if (maxUploadsPerFrame > 0 && uploads >= maxUploadsPerFrame)
            break;
    }
}

void TextureAsync::setHandBackHook(HandBackHook hook)
{
    handBackHook.store(hook);
}

void TextureAsync::_handedBack()
{
    if (HandBackHook hook = handBackHook.load())
        hook();
}

} // namespace lumen
