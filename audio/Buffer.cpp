// vox::Buffer: decoding, freeing and streaming of one sound's PCM, guarded by the buffer's own mutex.
#include "audio/Buffer.h"

#include "audio/AudioManager.h"
#include "audio/BufferAsync.h"
#include "audio/Category.h"
#include "audio/Sound.h"
#include "audio/Source.h"
#include "audio/vox.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"

namespace vox
{
namespace
{
// Loads a sound's samples at once, on a background thread or chunk by chunk, depending on the mode
// of its category. The flags loaded, asyncQueued and loadCancelled carry the state between callers
// and the loading threads, and the buffer's mutex guards them. An asynchronous load runs from
// loadAsync through _openAsync to _decodeAsync, and load waits for it if it is already queued.
// Without an enabled manager nothing is decoded, yet load still reports success.
bool managerEnabled()
{
    return mainAudioManager != nullptr && mainAudioManager->isEnabled();
}
} // namespace

// mainAudioManager must already exist, since it creates the source even when it is disabled. Only
// the full and asynchronous modes load here; the others wait for a later request.
Buffer::Buffer(Sound* sound) : filename(sound->getFilename()), mode(sound->getCategory()->getBufferMode()), stream(16)
{
    fileSize = static_cast<int>(stratum::Resource::getInfo(filename).size);
    source = mainAudioManager->_createSource(filename, sound->getCategory()->getSourceMode(), mode,
                                             Source::formatOf(filename));
    if (managerEnabled() && hasAudioExtension(filename))
    {
        if (mode == BUFFER_FULL)
        {
            load();
        }
        else if (mode == BUFFER_ASYNC)
        {
            loadAsync();
        }
    }
}

Buffer::~Buffer()
{
    // The background threads hold plain pointers: take this buffer out of their hands before it goes.
    BufferAsync::forget(this);
    {
        // Taken only after forget, because _openAsync and _decodeAsync lock this mutex too and
        // could not finish while it is held here.
        stratum::Mutex::ScopeLock lock(&mutex);
        asyncQueued = false;
        loaded = false;
        delete source;
        source = nullptr;
    }
}

// Reads the format data once and keeps it. The caller holds the mutex.
void Buffer::readSourceInfo()
{
    if (infoRead)
    {
        return;
    }
    // Remembers whether this call opened the source, so that one already open for streaming is not
    // closed under its reader.
    bool opened = false;
    if (!source->isOpen())
    {
        opened = source->open();
    }
    size = source->getSize();
    channels = source->getChannels();
    samplingRate = source->getSamplingRate();
    bitsPerSample = source->getBitsPerSample();
    duration = source->getDuration();
    infoRead = true;
    if (opened)
    {
        source->close();
    }
}

int Buffer::getSize()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    readSourceInfo();
    return size;
}

int Buffer::getChannels()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    readSourceInfo();
    return channels;
}

int Buffer::getSamplingRate()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    readSourceInfo();
    return samplingRate;
}

int Buffer::getBitsPerSample()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    readSourceInfo();
    return bitsPerSample;
}

float Buffer::getDuration()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    readSourceInfo();
    return duration;
}

bool Buffer::isLoaded()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return loaded;
}

bool Buffer::isAsyncQueued()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return asyncQueued;
}

bool Buffer::load()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    loadCancelled = false;
    // Without a device the buffer counts as loaded, so callers carry on as if the data were there.
    if (!managerEnabled() || loaded)
    {
        asyncQueued = false;
        loaded = true;
        return true;
    }
    if (asyncQueued)
    {
        // The lock must go first: the background thread needs it to decode, and the wait takes it
        // again itself.
        lock.release();
        _waitForAsyncLoad(0.0f);
        return isLoaded();
    }
    // A streamed buffer is never decoded as a whole. Being ready means that its source is open for
    // loadStreamChunk.
    if (mode == BUFFER_STREAMED)
    {
        if (!source->isOpen())
        {
            source->open();
        }
        readSourceInfo();
        return source->isOpen();
    }
    loaded = true;
    stream.clear(16);
    if (source->open())
    {
        readSourceInfo();
        stream.clear(source->getSize());
        source->load(stream);
        source->close();
        mainAudioManager->_convertStream(source, stream);
    }
    return true;
}

// Returns true only if a load is queued. False covers the harmless case of data already loaded as
// well as a refused streamed sound, so it does not by itself mean an error.
bool Buffer::loadAsync()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    if (!managerEnabled() || loaded)
    {
        loaded = true;
        return false;
    }
    if (mode == BUFFER_STREAMED)
    {
        stratum::Log::warning(logTag, "Streamed sound cannot be loaded asynchronously: " + filename);
        return false;
    }
    loadCancelled = false;
    if (!asyncQueued)
    {
        asyncQueued = BufferAsync::queueLoad(this);
    }
    return asyncQueued;
}

