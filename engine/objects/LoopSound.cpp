/*
 * Plays sounds that outlive the scene objects asking for them. A LoopSound, once armed and with
 * loading over, acquires an Entry, which holds the player, and steers it through a target gain and
 * a fade speed. On release the Entry stays in playingEntries without an owner and fades out, and
 * another object wanting the same sound can take it over. updateAll() advances the fades and loop
 * delays and deletes what has finished. Players that are neither paused nor streamed are started
 * by a worker thread, so an Entry must have left the queue before its player is stopped or
 * destroyed.
 */
#include "engine/objects/LoopSound.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

#include "audio/AudioManager.h"
#include "audio/Buffer.h"
#include "audio/Category.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "audio/vox.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hmutex.h"
#include "base/hthread.h"
#include "engine/EngineLog.h"
#include "engine/Session.h"
#include "engine/ui/UI.h"
#include "host/sys/Clock.h"
#include "ui/Dataset.h"
#include "ui/PropertyDescription.h"

namespace
{

using tarn::LOG_TAG;
// A pausable sound fades in half a second when the game pauses or unpauses, as does a script's gain change.
const float PAUSE_FADE_SPEED = 2.0f;

// Guards startQueue and workerRunning. The code here never holds it together with the audio
// manager's mutex, so no lock order between the two has to be kept.
stratum::Mutex queueMutex;
// Entries whose players wait for the worker; not owning.
harray<LoopSound::Entry*> startQueue;
// Guarded by queueMutex: the test for a running worker and the worker's decision to end are made under it, so no
// queued entry is ever left without a worker.
bool workerRunning = false;

vox::AudioManager& manager()
{
    // The exception leaves the Entry constructor before the entry is listed; LoopSound::update()
    // catches it and the object stays silent.
    if (vox::mainAudioManager == nullptr)
    {
        throw stratum::_Exception("Audio Manager: not started, no sound can play", __FILE__, __LINE__);
    }
    return *vox::mainAudioManager;
}

// An unlimited speed for a fade time of 0 (or less): the next update reaches the target.
float speedFor(float fadeTime)
{
    return fadeTime > 0.0f ? 1.0f / fadeTime : std::numeric_limits<float>::infinity();
}

// One step from current towards target; an unlimited speed arrives at once and a time step of 0 stays put, so
// neither gives inf × 0.
float approach(float current, float target, float speed, float timeDelta)
{
    if (std::isinf(speed))
    {
        return target;
    }
    const float step = speed * timeDelta;
    // From 0.5 towards 1.0 at speed 2, a time step of 0.1 gives 0.7; from 0.9 the sum would be 1.1
    // and is cut to 1.0. The exact arrival matters, because Entry::update() stops a player only
    // when its gain equals the target.
    return target > current ? std::min(current + step, target) : std::max(current - step, target);
}

float readFloat(const stratum::String& text)
{
    // Unreadable text counts as 0, which for a fade time means an immediate change.
    float value = 0.0f;
    return stratum::scanFloat(text.c_str(), value) ? value : 0.0f;
}

} // namespace

// Owns the entries, with or without an owner object. Whoever takes one out must also detach and
// delete it.
harray<LoopSound::Entry*> LoopSound::playingEntries;

stratum::Thread& LoopSound::worker()
{
    // One thread object serves every run of the worker: it is joined and started again when new
    // work arrives after a run has ended.
    static stratum::Thread thread(&LoopSound::workerMain, "");
    return thread;
}

// Entry

LoopSound::Entry::Entry(const stratum::String& soundName, LoopSound* owner) : soundName(soundName), owner(owner)
{
    vox::AudioManager& audio = manager();
    stratum::Mutex::ScopeLock lock(&audio.getMutex());
    player = audio._createPlayer(soundName);
    // Silent at first: play() sets only a target, and update() raises the gain towards it, so a
    // new sound can fade in.
    player->_setGain(0.0f);
}

LoopSound::Entry::~Entry()
{
    // The worker holds a bare pointer to a queued entry and would use it after deletion.
    if (isQueued())
    {
        waitUntilNotQueued();
    }
    if (vox::mainAudioManager != nullptr)
    {
        vox::mainAudioManager->destroyPlayer(player);
    }
}

bool LoopSound::Entry::isStreamed() const
{
    // A sound without a category counts as not streamed, so its start goes through the worker.
    vox::Category* category = player->getSound()->getCategory();
    return category != nullptr && category->getBufferMode() == vox::BUFFER_STREAMED;
}

