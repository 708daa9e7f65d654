// vox::NoAudio_AudioManager: the silent back-end; accepts every registration and plays nothing.
#pragma once

#include "audio/AudioManager.h"

namespace vox
{
class NoAudio_AudioManager : public AudioManager
{
public:
    NoAudio_AudioManager(void* backendHandle, float updateTime, const stratum::String& deviceName);
    ~NoAudio_AudioManager() override;

    stratum::String findAudioFile(const stratum::String& filename) override;
    Sound* _createSound(const stratum::String& filename, const stratum::String& categoryName,
                        const stratum::String& prefix) override;
    Player* _createSystemPlayer(Sound* sound) override;
};
} // namespace vox
