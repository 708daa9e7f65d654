/*
 * Keeps a clock in seconds that moves through update, seek and wrap; pausing holds back update
 * alone and leaves time and speed as they are.
 */
#include "video/OgvTimer.h"

OgvTimer::OgvTimer() = default;

OgvTimer::~OgvTimer() = default;

float OgvTimer::getTime()
{
    return time.load();
}

void OgvTimer::update(float timeDelta)
{
    if (!paused.load())
    {
        // At speed 2 a step of 0.5 moves the clock from 3 to 4.
        time.store(time.load() + speed.load() * timeDelta);
    }
}

void OgvTimer::pause()
{
    paused.store(true);
}

void OgvTimer::play()
{
    paused.store(false);
}

bool OgvTimer::isPaused()
{
    return paused.load();
}

void OgvTimer::stop()
{
}

void OgvTimer::setSpeed(float speed)
{
    this->speed.store(speed);
}

float OgvTimer::getSpeed()
{
    return speed.load();
}

void OgvTimer::seek(float time)
{
    this->time.store(time);
}

void OgvTimer::wrap(float time, double)
{
    seek(time);
}