stratum::String LoopSound::Entry::getCategoryName() const
{
    vox::Category* category = player->getSound()->getCategory();
    return category != nullptr ? category->getName() : stratum::String();
}

void LoopSound::Entry::storeLoopDelay(float seconds)
{
    // The worker reads loopDelay under this same mutex to decide whether the player loops.
    stratum::Mutex::ScopeLock lock(&manager().getMutex());
    loopDelay = seconds;
}

void LoopSound::Entry::setLoopDelay(float seconds)
{
    // The sign is dropped: -2 means a delay of 2 seconds.
    const float delay = std::fabs(seconds);
    // One lock over the check, the restart and the store: the worker starts a queued player under this lock,
    // looping or not by the delay it reads then, so it sees either the old delay and a player this call then
    // restarts, or the new one.
    stratum::Mutex::ScopeLock lock(&manager().getMutex());
    // With a delay the player must run to its end so that update() can time the gap, so one that
    // is looping is restarted without looping. A player that is not playing needs nothing here;
    // its next start reads the new delay.
    if (loopDelay == 0.0f && delay > 0.0f)
    {
        if (player->_isPlaying())
        {
            player->_stop(0.0f);
            player->_play(0.0f, false);
        }
    }
    else if (delay == 0.0f && loopDelay > 0.0f)
    {
        // Without a delay the player loops by itself. A playing one is restarted as looping, and
        // one waiting between two rounds starts at once.
        if (player->_isPlaying())
        {
            player->_stop(0.0f);
        }
        player->_play(0.0f, true);
    }
    loopDelay = delay;
    // A wait in progress is shortened but never lengthened: with 5 seconds left, a new delay of 2
    // leaves 2, while a new delay of 8 leaves 5.
    if (delayCountdown > delay)
    {
        delayCountdown = delay;
    }
}

void LoopSound::Entry::fadeTo(float gain, float fadeTime)
{
    // Sets the goal only; update() moves the gain. The time is that of a full change from 0 to 1:
    // with a fadeTime of 2 the speed is 0.5 a second, so going from 0 to 0.5 takes one second.
    targetGain = gain;
    fadeSpeed = speedFor(fadeTime);
}

void LoopSound::Entry::play(float fadeTime, float gain)
{
    // An entry that is still playing is not restarted, only given a new target, so a sound taken
    // over while fading out rises again from its present gain.
    if (!player->isPlaying())
    {
        // A paused player resumes where it was and a streamed one decodes as it goes: both start at once.
        if (player->isPaused() || isStreamed())
        {
            const bool looping = loopDelay == 0.0f;
            stratum::Mutex::ScopeLock lock(&manager().getMutex());
            player->_play(0.0f, looping);
        }
        else
        {
            queueForWorker();
        }
    }
    fadeTo(gain, fadeTime);
    // Revokes an earlier fadeOut(), or update() would stop the player and have the entry deleted
    // on reaching the new target.
    pendingStop = false;
}

void LoopSound::Entry::fadeOut(float fadeTime)
{
    // With no delay and no countdown, update() cannot begin another round while the entry is on
    // its way out.
    storeLoopDelay(0.0f);
    delayCountdown = -1.0f;
    if (player->isPlaying())
    {
        fadeTo(0.0f, fadeTime);
    }
    else
    {
        // Nothing is audible to fade, so the target is set to the present gain and the stop
        // condition in update() already holds.
        targetGain = player->getGain();
    }
    pendingStop = true;
    // Keeps the entry through one more update even with a fade time of 0, which gives a new object
    // time to acquire the same sound without a break.
    skipNextUpdate = true;
}

bool LoopSound::Entry::update(float timeDelta)
{
    if (skipNextUpdate)
    {
        skipNextUpdate = false;
        return false;
    }
    if (player->isPlaying())
    {
        const float gain = player->getGain();
        float next = gain;
        if (targetGain > gain)
        {
            next = approach(gain, targetGain, fadeSpeed, timeDelta);
        }
        else if (targetGain < gain && !tarn::isTransitionOrLoadingActive())
        {
            // Fades down hold while a transition or loading screen runs; fades up go on.
            next = approach(gain, targetGain, fadeSpeed, timeDelta);
        }
        if (next != gain)
        {
            player->setGain(next);
        }
    }
    else if (loopDelay > 0.0f && delayCountdown == -1.0f && !player->isPaused())
    {
        // A round has ended: the player is neither playing nor paused. A countdown of -1 means
        // that none is running, so the wait is set once per round.
        delayCountdown = loopDelay;
    }
    if (delayCountdown >= 0.0f)
    {
        // The update that sets the countdown already takes its time off: a delay of 1 with steps
        // of 0.25 restarts the sound in the fourth update.
        delayCountdown -= timeDelta;
        if (delayCountdown <= 0.0f)
        {
            play(0.0f, 1.0f);
            // Back to the idle mark, so the end of the next round can start a new countdown.
            delayCountdown = -1.0f;
        }
    }
    if (pendingStop && player->getGain() == targetGain)
    {
        pendingStop = false;
        // The worker must not start a player that is being stopped.
        if (!isStreamed() && isQueued())
        {
            waitUntilNotQueued();
        }
        player->stop(0.0f);
        storeLoopDelay(0.0f);
        // Tells updateAll() to take the entry out of the list and delete it.
        return true;
    }
    return false;
}

