// vox::Buffer: the decoded PCM of one sound (or one streaming player), loaded and freed as its mode says.
#pragma once

#include "base/hcontainer.h"
#include "base/hmutex.h"
#include "base/hstream.h"
#include "base/hstring.h"

namespace vox
{
class Player;
class Sound;
class Source;

// When a buffer decodes its data and when it frees it again.
enum BufferMode
{
    BUFFER_FULL = 0,      // decoded when the sound is registered, kept
    BUFFER_ASYNC = 1,     // decoded in the background from registration on, kept
    BUFFER_ON_DEMAND = 2, // decoded at the first play, kept
    BUFFER_MANAGED = 3,   // decoded at the first play, freed when idle or on request
    BUFFER_DYNAMIC = 4,   // decoded at the first play, freed when the last player stops
    BUFFER_STREAMED = 5   // decoded chunk by chunk while playing, per player
};

// How a source reads its file.
enum SourceMode
{
    SOURCE_DISK = 0,  // read the file while decoding
    SOURCE_MEMORY = 1 // copy the file into memory once
};

class Buffer
{
public:
    static constexpr int STREAM_BUFFER_SIZE = 0x40000;

    explicit Buffer(Sound* sound);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    bool load();
    bool loadAsync();
    // Refills the stream with the next count bytes of a streamed sound; returns the bytes decoded.
    int loadStreamChunk(bool looping, int count);
    void release(Player* player, bool paused);
    bool tryClearMemory();

    // Copies the format from the source once; the caller holds the mutex or owns the buffer alone.
    void readSourceInfo();

    // Each of these takes the mutex and reads the source information first.
    int getSize();
    int getChannels();
    int getSamplingRate();
    int getBitsPerSample();
    float getDuration();

    const stratum::String& getFilename() const { return filename; }
    int getFileSize() const { return fileSize; }
    int getMode() const { return mode; }
    bool isLoaded();
    bool isAsyncQueued();
    Source* getSource() const { return source; }
    stratum::Stream& getStream() { return stream; }
    stratum::Mutex& getMutex() { return mutex; }
    harray<Player*>& getPlayers() { return players; }
    float getIdleTime() const { return idleTime; }
    void setIdleTime(float value) { idleTime = value; }
    void addIdleTime(float delta) { idleTime += delta; }

    // Background loading; called by BufferAsync's threads.
    void _decodeAsync();
    // Opens the source for the background loader; false when it cannot or need not be decoded.
    bool _openAsync();
    void _waitForAsyncLoad(float timeout);

protected:
    void freeData();

    stratum::String filename;
    int fileSize = 0;
    int mode;
    bool loaded = false;
    stratum::Stream stream;
    bool asyncQueued = false;
    bool loadCancelled = false;
    stratum::Mutex mutex;
    Source* source = nullptr;
    bool infoRead = false;
    int size = 0;
    int channels = 2;
    int samplingRate = 44100;
    int bitsPerSample = 16;
    float duration = 0.0f;
    harray<Player*> players;
    float idleTime = 0.0f;
};
} // namespace vox
