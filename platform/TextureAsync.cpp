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

// The worker threads wait in real time, whatever clock a test installed for the main thread.
void pause()
{
    static host::sys::SystemClock realClock;
    realClock.sleep(1);
}

void runDecoder(stratum::Thread*)
{
    Loader& l = loader();
    l.mutex.lock();
    while (l.streams.size() > 0)
    {
        Texture* texture = l.queue.removeFirst();
        stratum::Stream* stream = l.streams.removeFirst();
        l.mutex.unlock();
        texture->decodeAsync(stream);
        delete stream;
        l.mutex.lock();
    }
    l.mutex.unlock();
}

void runLoader(stratum::Thread*)
{
    Loader& l = loader();
    while (true)
    {
        bool work = false;
        l.mutex.lock();
        int read = l.streams.size();
        if (read < l.queue.size())
        {
            work = true;
            if (l.maxWaitingStreams < 1 || read < l.maxWaitingStreams)
            {
                Texture* texture = l.queue[read];
                l.mutex.unlock();
                stratum::Stream* stream = texture->readAsyncStream();
                l.mutex.lock();
                int index = l.queue.indexOf(texture);
                if (stream && index >= 0)
                {
                    if (index < l.streams.size())
                        l.streams.insertAt(index, stream);
                    else
                    {
                        if (index > l.streams.size())
                        {
                            l.queue.removeAt(index);
                            l.queue.insertAt(l.streams.size(), texture);
                        }
                        l.streams.add(stream);
                    }
                }
                else
                {
                    delete stream;
                    if (index >= 0)
                        l.queue.removeAt(index);
                }
            }
            else
            {
                l.mutex.unlock();
                pause();
                l.mutex.lock();
            }
        }
        int streams = l.streams.size();
        int wanted = std::min(streams, l.maxDecoders) - l.decoders.size();
        for (int i = 0; i < wanted; ++i)
        {
            auto* decoder = new stratum::Thread(&runDecoder, "LUMEN async decoder");
            l.decoders.add(decoder);
            decoder->start();
        }
        if (l.decoders.size() == 0 && !work)
        {
            l.mutex.unlock();
            return;
        }
        harray<stratum::Thread*> finished;
        for (int i = l.decoders.size() - 1; i >= 0; --i)
            if (!l.decoders[i]->isRunning())
                finished.add(l.decoders.removeAt(i));
        l.mutex.unlock();
        for (stratum::Thread* decoder : finished)
        {
            decoder->join();
            delete decoder;
        }
        if (!work && finished.size() == 0)
            pause(); // decoders are busy and nothing is left to read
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

} // namespace lumen