void Buffer::_waitForAsyncLoad(float timeout)
{
    BufferAsync::prioritize(this);
    float remaining = timeout;
    while (remaining > 0.0f || timeout <= 0.0f)
    {
        {
            // The lock covers only the look at the flags; held during the wait, it would keep
            // _decodeAsync from finishing.
            stratum::Mutex::ScopeLock lock(&mutex);
            if (loaded)
            {
                if (loadCancelled)
                {
                    loaded = false;
                }
                asyncQueued = false;
                loadCancelled = false;
                return;
            }
            if (loadCancelled)
            {
                loaded = false;
                asyncQueued = false;
                loadCancelled = false;
                return;
            }
            // Neither loaded nor queued: the source failed to open in _openAsync, and there is
            // nothing left to wait for.
            if (!asyncQueued)
            {
                return;
            }
        }
        BufferAsync::waitForProgress();
        remaining -= 0.0001f;
        // The caller may hold the manager's mutex, which keeps _update from running, so the wait
        // drives the queue itself.
        BufferAsync::update();
    }
}

// First half of a background load. On failure it takes the buffer out of the queued state, which
// ends a wait in _waitForAsyncLoad.
bool Buffer::_openAsync()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    bool opened = false;
    if (asyncQueued && !loadCancelled && source != nullptr)
    {
        opened = source->open();
    }
    if (!opened)
    {
        asyncQueued = false;
        loadCancelled = false;
    }
    return opened;
}

void Buffer::_decodeAsync()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    // The mutex was free between opening and decoding, so freeData may have cancelled the load in
    // the meantime. The source is then closed and nothing is decoded.
    if (!asyncQueued || loadCancelled || loaded)
    {
        source->close();
    }
    else
    {
        readSourceInfo();
        stream.clear(size);
        source->load(stream);
        mainAudioManager->_convertStream(source, stream);
        source->close();
        loaded = true;
    }
    asyncQueued = false;
    loadCancelled = false;
}

// Fills the stream with the next count of data and returns how much it holds. If 600 of 1000 are
// left, a sound that does not loop returns 600, and a looping one goes on from its start for the
// other 400.
int Buffer::loadStreamChunk(bool looping, int count)
{
    idleTime = 0.0f;
    if (!managerEnabled())
    {
        return 0;
    }
    stratum::Mutex::ScopeLock lock(&mutex);
    if (mode != BUFFER_STREAMED || !source->isOpen())
    {
        return 0;
    }
    stream.clear(STREAM_BUFFER_SIZE);
    int decoded = source->loadChunk(stream, count);
    int remaining = count - decoded;
    if (remaining > 0)
    {
        // The next data must follow what was just decoded, 600 in the example, instead of
        // overwriting it.
        stream.seek(decoded, stratum::StreamBase::CURRENT);
        if (!looping)
        {
            if (stream.streamSize() > 0)
            {
                // Zeros behind the end, so a device copying whole chunks copies silence after the last sample.
                stream.fillZeros(remaining);
                stream.truncate(decoded);
            }
        }
        else
        {
            // A loop, because a sound shorter than the gap has to be repeated: one of 150 fills
            // 400 as 150, 150 and 100.
            while (remaining > 0)
            {
                source->rewind();
                int more = source->loadChunk(stream, remaining);
                // A source that yields nothing even from its start would keep this loop going for
                // ever.
                if (more == 0)
                {
                    break;
                }
                remaining -= more;
                stream.seek(more, stratum::StreamBase::CURRENT);
            }
        }
        stream.rewind();
    }
    mainAudioManager->_convertStream(source, stream);
    return static_cast<int>(stream.streamSize());
}

// The caller holds the mutex. Raising loadCancelled makes a background load still under way drop
// its result.
void Buffer::freeData()
{
    stream.clear(16);
    asyncQueued = false;
    loaded = false;
    loadCancelled = true;
}

// A paused player stays listed, which keeps a streamed source open at its position. Dynamic data
// is freed once the last player has left, while a streamed chunk is dropped on each release, since
// it can be read again.
void Buffer::release(Player* player, bool paused)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    if (!paused)
    {
        players.removeAll(player);
    }
    if ((players.size() == 0 && mode == BUFFER_DYNAMIC) || mode == BUFFER_STREAMED)
    {
        freeData();
    }
    if (players.size() == 0 && mode == BUFFER_STREAMED)
    {
        source->close();
    }
}

bool Buffer::tryClearMemory()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    // Only managed buffers give up their data this way, and only with no player listed. The next
    // load decodes the file again.
    if (mode != BUFFER_MANAGED || players.size() > 0 || !loaded)
    {
        return false;
    }
    stratum::Log::debug(logTag, "Clearing memory for: " + filename);
    freeData();
    source->close();
    return true;
}
} // namespace vox
