// vox::DirectSound_AudioManager: opens the default sound device; stays disabled when it cannot.
#include "audio/DirectSound_AudioManager.h"

#include "audio/DirectSound_Player.h"
#include "audio/vox.h"
#include "base/hlog.h"
#include "host/sound/Device.h"
#include "host/sound/Output.h"

#include <string>

namespace vox
{
namespace
{
constexpr unsigned int fallbackMaxSampleRate = 100000;
}

DirectSound_AudioManager::DirectSound_AudioManager(void* backendHandle, float updateTime,
                                                   const stratum::String& deviceName)
    : AudioManager(backendHandle, updateTime, deviceName)
{
    name = "DirectSound";
    stratum::Log::writePlain(logTag, "Initializing DirectSound.");
    std::string whyNot;
    device = host::sound::Device::create(&whyNot);
    if (!device)
    {
        // A machine without a sound card is no fault of the game, which goes on without sound: the line says so
        // where the output is otherwise named.
        stratum::Log::writePlain(logTag, "Sound output: none, the game plays silent: " +
                                             stratum::String(whyNot.empty() ? "no sound device" : whyNot.c_str()));
        return;
    }
    if (!device->setCooperativeLevel(backendHandle))
    {
        device.reset();
        stratum::Log::error(logTag, "Could not set cooperative level!");
        return;
    }
    capabilities = std::make_unique<host::sound::Caps>();
    if (!device->getCaps(*capabilities))
    {
        capabilities->maxSecondarySampleRate = fallbackMaxSampleRate;
        stratum::Log::error(logTag, "Failed fetching DirectSound device caps");
    }
    else
    {
        stratum::Log::writeFormatted(logTag, "DirectSound device caps: { maxSampleRate = %u }",
                                     capabilities->maxSecondarySampleRate);
    }
    // The lines above keep the names scripts and tools know; this one says what really plays the sound.
    stratum::Log::writePlain(logTag, stratum::format("Sound output: software mixer at %d Hz, stereo 16-bit, through %s",
                                                     device->output().sampleRate(),
                                                     device->output().describe().c_str()));
    // A device lost while the game runs (a sound server restarting as a headset is plugged in) is reopened; the log
    // tells the loss, and the return, once.
    device->watchOutput(
        [](bool lost, const std::string& line)
        {
            if (lost)
            {
                stratum::Log::warning(logTag, line.c_str());
            }
            else
            {
                stratum::Log::writePlain(logTag, line.c_str());
            }
        });
    enabled = true;
}

DirectSound_AudioManager::~DirectSound_AudioManager()
{
    stratum::Log::writePlain(logTag, "Destroying DirectSound.");
    if (device)
    {
        const std::string left = device->close(host::sound::Device::kCloseSeconds);
        if (!left.empty())
        {
            stratum::Log::warning(logTag, left.c_str());
        }
    }
    device.reset();
}

Player* DirectSound_AudioManager::_createSystemPlayer(Sound* sound)
{
    return new DirectSound_Player(sound);
}

unsigned int DirectSound_AudioManager::getMaxSampleRate() const
{
    return capabilities ? capabilities->maxSecondarySampleRate : fallbackMaxSampleRate;
}
} // namespace vox
