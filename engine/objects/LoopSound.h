// LoopSound: a background sound (ambience or music loop) that plays while the object is part of a scene. The playing
// entry outlives the object and fades out on its own, so an object for the same sound made within the fade takes
// it over without a break.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "ui/objects/Object.h"

namespace stratum
{
class Thread;
}

namespace vox
{
class Player;
}

class LoopSound : public lumenui::Object
{
public:
    // One playing sound in the global list, owned by that list; its owner object may be gone.
    class Entry
    {
    public:
        // Creates the player at gain 0; an unknown sound throws the audio manager's failure.
        Entry(const stratum::String& soundName, LoopSound* owner);
        // Waits for the worker to let go of it, then destroys the player.
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        // Switching between a continuous loop and a delayed one restarts the player in the new mode.
        void setLoopDelay(float seconds);
        // Starts the player unless it plays (non-streamed sounds through the worker) and fades towards gain; a
        // fade time of 0 reaches the gain at the next update.
        void play(float fadeTime, float gain);
        // Fades to silence and stops; an entry that does not play stops at its current gain.
        void fadeOut(float fadeTime);
        // One frame of fading and loop-delay countdown; true once a pending stop has completed.
        bool update(float timeDelta);
        stratum::String getCategoryName() const;
        void queueForWorker();
        bool isQueued() const;
        void waitUntilNotQueued() const;

        vox::Player* getPlayer() const { return player; }
        const stratum::String& getSoundName() const { return soundName; }
        LoopSound* getOwner() const { return owner; }
        float getTargetGain() const { return targetGain; }
        float getFadeSpeed() const { return fadeSpeed; }
        float getLoopDelay() const { return loopDelay; }
        float getDelayCountdown() const { return delayCountdown; }
        bool isStopPending() const { return pendingStop; }

    private:
        bool skipNextUpdate = false;
        vox::Player* player = nullptr;
        stratum::String soundName;
        LoopSound* owner;
        float targetGain = 0.0f;
        float fadeSpeed = 0.0f;
        // Written under the audio manager's mutex: the worker reads it there when it starts the player.
        float loopDelay = 0.0f;
        float delayCountdown = -1.0f;
        bool pendingStop = false;

        bool isStreamed() const;
        void storeLoopDelay(float seconds);
        void fadeTo(float gain, float fadeTime);

        friend class LoopSound;
    };

    explicit LoopSound(const stratum::String& name);
    // Copies the fade times, the gain and the pause flag; the copy has no sound and no entry.
    LoopSound(const LoopSound& other);
    LoopSound& operator=(const LoopSound&) = delete;
    // Releases the entry, which fades out over fadeOutTime.
    ~LoopSound() override;
    void _onRetired() override;
    // A sound of the going chapter: its entry goes with the chapter's sounds, and the object plays nothing from now on.
    stratum::String releaseResourcesOf(const lumenui::Dataset* going) override;

    LoopSound* clone() const override;
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // Starts the sound on the first update with a name and a parent and no loading screen; then follows the pause.
    void update(float timeDelta) override;

    stratum::String getSoundName() const { return sound; }
    // The name qualified with the object's chapter when it holds no ".".
    stratum::String getFullSoundName() const;
    Entry* getEntry() const { return entry; }

    static lumenui::Object* createInstance(const stratum::String& name);

    // The first ownerless entry of that sound, taken over, or a new one.
    static Entry* acquire(const stratum::String& fullName, LoopSound* owner);
    static void release(Entry* entry, float fadeTime);
    // The session's per-frame step; finished entries are deleted.
    static void updateAll(float timeDelta);
    // Engine shutdown: waits for the worker, then deletes every entry.
    static void stopAll();
    // Deletes the chapter's entries at once (chapter unload).
    static void stopChapterSounds(const stratum::String& chapterName);
    // Fades every steady entry out, whatever its chapter; 0 stops the chapter's entries instead.
    static void fadeOutChapterSounds(const stratum::String& chapterName, float fadeTime);
    static const harray<Entry*>& getPlayingEntries() { return playingEntries; }

protected:
    void _draw() override;

private:
    bool needsStart = true;
    Entry* entry = nullptr;
    bool pausable = false;
    bool armed = false;
    stratum::String sound;
    float fadeInTime = 0.5f;
    float fadeOutTime = 0.5f;
    float gain = 1.0f;
    float loopDelay = 0.0f;

    void arm();
    void disarm();
    static void detach(Entry* entry);
    // Starts the queued players one by one and ends when the queue is empty.
    static void workerMain(stratum::Thread* thread);
    static stratum::Thread& worker();

    static harray<Entry*> playingEntries;
};
