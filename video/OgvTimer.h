// OgvTimer: the clock a clip follows, in seconds, advanced by the main thread.
#pragma once

#include <atomic>

// The worker pauses and resumes the clock while it loops or seeks and reads it to drop late frames, while the
// main thread advances it: the fields are atomic.
class OgvTimer
{
public:
    OgvTimer();
    virtual ~OgvTimer();
    OgvTimer(const OgvTimer&) = delete;
    OgvTimer& operator=(const OgvTimer&) = delete;

    virtual float getTime();
    // Adds speed × timeDelta unless paused.
    virtual void update(float timeDelta);
    virtual void pause();
    virtual void play();
    virtual bool isPaused();
    // Does nothing: a stopped clip is rewound by the clip itself.
    virtual void stop();
    virtual void setSpeed(float speed);
    virtual float getSpeed();
    virtual void seek(float time);
    // The looping clip starts a new pass: the clock goes to `time`, `back` seconds (whole passes) before where it
    // ran to. A clock that follows a time of its own (the sound's) takes the passes off that time too.
    virtual void wrap(float time, double back);

protected:
    std::atomic<float> time{0.0f};
    std::atomic<float> speed{1.0f};
    std::atomic<bool> paused{false};
};
