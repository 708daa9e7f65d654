// vox::DirectSound_AudioManager: plays through the host sound device, one secondary buffer per player.
#pragma once

#include "audio/AudioManager.h"

#include <memory>

namespace host::sound
{
struct Caps;
class Device;
} // namespace host::sound

namespace vox
{
class DirectSound_AudioManager : public AudioManager
{
public:
    DirectSound_AudioManager(void* backendHandle, float updateTime, const stratum::String& deviceName);
    ~DirectSound_AudioManager() override;

    Player* _createSystemPlayer(Sound* sound) override;

    host::sound::Device* getDevice() const { return device.get(); }
    unsigned int getMaxSampleRate() const;

protected:
    std::unique_ptr<host::sound::Device> device;
    std::unique_ptr<host::sound::Caps> capabilities;
};
} // namespace vox
