// vox::DirectSound_Player: maps a player onto a host sound buffer; streamed sounds refill a ring of chunks.
#include "audio/DirectSound_Player.h"

#include "audio/Buffer.h"
#include "audio/Category.h"
#include "audio/DirectSound_AudioManager.h"
#include "audio/Sound.h"
#include "audio/Source.h"
#include "audio/vox.h"
#include "base/hlog.h"
#include "base/hstream.h"
#include "host/sound/Buffer.h"
#include "host/sound/Device.h"
#include "host/sound/Output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vox
{
namespace
{
// Plays a sound from one device buffer, which holds either the whole decoded sound or, for
// streamed sounds, a ring of chunks. _systemPreparePlay creates that buffer and must succeed
// before the other methods have an effect; _systemPrepareBuffer fills it, and _systemUpdateStream
// replaces chunks the play cursor has left. ringChunk is where the next write goes, filledChunks
// counts chunks written and not yet played, and dataChunks counts those of them that hold decoded
// sound rather than only silence. _write moves ringChunk and filledChunks, while its callers count
// dataChunks.
constexpr int chunkSize = Player::STREAM_CHUNK_SIZE;
constexpr int chunkCount = Player::STREAM_CHUNK_COUNT;

int wrapChunk(int chunk)
{
    // The remainder of a negative number is negative in C++, so the ring size is added before the
    // second remainder. With 8 chunks, cursor chunk 1 minus ring chunk 6 is -5, which becomes 3
    // chunks played.
    return ((chunk % chunkCount) + chunkCount) % chunkCount;
}

DirectSound_AudioManager* manager()
{
    // Valid only while the main manager is a DirectSound_AudioManager, the class that creates
    // these players.
    return static_cast<DirectSound_AudioManager*>(mainAudioManager);
}
} // namespace

DirectSound_Player::DirectSound_Player(Sound* sound) : Player(sound) {}

DirectSound_Player::~DirectSound_Player()
{
    soundBuffer.reset();
}

int DirectSound_Player::volumeOf(float factor)
{
    // Zero has no logarithm, so silence is answered before the formula. A factor of 0.5 gives 2500
    // times -0.301, cut to -752; a factor of 1 gives 0.
    if (factor <= 0.0f)
    {
        return host::sound::Buffer::minVolume;
    }
    const int volume = static_cast<int>(std::log10(factor) * 0.25f * 10000.0f);
    // Far below the floor a device refuses the value and would keep the louder one.
    return std::max(volume, static_cast<int>(host::sound::Buffer::minVolume));
}

bool DirectSound_Player::_systemPreparePlay()
{
    if (soundBuffer)
    {
        return true;
    }
    host::sound::Device* device = manager()->getDevice();
    if (device == nullptr)
    {
        return false;
    }
    host::sound::Format format;
    format.channels = buffer->getChannels();
    format.samplesPerSecond = buffer->getSamplingRate();
    format.bitsPerSample = buffer->getBitsPerSample();
    // A streamed sound needs room for the ring only, however long it is. A sound with no decoded
    // size cannot be played.
    const int bytes = _isStreamed() ? chunkSize * chunkCount : buffer->getSize();
    if (bytes <= 0)
    {
        return false;
    }
    // The reader takes integer PCM of any width and channel count; the device does not, and a sound that stays
    // silent says why.
    if (!format.isValid())
    {
        stratum::Log::error(logTag,
                            stratum::format("Cannot play '%s': %d channels of %d bits; the sound device plays 1 "
                                            "or 2 channels of 8 or 16 bits",
                                            sound->getFilename().c_str(), format.channels, format.bitsPerSample));
        return false;
    }
    soundBuffer = device->createBuffer(format, static_cast<uint32_t>(bytes));
    if (soundBuffer == nullptr)
    {
        stratum::Log::error(logTag, "Cannot create a sound buffer for: " + sound->getFilename());
    }
    return soundBuffer != nullptr;
}

void DirectSound_Player::_systemPrepareBuffer()
{
    if (!soundBuffer)
    {
        return;
    }
    if (!_isStreamed())
    {
        // The mutex is held through the copy, so the decoded data cannot be changed or freed by
        // others who take it.
        stratum::Mutex::ScopeLock lock(&buffer->getMutex());
        stratum::Stream& stream = buffer->getStream();
        _fillBuffer(stream, static_cast<int>(stream.streamSize()), 1);
        return;
    }
    if (!paused)
    {
        ringChunk = 0;
        _refill(chunkCount);
        return;
    }
    // Resuming: the chunks the cursor passed before the pause get the data that follows the ones still unplayed.
    const int missing = chunkCount - filledChunks;
    if (missing > 0)
    {
        const int resumeChunk = ringChunk;
        // If the cursor paused in chunk 5 after passing 3 chunks, filledChunks is 5 and ringChunk
        // is 5. Writing then starts at chunk 2 and fills 2, 3 and 4, behind the unplayed ones in
        // playing order.
        ringChunk = wrapChunk(ringChunk - missing);
        _refill(missing);
        // Set back explicitly because _write leaves ringChunk where it was when the lock fails.
        ringChunk = resumeChunk;
    }
}

void DirectSound_Player::_refill(int count)
{
    const int got = buffer->loadStreamChunk(looping, count * chunkSize);
    // Rounded up, so a last partial chunk counts as data and _write pads its end with silence. If
    // 8 chunks are asked for and two and a half arrive, 3 are written as data and 5 as silence.
    const int chunks = (got + chunkSize - 1) / chunkSize;
    if (chunks > 0)
    {
        _fillBuffer(buffer->getStream(), chunkSize, chunks);
        dataChunks += chunks;
    }
    if (chunks < count)
    {
        _fillSilence(count - chunks);
    }
}

void DirectSound_Player::_fillBuffer(stratum::Stream& stream, int size, int count)
{
    _write(stream.data(), static_cast<int>(stream.streamSize()), size * count, count);
}

void DirectSound_Player::_fillSilence(int count)
{
    _write(nullptr, 0, chunkSize * count, count);
}

void DirectSound_Player::_write(const unsigned char* data, int available, int bytes, int count)
{
    if (!soundBuffer || bytes <= 0)
    {
        return;
    }
    const bool streamed = _isStreamed();
    const uint32_t offset = streamed ? static_cast<uint32_t>(ringChunk * chunkSize) : 0u;
    const uint32_t length = std::min(static_cast<uint32_t>(bytes), soundBuffer->size());
    // A range that runs past the end of the ring comes back in two parts: 3 chunks from ring chunk
    // 6 of 8 cover 6 and 7, then 0.
    host::sound::LockedRegions regions;
    if (!soundBuffer->lock(offset, length, regions))
    {
        stratum::Log::error(logTag, "Cannot lock buffer for: " + sound->getFilename());
        return;
    }
    // What the stream lacks is written as silence (the middle value for 8-bit samples).
    const int silence = soundBuffer->format().bitsPerSample == 8 ? 0x80 : 0;
    int copied = 0;
    auto fill = [&](void* target, uint32_t size)
    {
        auto* out = static_cast<unsigned char*>(target);
        // copied also counts silence and carries over to the second region, so the difference can
        // turn negative; the clamp then makes the whole region silent.
        const int fromData = std::clamp(available - copied, 0, static_cast<int>(size));
        if (fromData > 0)
        {
            std::memcpy(out, data + copied, static_cast<size_t>(fromData));
        }
        std::memset(out + fromData, silence, size - static_cast<uint32_t>(fromData));
        copied += static_cast<int>(size);
    };
    fill(regions.first, regions.firstBytes);
    if (regions.second != nullptr)
    {
        fill(regions.second, regions.secondBytes);
    }
    soundBuffer->unlock();
    if (streamed)
    {
        // Reached only after a successful lock, so the counters describe what is really in the
        // ring.
        filledChunks += count;
        ringChunk = wrapChunk(ringChunk + count);
    }
}

int DirectSound_Player::_systemUpdateStream()
{
    if (!soundBuffer)
    {
        return 0;
    }
    // Only silence is left in the ring, so the sound has ended.
    if (dataChunks == 0)
    {
        _stop(0.0f);
        return 0;
    }
    // After a full fill ringChunk is the oldest chunk, so its distance to the cursor's chunk is
    // the number played out. The distance wraps, so this must be called before the cursor has gone
    // a whole round.
    int played = wrapChunk(static_cast<int>(soundBuffer->playCursor() / chunkSize) - ringChunk);
    if (played == 0)
    {
        return 0;
    }
    dataChunks = std::max(0, dataChunks - played);
    filledChunks = std::max(0, filledChunks - played);
    const int got = buffer->loadStreamChunk(looping, played * chunkSize);
    const int chunks = (got + chunkSize - 1) / chunkSize;
    if (chunks > 0)
    {
        _fillBuffer(buffer->getStream(), chunkSize, chunks);
        dataChunks += chunks;
    }
    if (!looping && filledChunks < chunkCount)
    {
        // Old data left in the ring would be heard again, as the device buffer loops. If 2 chunks
        // were played and only 1 was decoded, filledChunks is 7 and one silent chunk completes the
        // ring.
        _fillSilence(chunkCount - filledChunks);
    }
    if (dataChunks == 0)
    {
        _stop(0.0f);
        played = 0;
    }
    return played * chunkSize;
}

int DirectSound_Player::_systemStop()
{
    if (!soundBuffer)
    {
        return 0;
    }
    soundBuffer->stop();
    int result = 0;
    if (_isStreamed())
    {
        // The paused flag must be set before this call. A pause drops the chunks already passed
        // and leaves ringChunk at the cursor's chunk, where _systemPrepareBuffer resumes; the
        // result is the bytes played since the last update.
        if (paused)
        {
            const int cursorChunk = static_cast<int>(soundBuffer->playCursor() / chunkSize);
            const int played = wrapChunk(cursorChunk - ringChunk);
            dataChunks = std::max(0, dataChunks - played);
            filledChunks = std::max(0, filledChunks - played);
            ringChunk = cursorChunk;
            result = played * chunkSize;
        }
        else
        {
            ringChunk = 0;
            dataChunks = 0;
            filledChunks = 0;
            stratum::Mutex::ScopeLock lock(&buffer->getMutex());
            if (buffer->getSource() != nullptr)
            {
                // The next play starts from the beginning, so the source must decode from there
                // again.
                buffer->getSource()->rewind();
            }
        }
    }
    if (!paused)
    {
        // A pause keeps the cursor, so that playing goes on from the same place.
        _systemSetOffset(0.0f);
    }
    return result;
}

void DirectSound_Player::_systemUpdateGain()
{
    if (!soundBuffer)
    {
        return;
    }
    float factor = sound->getCategory()->getGain() * gain * mainAudioManager->getGlobalGain();
    if (fadeSpeed != 0.0f)
    {
        factor *= fadeLevel;
    }
    // Category gain is stored unclamped, so the product can exceed 1; the clamp keeps the volume
    // at or below 0, full level.
    soundBuffer->setVolume(volumeOf(std::clamp(factor, 0.0f, 1.0f)));
}

void DirectSound_Player::_systemUpdatePitch()
{
    if (!soundBuffer)
    {
        return;
    }
    unsigned int frequency = static_cast<unsigned int>(static_cast<float>(buffer->getSamplingRate()) * pitch);
    // A 44100 Hz sound at pitch 1.5 asks for 66150 Hz; a rate above the device's maximum is
    // lowered to it.
    frequency = std::min(frequency, manager()->getMaxSampleRate());
    soundBuffer->setFrequency(frequency);
}

void DirectSound_Player::_systemPlay()
{
    if (soundBuffer)
    {
        // The ring must go round even for a sound that does not loop; _systemUpdateStream ends it
        // when its data runs out.
        soundBuffer->play(looping || _isStreamed());
    }
}

bool DirectSound_Player::_systemIsPlaying()
{
    return soundBuffer && soundBuffer->isPlaying();
}

unsigned int DirectSound_Player::_systemGetBufferPosition()
{
    return soundBuffer ? soundBuffer->playCursor() : 0u;
}

float DirectSound_Player::_systemHeldSeconds()
{
    host::sound::Device* device = manager()->getDevice();
    if (!soundBuffer || device == nullptr)
    {
        return 0.0f;
    }
    // The output's seconds, in this sound's own: a sound played faster goes further in the same time.
    return static_cast<float>(device->output().heldSeconds() * soundBuffer->frequency() /
                              soundBuffer->format().samplesPerSecond);
}

float DirectSound_Player::_systemGetOffset()
{
    // The offset is in bytes, not seconds, and for a streamed sound it is the place in the ring,
    // not in the whole sound.
    return soundBuffer ? static_cast<float>(soundBuffer->playCursor()) : 0.0f;
}

void DirectSound_Player::_systemSetOffset(float value)
{
    if (soundBuffer)
    {
        soundBuffer->setPlayCursor(static_cast<uint32_t>(value));
    }
}
} // namespace vox
