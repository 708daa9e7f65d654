/*
 * Keeps the time a clip's frames are shown by, taken from elapsed time or from the soundtrack's
 * position. Each update() first moves the clock by the scaled step; with sound on, it then starts,
 * resumes or pauses the player to match. Outside lockstep, while the player plays, the time is
 * replaced by one derived from the heard position. wrap() must report the clip's passes, because
 * the player's position is not rewound with them.
 */
#include "video/ui/VideoTimer.h"

#include "audio/AudioManager.h"
#include "audio/Player.h"
#include "audio/vox.h"
#include "host/sys/Clock.h"
#include "video/ui/VideoObject.h"
#include "video/ui/lumenvideo.h"

#include <algorithm>
#include <cmath>

namespace lumenvideo
{

namespace
{

// Whether sound is off, asked of the audio manager once per process.
bool isAudioDisabled()
{
    // Below zero means not asked yet; once found, the answer stays even if the sound manager
    // changes later.
    static int known = -1;
    if (known < 0)
    {
        known = vox::mainAudioManager == nullptr || vox::mainAudioManager->getName() == "Disabled" ||
                        !vox::mainAudioManager->isEnabled()
                    ? 1
                    : 0;
    }
    return known == 1;
}

} // namespace

// The constructing thread becomes the one allowed to ask the owner, so the timer must be made on
// the main thread.
VideoTimer::VideoTimer(VideoObject* owner) : owner(owner), ownerThread(std::this_thread::get_id()) {}

VideoTimer::~VideoTimer() = default;

bool VideoTimer::isPaused()
{
    if (owner != nullptr && std::this_thread::get_id() == ownerThread)
    {
        hiddenForPlayback.store(owner->isHiddenForPlayback());
    }
    return paused.load() || hiddenForPlayback.load();
}

AudioVideoTimer::AudioVideoTimer(VideoObject* owner, vox::Player* player, float syncOffset)
    : AudioVideoTimer(owner, player, syncOffset, isAudioDisabled())
{
}

AudioVideoTimer::AudioVideoTimer(VideoObject* owner, vox::Player* player, float syncOffset, bool audioDisabled)
    : VideoTimer(owner), player(player), syncOffset(syncOffset), audioDisabled(audioDisabled)
{
}

AudioVideoTimer::~AudioVideoTimer() = default;

void AudioVideoTimer::update(float timeDelta)
{
    if (!isPaused())
    {
        time.store(time.load() + speed.load() * timeDelta);
    }
    if (audioDisabled)
    {
        if (!isLockstep())
        {
            staticTime += timeDelta;
            time.store(staticTime - syncOffset);
        }
        return;
    }
    const bool clockPaused = isPaused();
    const PlayerState before = readPlayer();
    // A paused player that is still fading does not count as paused, so it is not resumed.
    const bool playerPaused = before.paused && !before.fading;
    const std::uint32_t tick = host::sys::tickCount();
    if (prevTickCount == 0)
    {
        prevTickCount = tick;
    }
    // Unsigned subtraction survives the counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms, or
    // 0.032 s.
    float delta = static_cast<float>(tick - prevTickCount) / 1000.0f;
    if (clockPaused)
    {
        delta = 0.0f;
        // A sound that has ended (one shorter than a looping clip) has nothing to pause; the player would warn.
        if (before.playing && !before.paused && startedPlaying && !before.fadingOut)
        {
            pausePlayer();
        }
    }
    else if (!startedPlaying)
    {
        startedPlaying = true;
        startPlayer();
    }
    else if (playerPaused)
    {
        resumePlayer();
    }
    else
    {
        // After a two-second stall only 0.1 s is counted.
        delta = std::min(delta, MAX_STEP);
    }
    prevTickCount = tick;
    // The picture keeps the frames' time taken above; the sound plays along as the device lets it.
    if (isLockstep())
    {
        return;
    }

    // Read again, since the steps above may have started, resumed or paused the player.
    if (!readPlayer().playing)
    {
        // The base step above already moved the clock: adding the measured delta as well would run the picture
        // at double speed once the sound has ended.
        return;
    }
    const float position = playerPosition();
    // The position can stay the same over several updates; the measured delta then carries the
    // time on.
    if (position == prevAudioPosition)
    {
        syncTime += delta;
    }
    else if (position - prevAudioPosition > MAX_STEP)
    {
        // After a jump the gap is closed gradually. The first reading lands here too, as
        // prevAudioPosition starts at -1.
        syncDiff = position - syncTime;
        syncDiffFactor = std::fabs(syncDiff);
        prevAudioPosition = position;
    }
    else
    {
        prevAudioPosition = position;
        syncTime = position;
    }
    if (syncDiff != 0.0f)
    {
        // The gap closes at a steady rate in about one second: 0.5 s with a delta of 0.02 moves
        // 0.01 per update. The last step takes just the remainder, so it does not overshoot.
        const float step = syncDiffFactor * delta;
        if (syncDiff > 0.0f)
        {
            if (syncDiff - step < 0.0f)
            {
                syncTime += syncDiff;
                syncDiff = 0.0f;
            }
            else
            {
                syncTime += step;
                syncDiff -= step;
            }
        }
        else if (syncDiff + step > 0.0f)
        {
            syncTime += syncDiff;
            syncDiff = 0.0f;
        }
        else
        {
            syncDiff += step;
            syncTime -= step;
        }
    }
    // With syncTime 12.5, an offset of 0.5 and 10 s of finished passes, the clip's time is 2.0.
    time.store(static_cast<float>(static_cast<double>(syncTime) - syncOffset - passedTime));
}

void AudioVideoTimer::wrap(float time, double back)
{
    VideoTimer::wrap(time, back);
    staticTime = static_cast<float>(static_cast<double>(staticTime) - back);
    passedTime += back;
}

AudioVideoTimer::PlayerState AudioVideoTimer::readPlayer()
{
    PlayerState state;
    state.playing = player->isPlaying();
    state.paused = player->isPaused();
    state.fading = player->isFading();
    state.fadingOut = player->isFadingOut();
    return state;
}

float AudioVideoTimer::playerPosition()
{
    return player->getHeardTimePosition();
}

void AudioVideoTimer::startPlayer()
{
    player->play(0.0f, false);
}

void AudioVideoTimer::resumePlayer()
{
    player->play(0.0f, false);
}

void AudioVideoTimer::pausePlayer()
{
    player->pause(0.0f);
}

} // namespace lumenvideo