void LoopSound::Entry::queueForWorker()
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    // An entry stands in the queue at most once. The worker removes one element per start, so a
    // second one would remain after the entry was taken for started and perhaps deleted.
    if (startQueue.contains(this))
    {
        return;
    }
    startQueue += this;
    if (!workerRunning)
    {
        workerRunning = true;
        // A finished worker has decided to end under this lock and only returns; it is reaped before the restart.
        stratum::Thread& thread = worker();
        thread.join();
        if (!thread.start())
        {
            // Undone before the throw: otherwise later calls would count on a worker that does not
            // exist, and the destructor would wait for this entry without end.
            workerRunning = false;
            startQueue.remove(this);
            throw stratum::_Exception("Unable to start the looping sound worker for '" + soundName + "'", __FILE__,
                                      __LINE__);
        }
    }
}

bool LoopSound::Entry::isQueued() const
{
    stratum::Mutex::ScopeLock lock(&queueMutex);
    return startQueue.contains(const_cast<Entry*>(this));
}

void LoopSound::Entry::waitUntilNotQueued() const
{
    while (isQueued())
    {
        // Must not be reached while holding queueMutex or the audio manager's mutex, since the
        // worker needs both to get the entry out of the queue.
        host::sys::sleep(10);
    }
}

void LoopSound::workerMain(stratum::Thread*)
{
    while (true)
    {
        Entry* entry = nullptr;
        {
            stratum::Mutex::ScopeLock lock(&queueMutex);
            if (startQueue.empty())
            {
                workerRunning = false;
                return;
            }
            // Only looked at, not removed. The lock ends with this block, so others can queue
            // entries while the player starts.
            entry = startQueue.first();
        }
        // The entry stays queued until its player has started: the main thread waits for that before it stops
        // or deletes the player.
        try
        {
            stratum::Mutex::ScopeLock lock(&vox::mainAudioManager->getMutex());
            // The delay is read under the lock that setLoopDelay() holds, at the moment of
            // starting rather than of queueing, so a change made in between counts.
            entry->player->_play(0.0f, entry->loopDelay == 0.0f);
        }
        catch (const stratum::_Exception& e)
        {
            stratum::Log::error(LOG_TAG, "Unable to start LoopSound '" + entry->soundName + "': " + e.getMessage());
        }
        catch (const std::exception& e)
        {
            // The entry must leave the queue whatever failed, or the main thread waits for it for good.
            stratum::Log::error(LOG_TAG,
                                "Unable to start LoopSound '" + entry->soundName + "': " + stratum::String(e.what()));
        }
        {
            stratum::Mutex::ScopeLock lock(&queueMutex);
            // The first element is still this entry, because others append at the end while the
            // worker runs.
            startQueue.removeFirst();
        }
    }
}

// Object

LoopSound::LoopSound(const stratum::String& name) : lumenui::Object(name) {}

// The entry is not taken along, as it has a single owner; the copy acquires its own when it
// starts.
LoopSound::LoopSound(const LoopSound& other)
    : lumenui::Object(other), pausable(other.pausable), fadeInTime(other.fadeInTime), fadeOutTime(other.fadeOutTime),
      gain(other.gain)
{
}

