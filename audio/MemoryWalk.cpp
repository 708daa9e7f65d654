#include "audio/MemoryWalk.h"

#include "audio/AudioManager.h"
#include "audio/Buffer.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "audio/Source.h"
#include "audio/vox.h"
#include "base/hmutex.h"

namespace vox
{
namespace
{

// The encoded file a memory source keeps; it is filled under the buffer's lock, by a loader thread as well.
long long sourceStreamBytes(Buffer* buffer)
{
    stratum::Mutex::ScopeLock lock(&buffer->getMutex());
    Source* source = buffer->getSource();
    if (source == nullptr || source->getSourceMode() != SOURCE_MEMORY || source->getStream() == nullptr)
    {
        return 0;
    }
    return source->getStream()->size();
}

} // namespace

harray<MemoryEntry> collectMemory()
{
    harray<MemoryEntry> entries;
    AudioManager* manager = mainAudioManager;
    if (manager == nullptr)
    {
        return entries;
    }
    // The public getters take the (non-recursive) lock themselves, hence the unlocked ones here.
    stratum::Mutex::ScopeLock lock(&manager->getMutex());
    for (const auto& [name, sound] : manager->_getSounds())
    {
        Buffer* buffer = sound->getBuffer();
        if (buffer != nullptr && buffer->isLoaded())
        {
            entries.add({name, buffer->getSize() + sourceStreamBytes(buffer), buffer->getIdleTime(), false});
        }
    }
    for (Player* player : manager->_getPlayersWithoutManaged())
    {
        Buffer* soundBuffer = player->getSound()->getBuffer();
        if (!player->_isPlaying() || soundBuffer == nullptr || soundBuffer->getMode() != BUFFER_STREAMED)
        {
            continue;
        }
        // A streamed player decodes into a buffer of its own.
        Buffer* buffer = player->getBuffer();
        long long bytes = 0;
        if (buffer->getMode() == BUFFER_STREAMED)
        {
            stratum::Mutex::ScopeLock bufferLock(&buffer->getMutex());
            bytes = buffer->getStream().streamSize();
        }
        else
        {
            bytes = buffer->getSize();
        }
        entries.add({player->getSound()->getName(), bytes + sourceStreamBytes(buffer), 0.0f, true});
    }
    return entries;
}

} // namespace vox
