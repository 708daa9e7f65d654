// vox::AudioManager: the hub of the audio library; every public operation runs under the manager's mutex.
#include "audio/AudioManager.h"

#include "audio/Buffer.h"
#include "audio/BufferAsync.h"
#include "audio/Category.h"
#include "audio/FLAC_Source.h"
#include "audio/OGG_Source.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "audio/Source.h"
#include "audio/WAV_Source.h"
#include "audio/vox.h"
#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "base/hresource.h"
#include "base/hthread.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vox
{
namespace
{
// Keeps named sounds grouped in categories, makes players for them and moves playback forward from
// a background thread. A typical public method locks the mutex and hands over to a twin with a
// leading underscore, which expects the lock to be held already. Players started through play
// belong to the manager and are deleted by _update once they have ended, while players from
// createPlayer live until their caller or the removal of their sound ends them. Sounds point to
// categories and players point to sounds, so teardown in clear runs in the opposite order:
// players, sounds, categories.
const char* const sourceName = "AudioManager";
} // namespace

// _createSound and the Buffer constructor both decide by this test. The same three endings are
// added to extensions in the AudioManager constructor, so a new format has to be added in both
// places and in _createSource.
bool hasAudioExtension(const stratum::String& filename)
{
    return filename.endsWith(".flac") || filename.endsWith(".ogg") || filename.endsWith(".wav");
}

AudioManager::AudioManager(void* backendHandle, float updateTime, const stratum::String& deviceName)
    : backendHandle(backendHandle), deviceName(deviceName), updateTime(updateTime)
{
    extensions.add(".flac");
    extensions.add(".ogg");
    extensions.add(".wav");
    // The thread object is only created here. It starts in init, because _threadUpdate reaches the
    // manager through the global mainAudioManager, which has to be set by then.
    updateThread = new stratum::Thread(&AudioManager::_threadUpdate, "VOX update");
}

AudioManager::~AudioManager()
{
    // After clear the pointer is null and this does nothing.
    delete updateThread;
}

void AudioManager::init()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    // enabled starts out false and this class never raises it, so the thread runs only if a
    // derived class has set it before this point.
    if (enabled && updateThread != nullptr)
    {
        _startUpdateThread();
    }
}

void AudioManager::_startUpdateThread()
{
    stratum::Log::writePlain(logTag, "Starting audio update thread.");
    // Set before the start, since the loop in _threadUpdate ends at once when it finds the flag
    // down.
    threadRunning = true;
    updateThread->start();
}

void AudioManager::_threadUpdate(stratum::Thread*)
{
    // The thread function is static and ignores its argument, so mainAudioManager must stay valid
    // until clear has joined the thread.
    AudioManager* manager = mainAudioManager;
    stratum::Mutex::ScopeLock lock(&manager->mutex);
    // The condition is read with the mutex held, so clear can change threadRunning under the same
    // mutex without a race.
    while (manager->updateThread != nullptr && manager->threadRunning)
    {
        manager->_update(manager->updateTime);
        // Other threads get their turn at the manager while this one sleeps; holding the mutex
        // here would block them for nearly the whole time.
        lock.release();
        // updateTime is in seconds: 0.01 gives a sleep of 10 ms. The cast drops fractions, so a
        // value below 0.001 gives no sleep at all. The time spent in _update comes on top of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(manager->updateTime * 1000.0f)));
        lock.acquire(&manager->mutex);
    }
}

stratum::String AudioManager::findAudioFile(const stratum::String& filename)
{
    if (stratum::File::exists(stratum::Resource::makeFullPath(filename)))
    {
        return filename;
    }
    for (const stratum::String& extension : extensions)
    {
        if (stratum::File::exists(stratum::Resource::makeFullPath(filename + extension)))
        {
            return filename + extension;
        }
    }
    stratum::String base = stratum::Path::withoutExtension(filename);
    // Without an extension to strip, the second round would only repeat the first.
    if (base != filename)
    {
        for (const stratum::String& extension : extensions)
        {
            if (stratum::File::exists(stratum::Resource::makeFullPath(base + extension)))
            {
                return base + extension;
            }
        }
    }
    return "";
}

void AudioManager::update(float timeDelta)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    // While a thread object exists, calls from outside are ignored, so time is not counted twice.
    if (updateThread == nullptr)
    {
        _update(timeDelta);
    }
}