LoopSound::~LoopSound()
{
    LoopSound::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void LoopSound::_onRetired()
{
    if (entry != nullptr)
    {
        // The sound may go on after the object: the entry stays listed without an owner, and
        // updateAll() deletes it when its fade is over.
        release(entry, fadeOutTime);
        entry = nullptr;
    }
}

stratum::String LoopSound::releaseResourcesOf(const lumenui::Dataset* going)
{
    // The dot ends the dataset's name, so "Cave" matches "Cave.drip" but not "Cave2.drip". An
    // empty result means that nothing was released.
    const stratum::String fullName = getFullSoundName();
    if (sound == "" || !fullName.startsWith(going->getName() + "."))
    {
        return "";
    }
    _onRetired();
    // Before the name is emptied, because disarm() does nothing without a sound name.
    disarm();
    sound = "";
    // Lets a sound set later start again; without it update() would skip the start.
    needsStart = true;
    return "sound '" + fullName + "'";
}

LoopSound* LoopSound::clone() const
{
    return new LoopSound(*this);
}

lumenui::Object* LoopSound::createInstance(const stratum::String& name)
{
    return new LoopSound(name);
}

void LoopSound::notifyEvent(const stratum::String& type, lumenui::EventArgs*)
{
    if (type == "AttachedToObject")
    {
        // A sound named before the object had a parent is armed here; one named afterwards is
        // armed by setProperty().
        arm();
    }
}

stratum::String LoopSound::getClassName() const
{
    return "tarn.LoopSound";
}

harray<lumenui::PropertyDescription> LoopSound::getPropertyDescriptions() const
{
    static harray<lumenui::PropertyDescription> own;
    if (own.empty())
    {
        own += lumenui::PropertyDescription("sound", lumenui::PropertyDescription::STRING);
        for (const char* name : {"fadeTime", "fadeInTime", "fadeOutTime"})
        {
            own += lumenui::PropertyDescription(name, lumenui::PropertyDescription::FLOAT);
        }
        own += lumenui::PropertyDescription("pausable", lumenui::PropertyDescription::BOOL);
        own += lumenui::PropertyDescription("loopDelay", lumenui::PropertyDescription::FLOAT);
        own += lumenui::PropertyDescription("gain", lumenui::PropertyDescription::FLOAT);
    }
    return lumenui::Object::getPropertyDescriptions() + own;
}

stratum::String LoopSound::getProperty(const stratum::String& name)
{
    if (name == "sound")
    {
        return sound;
    }
    if (name == "fadeTime")
    {
        // The mean of both times: 1 in and 3 out reads as 2. Setting fadeTime makes the two equal.
        return stratum::format("%f", static_cast<double>((fadeOutTime + fadeInTime) * 0.5f));
    }
    if (name == "fadeInTime")
    {
        return stratum::format("%f", static_cast<double>(fadeInTime));
    }
    if (name == "fadeOutTime")
    {
        return stratum::format("%f", static_cast<double>(fadeOutTime));
    }
    if (name == "pausable")
    {
        return pausable ? "1" : "0";
    }
    if (name == "loopDelay")
    {
        return stratum::format("%f", static_cast<double>(loopDelay));
    }
    if (name == "gain")
    {
        return stratum::format("%f", static_cast<double>(gain));
    }
    if (name == "category")
    {
        // Known only while an entry is held; before the start and after the release the category
        // is empty.
        return entry != nullptr ? entry->getCategoryName() : stratum::String();
    }
    return lumenui::Object::getProperty(name);
}

bool LoopSound::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "sound")
    {
        disarm();
        sound = value;
        if (parent != nullptr)
        {
            arm();
        }
        return true;
    }
    if (name == "fadeTime")
    {
        fadeInTime = fadeOutTime = readFloat(value);
        return true;
    }
    if (name == "fadeInTime")
    {
        fadeInTime = readFloat(value);
        return true;
    }
    if (name == "fadeOutTime")
    {
        fadeOutTime = readFloat(value);
        return true;
    }
    if (name == "pausable")
    {
        pausable = value.toBool();
        return true;
    }
    if (name == "loopDelay")
    {
        // Kept in the object too, since update() passes it to the entry when the sound starts.
        loopDelay = readFloat(value);
        if (entry != nullptr)
        {
            entry->setLoopDelay(loopDelay);
        }
        return true;
    }
    if (name == "gain")
    {
        gain = readFloat(value);
        // While a pausable sound is held silent by the pause its target must stay 0; update()
        // applies the new gain after unpausing.
        if (entry != nullptr && !(pausable && tarn::paused))
        {
            entry->targetGain = gain;
            entry->fadeSpeed = PAUSE_FADE_SPEED;
        }
        return true;
    }
    return lumenui::Object::setProperty(name, value);
}

void LoopSound::arm()
{
    if (sound != "")
    {
        armed = true;
    }
}

void LoopSound::disarm()
{
    if (sound != "")
    {
        armed = false;
    }
}

stratum::String LoopSound::getFullSoundName() const
{
    // "drip" in the dataset "Cave" becomes "Cave.drip". A name that has a dot already, or an
    // object without a dataset, keeps the name as written.
    if (sound.contains(".") || getDataset() == nullptr)
    {
        return sound;
    }
    return getDataset()->getName() + "." + sound;
}

