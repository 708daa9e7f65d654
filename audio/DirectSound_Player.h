// vox::DirectSound_Player: a player on one secondary buffer; streamed sounds play from a ring of 8 chunks.
#pragma once

#include "audio/Player.h"

#include <memory>

namespace host::sound
{
class Buffer;
}

namespace stratum
{
class Stream;
}

namespace vox
{
class DirectSound_Player : public Player
{
public:
    explicit DirectSound_Player(Sound* sound);
    ~DirectSound_Player() override;

    host::sound::Buffer* getSoundBuffer() const { return soundBuffer.get(); }
    int getDataChunks() const { return dataChunks; }
    int getFilledChunks() const { return filledChunks; }
    int getRingChunk() const { return ringChunk; }

    bool _systemIsPlaying() override;
    unsigned int _systemGetBufferPosition() override;
    float _systemHeldSeconds() override;
    float _systemGetOffset() override;
    void _systemSetOffset(float value) override;
    bool _systemPreparePlay() override;
    void _systemPrepareBuffer() override;
    void _systemUpdateGain() override;
    void _systemUpdatePitch() override;
    void _systemPlay() override;
    int _systemStop() override;
    int _systemUpdateStream() override;

    // Volume in hundredths of a decibel for a linear factor: 2500·log10, silence below the device's floor.
    static int volumeOf(float factor);

protected:
    // Copies count chunks of chunkSize bytes from the stream's start into the ring at the ring chunk.
    void _fillBuffer(stratum::Stream& stream, int chunkSize, int count);
    void _fillSilence(int count);
    // Decodes count chunks and writes them (then silence for the rest) at the ring chunk.
    void _refill(int count);
    void _write(const unsigned char* data, int available, int bytes, int count);

    std::unique_ptr<host::sound::Buffer> soundBuffer;
    int dataChunks = 0;
    int filledChunks = 0;
};
} // namespace vox