// One step of playback, with the mutex held: asynchronous loads first, then players, then cleanup
// of ended players and idle buffers. Nothing advances while the manager is disabled or suspended,
// so idle times stand still too.
void AudioManager::_update(float timeDelta)
{
    if (!enabled || suspended)
    {
        return;
    }
    BufferAsync::update();
    for (int i = 0; i < players.size(); ++i)
    {
        players[i]->_update(timeDelta);
    }
    // The loop works on a copy because destroying a player takes it out of managedPlayers.
    harray<Player*> managed = managedPlayers;
    for (Player* player : managed)
    {
        // A negative fade speed marks a fade-out still under way; such a player is kept even if it
        // reports that it is not playing.
        if (!player->_systemIsPlaying() && player->getFadeSpeed() >= 0.0f)
        {
            managedPlayers.remove(player);
            _destroyPlayer(player);
        }
    }
    for (Buffer* buffer : buffers)
    {
        buffer->addIdleTime(timeDelta);
        // With the default idleTime of 60 and steps of 0.01, a buffer qualifies after about 6000
        // updates without a reset. tryClearMemory still has the last word and refuses buffers that
        // are in use or of another mode.
        if (buffer->getIdleTime() >= idleTime)
        {
            buffer->tryClearMemory();
        }
    }
}

void AudioManager::setGlobalGain(float value)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    globalGain = value;
    // Players have to be told, because a new global gain reaches the ones already playing only
    // through this call.
    for (Player* player : players)
    {
        player->_systemUpdateGain();
    }
}

float AudioManager::getGlobalGain()
{
    return globalGain;
}

harray<Player*> AudioManager::getPlayers()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return _getPlayersWithoutManaged();
}

// Managed players are left out because _update deletes them on its own, and a caller holding such
// a pointer could not know when it goes stale.
harray<Player*> AudioManager::_getPlayersWithoutManaged()
{
    harray<Player*> result;
    for (Player* player : players)
    {
        if (!managedPlayers.contains(player))
        {
            result.add(player);
        }
    }
    return result;
}

stratum::Map<stratum::String, Sound*> AudioManager::getSounds()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    // The caller gets a copy of the map, which it can walk without the mutex. The sounds
    // themselves are still owned by the manager.
    return sounds;
}

Category* AudioManager::createCategory(const stratum::String& categoryName, int bufferMode, int sourceMode)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return _createCategory(categoryName, bufferMode, sourceMode);
}

// An existing category is returned as it is and the two modes passed in are ignored. To give a
// folder's category other modes than the defaults of _createSoundsFromCategoryPath, create it
// before the sounds are loaded.
Category* AudioManager::_createCategory(const stratum::String& categoryName, int bufferMode, int sourceMode)
{
    auto found = categories.find(categoryName);
    if (found != categories.end())
    {
        return found->second;
    }
    Category* category = new Category(categoryName, bufferMode, sourceMode);
    categories[categoryName] = category;
    return category;
}

Category* AudioManager::getCategory(const stratum::String& categoryName)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return _getCategory(categoryName);
}

Category* AudioManager::_getCategory(const stratum::String& categoryName)
{
    auto found = categories.find(categoryName);
    if (found == categories.end())
    {
        throw stratum::_Exception("Audio Manager: Category '" + categoryName + "' does not exist!", sourceName, 249);
    }
    return found->second;
}

bool AudioManager::hasCategory(const stratum::String& categoryName) const
{
    return categories.hasKey(categoryName);
}

Sound* AudioManager::createSound(const stratum::String& filename, const stratum::String& categoryName,
                                 const stratum::String& prefix)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return _createSound(filename, categoryName, prefix);
}

// Returns null for a file without a known extension and for a name already taken; the sound
// registered first stays. An unknown category throws before anything is allocated.
Sound* AudioManager::_createSound(const stratum::String& filename, const stratum::String& categoryName,
                                  const stratum::String& prefix)
{
    Category* category = _getCategory(categoryName);
    // The sound is built before the checks because its name, which the duplicate test needs, comes
    // from the object itself.
    Sound* sound = new Sound(filename, category, prefix);
    if (!hasAudioExtension(filename) || sounds.hasKey(sound->getName()))
    {
        delete sound;
        return nullptr;
    }
    sounds[sound->getName()] = sound;
    return sound;
}

Sound* AudioManager::getSound(const stratum::String& soundName)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return _getSound(soundName);
}

Sound* AudioManager::_getSound(const stratum::String& soundName)
{
    auto found = sounds.find(soundName);
    if (found == sounds.end())
    {
        throw stratum::_Exception(_missingSoundText(soundName), sourceName, 288);
    }
    return found->second;
}

bool AudioManager::hasSound(const stratum::String& soundName)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return sounds.hasKey(soundName);
}