void LoopSound::update(float timeDelta)
{
    lumenui::Object::update(timeDelta);
    if (needsStart)
    {
        if (!armed)
        {
            return;
        }
        // The start waits, update by update, until loading ends; without a UI nothing counts as
        // loading.
        if (tarn::ui == nullptr || !tarn::ui->isLoading())
        {
            // Cleared before the attempt, so a sound that fails is logged once and not on every
            // update.
            needsStart = false;
            try
            {
                entry = acquire(getFullSoundName(), this);
                // Before play(), which decides by the delay whether the player loops. An entry
                // taken over has had its delay set to 0 by fadeOut().
                entry->setLoopDelay(loopDelay);
                entry->play(fadeInTime, gain);
            }
            catch (const stratum::_Exception& e)
            {
                // A sound the game does not have is the author's slip: silence, not the end of the game.
                stratum::Log::error(LOG_TAG, "LoopSound '" + getName() + "' plays nothing: " + e.getMessage());
                return;
            }
        }
    }
    if (armed && pausable && entry != nullptr)
    {
        const float target = tarn::paused ? 0.0f : gain;
        // Only a changed target sets the pause speed. Right after the start the target equals gain
        // already, so the fade-in keeps its own speed.
        if (entry->targetGain != target)
        {
            entry->targetGain = target;
            entry->fadeSpeed = PAUSE_FADE_SPEED;
        }
    }
}

void LoopSound::_draw() {}

// Module

LoopSound::Entry* LoopSound::acquire(const stratum::String& fullName, LoopSound* owner)
{
    for (Entry* entry : playingEntries)
    {
        // Only an entry without an owner is taken over; two live objects with the same sound have
        // an entry each.
        if (entry->soundName == fullName && entry->owner == nullptr)
        {
            entry->owner = owner;
            return entry;
        }
    }
    Entry* entry = new Entry(fullName, owner);
    playingEntries += entry;
    return entry;
}

void LoopSound::release(Entry* entry, float fadeTime)
{
    if (entry == nullptr)
    {
        stratum::Log::error(LOG_TAG, "Error relieving ownership of a LoopSound object, entry argument is NULL!");
        return;
    }
    if (!playingEntries.contains(entry))
    {
        stratum::Log::error(LOG_TAG, "Error relieving ownership of a LoopSound object, '" + entry->soundName +
                                         "' not found in list of playing LoopSounds!");
        return;
    }
    entry->owner = nullptr;
    entry->fadeOut(fadeTime);
}

void LoopSound::detach(Entry* entry)
{
    if (entry->owner != nullptr)
    {
        // Both directions are cut, or the object would keep a pointer to a deleted entry. It stays
        // silent afterwards, because needsStart is not set again.
        entry->owner->entry = nullptr;
        entry->owner = nullptr;
    }
}

void LoopSound::updateAll(float timeDelta)
{
    // Collected first and deleted after the loop, as removing from playingEntries would disturb
    // the iteration over it.
    harray<Entry*> finished;
    for (Entry* entry : playingEntries)
    {
        if (entry->update(timeDelta))
        {
            finished += entry;
        }
    }
    for (Entry* entry : finished)
    {
        playingEntries.remove(entry);
        detach(entry);
        delete entry;
    }
}

void LoopSound::stopAll()
{
    // The worker drains its queue and ends; no entry is deleted under it.
    worker().join();
    for (Entry* entry : playingEntries)
    {
        detach(entry);
        delete entry;
    }
    playingEntries.clear();
}

void LoopSound::stopChapterSounds(const stratum::String& chapterName)
{
    const stratum::String prefix = chapterName + ".";
    // A copy to walk through, because the loop removes elements from the list itself.
    const harray<Entry*> entries = playingEntries;
    for (Entry* entry : entries)
    {
        if (entry->soundName.startsWith(prefix))
        {
            playingEntries.remove(entry);
            detach(entry);
            delete entry;
        }
    }
}

void LoopSound::fadeOutChapterSounds(const stratum::String& chapterName, float fadeTime)
{
    // A time of 0 deletes the entries within this call instead of leaving them to updateAll().
    if (fadeTime == 0.0f)
    {
        stopChapterSounds(chapterName);
        return;
    }
    for (Entry* entry : playingEntries)
    {
        if (entry->player->isPlaying() && entry->player->getGain() == entry->targetGain)
        {
            // Detached before the fade, so the owner's update() can no longer set the target back
            // to its gain.
            detach(entry);
            entry->fadeOut(fadeTime);
        }
    }
}
