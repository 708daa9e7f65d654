// vox::Player: playing logic and fades; the device side is left to the back-end's _system operations.
#include "audio/Player.h"

#include "audio/AudioManager.h"
#include "audio/Buffer.h"
#include "audio/Sound.h"
#include "audio/vox.h"
#include "base/hlog.h"

#include <algorithm>

namespace vox
{
namespace
{
// Tracks gain, pitch, pausing, looping and linear fades for one playing sound and leaves the
// device to virtual _system operations. Public operations that touch the playing state take the
// manager's mutex first, and the buffer's second where both are needed. _play() gives fadeSpeed a
// positive value and _stopSound() a negative one; _update() has to be called regularly to move
// fadeLevel along and to finish the stop or pause at zero.
stratum::Mutex* managerMutex()
{
    return &mainAudioManager->getMutex();
}
} // namespace

Player::Player(Sound* sound) : sound(sound), buffer(sound->getBuffer())
{
    if (sound->isStreamed())
    {
        // Every player of a streamed sound decodes on its own.
        buffer = mainAudioManager->_createBuffer(sound);
        ownBuffer = true;
    }
}

// An own buffer goes with its player. A shared one outlives it, so the player has to leave its
// list, or the buffer would keep a dangling pointer.
Player::~Player()
{
    if (ownBuffer)
    {
        mainAudioManager->_destroyBuffer(buffer);
    }
    else
    {
        stratum::Mutex::ScopeLock lock(&buffer->getMutex());
        buffer->getPlayers().removeAll(this);
    }
}

void Player::play(float fadeTime, bool loop)
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    _play(fadeTime, loop);
}

void Player::stop(float fadeTime)
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    _stop(fadeTime);
}

void Player::pause(float fadeTime)
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    _pause(fadeTime);
}

float Player::getGain()
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    return gain;
}

void Player::setGain(float value)
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    _setGain(value);
}

void Player::_setGain(float value)
{
    gain = std::clamp(value, 0.0f, 1.0f);
    _systemUpdateGain();
}

float Player::getPitch()
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    return pitch;
}

void Player::setPitch(float value)
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    _setPitch(value);
}

void Player::_setPitch(float value)
{
    pitch = std::clamp(value, 0.01f, 100.0f);
    _systemUpdatePitch();
}

bool Player::isPlaying()
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    return _isPlaying();
}

// A player that is fading out counts as stopped already, though the device may still sound.
bool Player::_isPlaying()
{
    return fadeSpeed < 0.0f ? false : _systemIsPlaying();
}

// The flag is set as soon as a pause begins; this answers true only once the fade has ended, while
// _isPaused() gives the bare flag.
bool Player::isPaused()
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    return paused && fadeSpeed == 0.0f;
}

bool Player::_isPaused() const
{
    return paused;
}

bool Player::isFading()
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    return fadeSpeed != 0.0f;
}

bool Player::isFadingIn()
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    return fadeSpeed > 0.0f;
}

bool Player::isFadingOut()
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    return fadeSpeed < 0.0f;
}

stratum::String Player::getName() const
{
    return sound->getName();
}

int Player::getBufferSize()
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    if (_isStreamed())
    {
        stratum::Mutex::ScopeLock bufferLock(&buffer->getMutex());
        return static_cast<int>(buffer->getStream().streamSize());
    }
    return buffer->getSize();
}

unsigned int Player::getSamplePosition()
{
    stratum::Mutex::ScopeLock lock(managerMutex());
    return _getSamplePosition();
}

unsigned int Player::_getSamplePosition()
{
    long long position = _systemGetBufferPosition();
    if (_isStreamed() && _systemMapsStreamPosition())
    {
        const long long ring = static_cast<long long>(STREAM_CHUNK_SIZE) * STREAM_CHUNK_COUNT;
        // Counts from the start of chunk ringChunk, wrapping around the ring of 262144 bytes:
        // device position 40000 with ringChunk 3 gives 40000 - 98304 = -58304, which wraps to
        // 203840. The total kept in streamBytes is then added.
        long long inRing = (position - static_cast<long long>(ringChunk) * STREAM_CHUNK_SIZE) % ring;
        if (inRing < 0)
        {
            inRing += ring;
        }
        position = inRing + streamBytes;
    }
    position = std::min<long long>(position, sound->getBuffer()->getSize());
    // A frame is one sample for every channel: 16-bit stereo takes 4 bytes, so byte 1000 is frame
    // 250.
    const double frameBytes = buffer->getChannels() * buffer->getBitsPerSample() * 0.125;
    return frameBytes > 0.0 ? static_cast<unsigned int>(static_cast<double>(position) / frameBytes) : 0u;
}

float Player::getTimePosition()
{
    const int rate = buffer->getSamplingRate();
    stratum::Mutex::ScopeLock lock(managerMutex());
    return rate > 0 ? static_cast<float>(_getSamplePosition()) / static_cast<float>(rate) : 0.0f;
}

float Player::getHeardTimePosition()
{
    const int rate = buffer->getSamplingRate();
    stratum::Mutex::ScopeLock lock(managerMutex());
    if (rate <= 0)
    {
        return 0.0f;
    }
    // The output may hold more than the position covers: 0.05 s less 0.2 s held gives 0, not a
    // negative time.
    return std::max(0.0f, static_cast<float>(_getSamplePosition()) / static_cast<float>(rate) - _systemHeldSeconds());
}