// Picks the longest registered prefix that the name starts with: with "ui/" and "ui/menu/"
// registered, "ui/menu/open" is explained by the folder of "ui/menu/". Only the error text is
// built here; the callers throw it.
stratum::String AudioManager::_missingSoundText(const stratum::String& soundName) const
{
    const stratum::String text = "Audio Manager: Sound '" + soundName + "' does not exist!";
    stratum::String prefix;
    for (const auto& entry : soundFolders)
    {
        if (soundName.startsWith(entry.first) && entry.first.size() > prefix.size())
        {
            prefix = entry.first;
        }
    }
    if (prefix == "")
    {
        // With no folder to point to, the part up to the last dot is offered as the likely prefix:
        // "music.theme" has its dot at index 5 and yields "music.". A name without a dot, or with
        // its only dot in front, gets the plain message.
        const std::size_t dot = soundName.rfind('.');
        return dot != std::string::npos && dot > 0
                   ? text + " No sounds were loaded with the prefix '" + stratum::String(soundName.substr(0, dot + 1)) +
                         "'."
                   : text;
    }
    const stratum::String folder = soundFolders.at(prefix);
    // Only what follows the prefix is used as the file name: "ui/click" with prefix "ui/" becomes
    // "click".
    const stratum::String name(soundName.substr(prefix.size()));
    return text + " Looked for '" + name + ".ogg' (or .wav, .flac) in the category folders of '" + folder +
           "': a sound is a file '" + folder + "/<category>/" + name + ".ogg', e.g. '" + folder + "/fx/" + name +
           ".ogg'.";
}

void AudioManager::destroySound(Sound* sound)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    _destroySound(sound);
}

// Searches by pointer instead of asking the sound for its name, so a pointer that is not
// registered is ignored without being read. Players of the sound are released whether managed or
// created by a caller, whose pointers are invalid afterwards.
void AudioManager::_destroySound(Sound* sound)
{
    for (auto it = sounds.begin(); it != sounds.end(); ++it)
    {
        if (it->second == sound)
        {
            stratum::Log::writePlain(logTag, "Destroying sound: " + sound->getName());
            // Players must not outlive their sound: they would play freed data.
            harray<Player*> all = players;
            for (Player* player : all)
            {
                if (player->getSound() == sound)
                {
                    _releasePlayer(player);
                }
            }
            sounds.erase(it);
            delete sound;
            return;
        }
    }
}

harray<stratum::String> AudioManager::createSoundsFromPath(const stratum::String& path, const stratum::String& prefix)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return _createSoundsFromPath(path, prefix);
}

// Treats each directory found under path as a category named after it: "sounds/fx" yields the
// category "fx". The result holds only the names newly registered by this call.
harray<stratum::String> AudioManager::_createSoundsFromPath(const stratum::String& path, const stratum::String& prefix)
{
    harray<stratum::String> result;
    // Stored even if no sound turns up, so that the error text can name the folder. A second path
    // with the same prefix replaces the first here, while the sounds already loaded remain.
    soundFolders[prefix] = path;
    for (const stratum::String& folder : stratum::ResourceDirectory::directories(path, true))
    {
        result = result + _createSoundsFromCategoryPath(folder, stratum::Path::fileNameOf(folder), prefix);
    }
    return result;
}

harray<stratum::String> AudioManager::_createSoundsFromCategoryPath(const stratum::String& folder,
                                                                    const stratum::String& categoryName,
                                                                    const stratum::String& prefix)
{
    harray<stratum::String> result;
    _createCategory(categoryName, BUFFER_FULL, SOURCE_DISK);
    for (const stratum::String& file : stratum::ResourceDirectory::files(folder, true))
    {
        Sound* sound = _createSound(file, categoryName, prefix);
        // Null means the file was skipped, as a duplicate or as something other than audio, and
        // loading goes on with the next one.
        if (sound != nullptr)
        {
            result.add(sound->getName());
        }
    }
    return result;
}

void AudioManager::destroySoundsWithPrefix(const stratum::String& prefix)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    _destroySoundsWithPrefix(prefix);
}

