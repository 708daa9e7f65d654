// vox::NoAudio_Player: a player of the silent back-end that only remembers whether it was started.
#pragma once

#include "audio/Player.h"

namespace vox
{
class NoAudio_Player : public Player
{
public:
    explicit NoAudio_Player(Sound* sound);

    bool _systemIsPlaying() override;
    void _systemPlay() override;
    int _systemStop() override;

protected:
    bool playing = false;
};
} // namespace vox
