// vox::Player: one playing instance of a sound, with gain, pitch, looping and linear fades.
#pragma once

#include "base/hstring.h"

namespace vox
{
class Buffer;
class Sound;

class Player
{
public:
    static constexpr int STREAM_CHUNK_SIZE = 0x8000;
    static constexpr int STREAM_CHUNK_COUNT = 8;

    explicit Player(Sound* sound);
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Public operations take the manager's mutex.
    void play(float fadeTime = 0.0f, bool looping = false);
    void stop(float fadeTime = 0.0f);
    void pause(float fadeTime = 0.0f);
    float getGain();
    void setGain(float value);
    float getPitch();
    void setPitch(float value);
    bool isPlaying();
    bool isPaused();
    bool isFading();
    bool isFadingIn();
    bool isFadingOut();
    stratum::String getName() const;
    int getBufferSize();
    unsigned int getSamplePosition();
    float getTimePosition();
    // The position being heard: the time position less what the sound output still holds of it.
    float getHeardTimePosition();

    Sound* getSound() const { return sound; }
    Buffer* getBuffer() const { return buffer; }
    bool isLooping() const { return looping; }
    float getFadeSpeed() const { return fadeSpeed; }
    float getFadeLevel() const { return fadeLevel; }

    // Internal operations: the caller holds the manager's mutex.
    virtual void _update(float timeDelta);
    void _play(float fadeTime = 0.0f, bool looping = false);
    void _stop(float fadeTime = 0.0f);
    void _pause(float fadeTime = 0.0f);
    bool _isPlaying();
    bool _isPaused() const;
    void _setGain(float value);
    void _setPitch(float value);
    unsigned int _getSamplePosition();

    // The sound device's side, overridden by each back-end.
    virtual bool _systemIsPlaying();
    virtual unsigned int _systemGetBufferPosition();
    // Seconds of this sound handed to the output and not heard yet.
    virtual float _systemHeldSeconds();
    virtual bool _systemMapsStreamPosition();
    virtual float _systemGetOffset();
    virtual void _systemSetOffset(float value);
    virtual bool _systemPreparePlay();
    virtual void _systemPrepareBuffer();
    virtual void _systemUpdateGain();
    virtual void _systemUpdatePitch();
    virtual void _systemPlay();
    virtual int _systemStop();
    virtual void _systemUpdateNormal();
    virtual int _systemUpdateStream();

protected:
    void _stopSound(float fadeTime);
    bool _isStreamed() const;

    float gain = 1.0f;
    float pitch = 1.0f;
    bool paused = false;
    bool looping = false;
    float fadeSpeed = 0.0f;
    float fadeLevel = 0.0f;
    float offset = 0.0f;
    Sound* sound;
    Buffer* buffer;
    bool ownBuffer = false;
    int ringChunk = 0;
    int streamBytes = 0;
};
} // namespace vox
