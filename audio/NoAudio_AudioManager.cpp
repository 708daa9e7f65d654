// vox::NoAudio_AudioManager: registers everything, plays nothing, starts no thread.
#include "audio/NoAudio_AudioManager.h"

#include "audio/Category.h"
#include "audio/NoAudio_Player.h"
#include "audio/Sound.h"
#include "audio/vox.h"
#include "base/hlog.h"

namespace vox
{
// Keeps the sound registry working while nothing can be heard: sounds are built and filed under
// their names, players only remember being started, and no file search finds anything.
NoAudio_AudioManager::NoAudio_AudioManager(void* backendHandle, float updateTime, const stratum::String& deviceName)
    : AudioManager(backendHandle, updateTime, deviceName)
{
    name = "Disabled";
    stratum::Log::writePlain(logTag, "Initializing NoAudio.");
    enabled = false;
}

NoAudio_AudioManager::~NoAudio_AudioManager()
{
    stratum::Log::writePlain(logTag, "Destroying NoAudio.");
}

stratum::String NoAudio_AudioManager::findAudioFile(const stratum::String&)
{
    return "";
}

Sound* NoAudio_AudioManager::_createSound(const stratum::String& filename, const stratum::String& categoryName,
                                          const stratum::String& prefix)
{
    Category* category = _getCategory(categoryName);
    // The sound is built before the duplicate check because its constructor works out the name. A
    // second file with the same prefix and base name is deleted, which also gives back its buffer,
    // and the caller gets null.
    Sound* sound = new Sound(filename, category, prefix);
    if (sounds.hasKey(sound->getName()))
    {
        delete sound;
        return nullptr;
    }
    sounds[sound->getName()] = sound;
    return sound;
}

Player* NoAudio_AudioManager::_createSystemPlayer(Sound* sound)
{
    return new NoAudio_Player(sound);
}
} // namespace vox
