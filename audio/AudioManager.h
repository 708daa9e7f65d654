// vox::AudioManager: categories, sounds, buffers and players, the update thread and suspension.
#pragma once

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hmutex.h"
#include "base/hstring.h"

namespace stratum
{
// Holds the registries that link sounds, players and buffers, and leaves the device work to a
// derived class, which must supply _createSystemPlayer and can replace the other virtual hooks.
// The maps and lists are shared between callers and the update thread, which is what the mutex is
// for. The lists hold plain pointers and one player can stand in several of them, so whoever
// deletes a player has to clear it from them all. After construction, init starts the thread and
// clear takes everything down again.
class Stream;
class Thread;
} // namespace stratum

namespace vox
{
class Buffer;
class Category;
class Player;
class Sound;
class Source;

class AudioManager
{
public:
    AudioManager(void* backendHandle, float updateTime, const stratum::String& deviceName);
    virtual ~AudioManager();
    // Copying is ruled out because the object owns what its raw pointers refer to; two copies
    // would both delete it.
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    virtual void init();
    virtual stratum::String findAudioFile(const stratum::String& filename);
    // Called by the update thread or by update, with the mutex held. An override that skips the
    // base version leaves ended managed players undeleted.
    virtual void _update(float timeDelta);
    virtual Sound* _createSound(const stratum::String& filename, const stratum::String& categoryName,
                                const stratum::String& prefix);
    // The one hook without a default. The returned player is deleted by the manager, so it must
    // come from new.
    virtual Player* _createSystemPlayer(Sound* sound) = 0;
    virtual Source* _createSource(const stratum::String& filename, int sourceMode, int bufferMode, int format);
    virtual void _suspendAudio();
    virtual void _resumeAudio();
    virtual void _convertStream(Source* source, stratum::Stream& stream);
    virtual void _suspendSystem();
    virtual void _resumeSystem();

    // Public operations: each takes the mutex.
    void update(float timeDelta);
    void setGlobalGain(float value);
    float getGlobalGain();
    harray<Player*> getPlayers();
    // Returns a copy, unlike _getSounds, whose reference is valid for reading only while the mutex
    // is held.
    stratum::Map<stratum::String, Sound*> getSounds();
    stratum::String getName() const { return name; }
    Category* createCategory(const stratum::String& name, int bufferMode, int sourceMode);
    Category* getCategory(const stratum::String& name);
    bool hasCategory(const stratum::String& name) const;
    Sound* createSound(const stratum::String& filename, const stratum::String& categoryName,
                       const stratum::String& prefix);
    Sound* getSound(const stratum::String& name);
    bool hasSound(const stratum::String& name);
    void destroySound(Sound* sound);
    harray<stratum::String> createSoundsFromPath(const stratum::String& path, const stratum::String& prefix);
    void destroySoundsWithPrefix(const stratum::String& prefix);
    Player* createPlayer(const stratum::String& soundName);
    void destroyPlayer(Player* player);
    // Starts a player that the caller never sees and that is not looping; _update deletes it when
    // it has ended. Use createPlayer for control over a single playback.
    void play(const stratum::String& soundName, float fadeTime = 0.0f, float gain = 1.0f);
    void stop(const stratum::String& soundName, float fadeTime = 0.0f);
    bool isAnyPlaying(const stratum::String& soundName);
    void suspendAudio();
    void resumeAudio();
    void clearMemory();
    // Stops the update thread and frees every player, sound and category.
    void clear();

    bool isEnabled() const { return enabled; }
    bool isSuspended() const { return suspended; }
    float getIdleTime() const { return idleTime; }
    float getUpdateTime() const { return updateTime; }
    int getSamplingRate() const { return samplingRate; }
    int getChannels() const { return channels; }
    int getBitsPerSample() const { return bitsPerSample; }
    const stratum::String& getDeviceName() const { return deviceName; }
    void* getBackendHandle() const { return backendHandle; }
    // Lets outside code hold the lock across several underscore methods, so that the state cannot
    // change between them.
    stratum::Mutex& getMutex() { return mutex; }

