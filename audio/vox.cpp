// vox: creating and destroying the one audio manager.
#include "audio/vox.h"

#include "audio/AudioManager.h"
#include "audio/DirectSound_AudioManager.h"
#include "audio/NoAudio_AudioManager.h"
#include "base/hlog.h"

namespace vox
{
stratum::String logTag = "vox";
AudioManager* mainAudioManager = nullptr;

// Each way out leaves mainAudioManager set. It is overwritten without a look at its old value, so
// destroy must run before a second init.
void init(int systemType, void* backendHandle, float updateTime, const stratum::String& deviceName)
{
    stratum::Log::writePlain(logTag, "Initializing VOX.");
    AudioManager* manager = nullptr;
    if (systemType == AS_DIRECTSOUND || systemType == AS_DEFAULT)
    {
        manager = new DirectSound_AudioManager(backendHandle, updateTime, deviceName);
    }
    else if (systemType == AS_DISABLED)
    {
        // The disabled manager is put in place without a call to its init.
        mainAudioManager = new NoAudio_AudioManager(backendHandle, updateTime, deviceName);
        stratum::Log::writePlain(logTag, "Audio is disabled.");
        return;
    }
    // Published before manager->init() runs, so code reached from there can already use
    // mainAudioManager.
    mainAudioManager = manager;
    // Null means systemType matched none of the three values, 7 for example; plain new throws
    // rather than returning null.
    if (manager == nullptr)
    {
        stratum::Log::warning(logTag, "Could not create given audio system!");
        mainAudioManager = new NoAudio_AudioManager(backendHandle, updateTime, deviceName);
        stratum::Log::warning(logTag, "Audio is disabled.");
        return;
    }
    stratum::Log::writePlain(logTag, "Audio system created: " + manager->getName());
    manager->init();
}

void destroy()
{
    if (mainAudioManager != nullptr)
    {
        stratum::Log::writePlain(logTag, "Destroying VOX.");
        mainAudioManager->clear();
        delete mainAudioManager;
        // Makes a second destroy do nothing.
        mainAudioManager = nullptr;
    }
}
} // namespace vox