// Stricter than _destroySound: a sound still used by a player that a caller created is kept and
// reported. The exception comes after the loop, so when it is thrown the other matching sounds are
// already gone.
void AudioManager::_destroySoundsWithPrefix(const stratum::String& prefix)
{
    stratum::Log::writePlain(logTag, "Destroying sounds with prefix: " + prefix);
    soundFolders.erase(prefix);
    // Collected first, because erasing from the map while walking it would invalidate the
    // iterator.
    harray<Sound*> matching;
    for (const auto& entry : sounds)
    {
        if (entry.first.startsWith(prefix))
        {
            matching.add(entry.second);
        }
    }
    harray<stratum::String> refused;
    for (Sound* sound : matching)
    {
        // Managed players go first, so that whatever still uses the sound in the check below must
        // have been created by a caller.
        harray<Player*> managed = managedPlayers;
        for (Player* player : managed)
        {
            if (player->getSound() == sound)
            {
                _releasePlayer(player);
            }
        }
        bool used = false;
        for (Player* player : players)
        {
            used = used || player->getSound() == sound;
        }
        if (used)
        {
            refused.add(sound->getName());
            continue;
        }
        sounds.erase(sound->getName());
        delete sound;
    }
    if (refused.size() > 0)
    {
        throw stratum::_Exception("Audio Manager: Following sounds cannot be destroyed (there are one or more manually "
                                  "created players that haven't been destroyed): " +
                                      refused.joined(", "),
                                  sourceName, 363);
    }
}

Player* AudioManager::createPlayer(const stratum::String& soundName)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return _createPlayer(soundName);
}

// The new player is listed in players only. Ending it is up to the caller, unless play goes on to
// add it to managedPlayers.
Player* AudioManager::_createPlayer(const stratum::String& soundName)
{
    auto found = sounds.find(soundName);
    if (found == sounds.end())
    {
        throw stratum::_Exception(_missingSoundText(soundName), sourceName, 422);
    }
    Player* player = _createSystemPlayer(found->second);
    players.add(player);
    return player;
}

void AudioManager::destroyPlayer(Player* player)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    _destroyPlayer(player);
}

void AudioManager::_destroyPlayer(Player* player)
{
    // A player already released with its sound is unknown here; it is not touched again.
    if (players.contains(player))
    {
        _releasePlayer(player);
    }
}

// The player has to leave all three lists before it is deleted, since _update, _resumeAudio and
// the name searches would otherwise follow a dead pointer.
void AudioManager::_releasePlayer(Player* player)
{
    player->_stop(0.0f);
    managedPlayers.removeAll(player);
    suspendedPlayers.removeAll(player);
    players.removeAll(player);
    delete player;
}

void AudioManager::play(const stratum::String& soundName, float fadeTime, float gain)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    // A sound requested during suspension is dropped, not queued for later.
    if (suspended)
    {
        return;
    }
    // Created before the check on enabled, so an unknown sound name throws even when there is no
    // device.
    Player* player = _createPlayer(soundName);
    if (!enabled)
    {
        // Nothing plays or updates without a device, so the player would never be seen to end.
        _releasePlayer(player);
        return;
    }
    managedPlayers.add(player);
    player->_setGain(gain);
    player->_play(fadeTime, false);
}

void AudioManager::stop(const stratum::String& soundName, float fadeTime)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    _stop(soundName, fadeTime);
}

void AudioManager::_stop(const stratum::String& soundName, float fadeTime)
{
    // A fading player must live on until its fade is over. Managed ones are collected by _update
    // after that.
    if (fadeTime != 0.0f)
    {
        for (Player* player : players)
        {
            if (player->getSound()->getName() == soundName)
            {
                player->_stop(fadeTime);
            }
        }
        return;
    }
    harray<Player*> managed = managedPlayers;
    for (Player* player : managed)
    {
        if (player->getSound()->getName() == soundName)
        {
            managedPlayers.remove(player);
            _destroyPlayer(player);
        }
    }
}

bool AudioManager::isAnyPlaying(const stratum::String& soundName)
{
    stratum::Mutex::ScopeLock lock(&mutex);
    return _isAnyPlaying(soundName);
}

// Considers only players started through play; those from createPlayer are for their owners to
// ask.
bool AudioManager::_isAnyPlaying(const stratum::String& soundName)
{
    for (Player* player : managedPlayers)
    {
        if (player->getSound()->getName() == soundName && player->_systemIsPlaying())
        {
            return true;
        }
    }
    return false;
}

void AudioManager::suspendAudio()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    _suspendAudio();
}

// Players are silenced before the system is suspended, and those paused here are remembered for
// _resumeAudio. A player that was already paused is not noted, so it stays paused after the
// resume. A second call does nothing.
void AudioManager::_suspendAudio()
{
    if (suspended)
    {
        return;
    }
    stratum::Log::writePlain(logTag, "Suspending VOX.");
    for (Player* player : players)
    {
        // A fade-out was meant to end the sound: finish it now rather than bring it back at resume.
        if (player->getFadeSpeed() < 0.0f)
        {
            if (player->_isPaused())
            {
                player->_pause(0.0f);
            }
            else
            {
                player->_stop(0.0f);
            }
        }
        else if (player->_systemIsPlaying())
        {
            player->_pause(0.0f);
            suspendedPlayers.add(player);
        }
    }
    _suspendSystem();
    suspended = true;
}

