// lumenvideo::VideoTimer and AudioVideoTimer: the clocks a video object gives its clip; the first stands still
// while the object is hidden for playback, the second makes the picture follow the soundtrack's player.
#pragma once

#include "video/OgvTimer.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace vox
{
class Player;
}

namespace lumenvideo
{

class VideoObject;

class VideoTimer : public OgvTimer
{
public:
    explicit VideoTimer(VideoObject* owner);
    ~VideoTimer() override;

    // Paused, or the owner hidden for playback. The owner's tree belongs to the main thread: there the answer is
    // computed and kept, a worker reads the kept one.
    bool isPaused() override;

protected:
    VideoObject* owner;
    std::thread::id ownerThread;
    std::atomic<bool> hiddenForPlayback{false};
};

class AudioVideoTimer : public VideoTimer
{
public:
    // The player is not owned. Whether sound is off is decided once per process from the audio manager.
    AudioVideoTimer(VideoObject* owner, vox::Player* player, float syncOffset);
    ~AudioVideoTimer() override;

    void update(float timeDelta) override;
    // The time followed (the sound's, or the running time without sound) goes back with the clip's passes, so a
    // looping clip's picture starts its next pass instead of finding itself past the end at every update.
    void wrap(float time, double back) override;

    // The largest frame step taken from the tick count, and the sound position jump that counts as lost sync.
    static constexpr float MAX_STEP = 0.1f;

    float getSyncTime() const { return syncTime; }
    float getSyncDiff() const { return syncDiff; }

protected:
    // What the clock reads of the player in one update.
    struct PlayerState
    {
        bool playing = false;
        bool paused = false;
        bool fading = false;
        bool fadingOut = false;
    };

    AudioVideoTimer(VideoObject* owner, vox::Player* player, float syncOffset, bool audioDisabled);

    // The player's side, replaceable so the clock can be driven without a sound device. The position is the one
    // being heard, so the picture does not run ahead by what the sound output still holds.
    virtual PlayerState readPlayer();
    virtual float playerPosition();
    virtual void startPlayer();
    virtual void resumePlayer();
    virtual void pausePlayer();

    vox::Player* player;
    float syncOffset;
    std::uint32_t prevTickCount = 0;
    float prevAudioPosition = -1.0f;
    float syncTime = 0.0f;
    float syncDiff = 0.0f;
    float syncDiffFactor = 0.0f;
    float staticTime = 0.0f;
    // The clip's passes taken off the sound's position; the sound plays once, so this stays within its length.
    double passedTime = 0.0;
    bool audioDisabled;
    bool startedPlaying = false;
};

} // namespace lumenvideo