    // Internal operations: the caller holds the mutex.
    Category* _createCategory(const stratum::String& name, int bufferMode, int sourceMode);
    Category* _getCategory(const stratum::String& name);
    Sound* _getSound(const stratum::String& name);
    void _destroySound(Sound* sound);
    harray<stratum::String> _createSoundsFromPath(const stratum::String& path, const stratum::String& prefix);
    harray<stratum::String> _createSoundsFromCategoryPath(const stratum::String& folder,
                                                          const stratum::String& categoryName,
                                                          const stratum::String& prefix);
    void _destroySoundsWithPrefix(const stratum::String& prefix);
    Player* _createPlayer(const stratum::String& soundName);
    // The error for a sound that is not registered: where sounds of its prefix were looked for, and the rule.
    stratum::String _missingSoundText(const stratum::String& soundName) const;
    void _destroyPlayer(Player* player);
    void _stop(const stratum::String& soundName, float fadeTime);
    bool _isAnyPlaying(const stratum::String& soundName);
    void _clearMemory();
    harray<Player*> _getPlayersWithoutManaged();
    // This list includes the managed players, which getPlayers leaves out. The reference must not
    // be used after the mutex is released.
    const harray<Player*>& _getAllPlayers() const { return players; }
    const harray<Player*>& _getManagedPlayers() const { return managedPlayers; }
    const harray<Player*>& _getSuspendedPlayers() const { return suspendedPlayers; }
    const harray<Buffer*>& _getBuffers() const { return buffers; }
    const stratum::Map<stratum::String, Sound*>& _getSounds() const { return sounds; }
    bool _hasUpdateThread() const { return updateThread != nullptr; }
    bool _isThreadRunning() const { return threadRunning; }
    Buffer* _createBuffer(Sound* sound);
    void _destroyBuffer(Buffer* buffer);
    // Bookkeeping of a player suspended or leaving the suspension.
    void _addSuspendedPlayer(Player* player);
    bool _isSuspendedPlayer(Player* player) const;
    void _removeSuspendedPlayer(Player* player);
    void _startUpdateThread();

    // Static, as the thread takes a plain function; it works on mainAudioManager instead of an
    // object passed in.
    static void _threadUpdate(stratum::Thread* thread);

protected:
    // Stops a player at once, takes it out of every list and deletes it.
    void _releasePlayer(Player* player);

    stratum::String name;
    void* backendHandle;
    // The three defaults together make 44100 * 2 * 16 / 8 = 176400 bytes for one second of sound.
    int samplingRate = 44100;
    int channels = 2;
    int bitsPerSample = 16;
    bool enabled = false;
    bool suspended = false;
    // Seconds a buffer may go unused before _update asks it to free its data.
    float idleTime = 60.0f;
    stratum::String deviceName;
    float updateTime;
    float globalGain = 1.0f;
    stratum::Map<stratum::String, Category*> categories;
    // Owns the players, managed or not. The two lists that follow hold some of the same pointers
    // and own nothing.
    harray<Player*> players;
    // Players started by play, to be deleted without the caller's help.
    harray<Player*> managedPlayers;
    // Players that were playing when the audio was suspended and are to play again at resume.
    harray<Player*> suspendedPlayers;
    stratum::Map<stratum::String, Sound*> sounds;
    // The folder each prefix's sounds were registered from (createSoundsFromPath), named in a missing sound's error.
    stratum::Map<stratum::String, stratum::String> soundFolders;
    // Buffers register through _createBuffer and leave through _destroyBuffer; clear does not
    // delete them itself.
    harray<Buffer*> buffers;
    harray<stratum::String> extensions;
    // Null after clear, which is also what makes update do its own work.
    stratum::Thread* updateThread;
    // Changed only under the mutex; lowering it asks the loop in _threadUpdate to end.
    bool threadRunning = false;
    stratum::Mutex mutex;
};

// Whether the file name ends in an extension the sources read (.flac, .ogg, .wav).
bool hasAudioExtension(const stratum::String& filename);

} // namespace vox
