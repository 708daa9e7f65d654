// vox::NoAudio_Player: remembers only whether it was started.
#include "audio/NoAudio_Player.h"

namespace vox
{
NoAudio_Player::NoAudio_Player(Sound* sound) : Player(sound) {}

bool NoAudio_Player::_systemIsPlaying()
{
    return playing;
}

void NoAudio_Player::_systemPlay()
{
    playing = true;
}

int NoAudio_Player::_systemStop()
{
    playing = false;
    return 0;
}
} // namespace vox