void Player::_play(float fadeTime, bool loop)
{
    AudioManager* manager = mainAudioManager;
    if (!manager->isEnabled())
    {
        return;
    }
    if (manager->isSuspended())
    {
        // While suspended nothing starts: the player is only put on the manager's list, and not
        // twice.
        if (!manager->_isSuspendedPlayer(this))
        {
            manager->_addSuspendedPlayer(this);
            if (!paused)
            {
                looping = loop;
            }
        }
        return;
    }
    if (!_systemPreparePlay())
    {
        return;
    }
    // A paused player resumes with the looping it already had; the argument is ignored.
    if (!paused)
    {
        looping = loop;
    }
    // A player still sounding, even one fading out, is not loaded or started again: only its fade
    // changes, from the present level.
    const bool running = fadeSpeed != 0.0f || _systemIsPlaying();
    if (!running)
    {
        buffer->load();
        _systemPrepareBuffer();
        if (paused)
        {
            _systemSetOffset(offset);
        }
        stratum::Mutex::ScopeLock lock(&buffer->getMutex());
        // Removed first, so that a player still listed is not entered twice.
        buffer->getPlayers().removeAll(this);
        buffer->getPlayers().add(this);
    }
    if (fadeTime > 0.0f)
    {
        // 2 seconds give 0.5 per second; from a level of 0.4 the full level is then reached in 1.2
        // seconds.
        fadeSpeed = 1.0f / fadeTime;
    }
    else
    {
        fadeLevel = 1.0f;
        fadeSpeed = 0.0f;
    }
    // Set before the start, so that the sound begins with the right gain and pitch.
    _systemUpdateGain();
    _systemUpdatePitch();
    if (!running)
    {
        _systemPlay();
    }
    paused = false;
}

void Player::_stopSound(float fadeTime)
{
    if (fadeTime > 0.0f)
    {
        fadeSpeed = -1.0f / fadeTime;
        return;
    }
    // Read before _systemStop(), so that a pause keeps the place to resume from.
    offset = _systemGetOffset();
    streamBytes += _systemStop();
    buffer->release(this, paused);
    fadeLevel = 0.0f;
    fadeSpeed = 0.0f;
}

void Player::_stop(float fadeTime)
{
    // Otherwise a play asked for during the suspension would stay on the list despite the stop.
    if (mainAudioManager->isSuspended())
    {
        mainAudioManager->_removeSuspendedPlayer(this);
    }
    paused = false;
    _stopSound(fadeTime);
    // A stop forgets the place that _stopSound() keeps for a pause, so the next play does not
    // resume from it.
    offset = 0.0f;
    streamBytes = 0;
}

void Player::_pause(float fadeTime)
{
    if (!_systemIsPlaying() && !paused)
    {
        stratum::Log::warning(logTag, "Player cannot be paused, it's not playing: " + sound->getName());
        return;
    }
    paused = true;
    _stopSound(fadeTime);
}

void Player::_update(float timeDelta)
{
    if (_systemIsPlaying())
    {
        buffer->setIdleTime(0.0f);
        if (_isStreamed())
        {
            streamBytes += _systemUpdateStream();
        }
        else
        {
            _systemUpdateNormal();
        }
    }
    else if (paused)
    {
        buffer->setIdleTime(0.0f);
    }
    if (fadeSpeed == 0.0f)
    {
        return;
    }
    fadeLevel += fadeSpeed * timeDelta;
    if (fadeSpeed > 0.0f && fadeLevel >= 1.0f)
    {
        fadeLevel = 1.0f;
        fadeSpeed = 0.0f;
        _systemUpdateGain();
    }
    else if (fadeSpeed < 0.0f && fadeLevel <= 0.0f)
    {
        fadeLevel = 0.0f;
        fadeSpeed = 0.0f;
        // The fade is over: called again without a fade time, the same operation now really stops
        // the device. The paused flag, set when the fade began, tells which one it was.
        if (paused)
        {
            _pause(0.0f);
        }
        else
        {
            _stop(0.0f);
        }
    }
    else
    {
        _systemUpdateGain();
    }
}

bool Player::_isStreamed() const
{
    return sound->isStreamed();
}

bool Player::_systemIsPlaying()
{
    return false;
}

unsigned int Player::_systemGetBufferPosition()
{
    return 0;
}

float Player::_systemHeldSeconds()
{
    return 0.0f;
}

// True makes _getSamplePosition() map a streamed device position through the ring; a back-end that
// answers false has its position taken as it is.
bool Player::_systemMapsStreamPosition()
{
    return true;
}

float Player::_systemGetOffset()
{
    return 0.0f;
}

void Player::_systemSetOffset(float) {}

bool Player::_systemPreparePlay()
{
    return true;
}

void Player::_systemPrepareBuffer() {}

void Player::_systemUpdateGain() {}

void Player::_systemUpdatePitch() {}

void Player::_systemPlay() {}

int Player::_systemStop()
{
    return 0;
}

void Player::_systemUpdateNormal() {}

// _update() adds the returned number to streamBytes, as _stopSound() does with that of
// _systemStop().
int Player::_systemUpdateStream()
{
    return 0;
}
} // namespace vox