void AudioManager::resumeAudio()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    _resumeAudio();
}

void AudioManager::_resumeAudio()
{
    if (!suspended)
    {
        return;
    }
    stratum::Log::writePlain(logTag, "Resuming VOX.");
    // Cleared before players start again, so that they do so in a manager that no longer counts as
    // suspended.
    suspended = false;
    _resumeSystem();
    // The list is copied and emptied first, so during the loop no player is still marked as
    // suspended by _isSuspendedPlayer.
    harray<Player*> resumed = suspendedPlayers;
    suspendedPlayers.clear();
    for (Player* player : resumed)
    {
        player->_play(0.0f, player->isLooping());
    }
}

void AudioManager::_addSuspendedPlayer(Player* player)
{
    suspendedPlayers.add(player);
}

bool AudioManager::_isSuspendedPlayer(Player* player) const
{
    return suspendedPlayers.contains(player);
}

void AudioManager::_removeSuspendedPlayer(Player* player)
{
    // A player taken out here is not started again by the next resume.
    suspendedPlayers.removeAll(player);
}

void AudioManager::clearMemory()
{
    stratum::Mutex::ScopeLock lock(&mutex);
    _clearMemory();
}

void AudioManager::_clearMemory()
{
    int freed = 0;
    for (Buffer* buffer : buffers)
    {
        if (buffer->tryClearMemory())
        {
            ++freed;
        }
    }
    stratum::Log::debugFormatted(logTag, "Found %d buffers for memory clearing.", freed);
}

Buffer* AudioManager::_createBuffer(Sound* sound)
{
    Buffer* buffer = new Buffer(sound);
    // Registration is what lets _update age the buffer and _clearMemory find it, so buffers have
    // to be made here and not with a plain new.
    buffers.add(buffer);
    return buffer;
}

void AudioManager::_destroyBuffer(Buffer* buffer)
{
    // Removed from the list first, so _update cannot meet a deleted buffer.
    buffers.removeAll(buffer);
    delete buffer;
}

Source* AudioManager::_createSource(const stratum::String& filename, int sourceMode, int bufferMode, int format)
{
    switch (format)
    {
    case FORMAT_FLAC:
        return new FLAC_Source(filename, sourceMode, bufferMode);
    case FORMAT_OGG:
        return new OGG_Source(filename, sourceMode, bufferMode);
    case FORMAT_WAV:
        return new WAV_Source(filename, sourceMode, bufferMode);
    default:
        // An unrecognised format still gets a source object, of the base class, so Buffer always
        // has one to call.
        return new Source(filename, sourceMode, bufferMode);
    }
}

// Hook for a derived class to adapt decoded data in place. Buffer calls it with its own mutex
// held, and from _decodeAsync possibly on a background thread, so an override cannot count on the
// manager's mutex.
void AudioManager::_convertStream(Source*, stratum::Stream&) {}

void AudioManager::_suspendSystem() {}

void AudioManager::_resumeSystem() {}

void AudioManager::clear()
{
    {
        stratum::Mutex::ScopeLock lock(&mutex);
        if (threadRunning)
        {
            stratum::Log::writePlain(logTag, "Stopping audio update thread.");
            threadRunning = false;
            // The thread needs the mutex to see the lowered flag, so joining it with the mutex
            // held would never return.
            lock.release();
            updateThread->join();
            lock.acquire(&mutex);
        }
        delete updateThread;
        // From here on update would do the work itself, as no thread is left.
        updateThread = nullptr;
        _update(0.0f);
        // Players are stopped and deleted while their sounds still exist, because stopping one may
        // need its sound.
        harray<Player*> all = players;
        for (Player* player : all)
        {
            player->_stop(0.0f);
            delete player;
        }
        players.clear();
        managedPlayers.clear();
        suspendedPlayers.clear();
        for (auto& entry : sounds)
        {
            delete entry.second;
        }
        sounds.clear();
        soundFolders.clear();
        for (auto& entry : categories)
        {
            delete entry.second;
        }
        categories.clear();
    }
    // Nothing is queued any more; wait for the background threads so none outlives the manager.
    BufferAsync::shutdown();
}
} // namespace vox
