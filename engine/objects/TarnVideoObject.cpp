/*
 * Steers a video's speed and holds it still under a pause. The speed set as a property stays in
 * ownSpeed, while the inherited speed is a derived value that setProperty and update overwrite
 * from playbackSpeed. isHiddenForPlayback reports a video held by the pause as hidden and
 * otherwise leaves the answer to the visibility check.
 */
#include "engine/objects/TarnVideoObject.h"

#include "engine/Session.h"
#include "engine/objects/PausableObject.h"
#include "engine/tarn.h"
#include "engine/ui/UI.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoClip.h"

TarnVideoObject::TarnVideoObject(const stratum::String& name) : lumenvideo::VideoObject(name)
{
}

TarnVideoObject::TarnVideoObject(const TarnVideoObject& other)
    : lumenvideo::VideoObject(other), underPausable(other.underPausable), ownSpeed(other.ownSpeed)
{
}

TarnVideoObject::~TarnVideoObject() = default;

lumenui::Object* TarnVideoObject::createInstance(const stratum::String& name)
{
    return new TarnVideoObject(name);
}

TarnVideoObject* TarnVideoObject::clone() const
{
    return new TarnVideoObject(*this);
}

stratum::String TarnVideoObject::getClassName() const
{
    return "tarn.VideoObject";
}

float TarnVideoObject::debugTimeFactor()
{
    return tarn::ui != nullptr ? tarn::ui->getDebugTimeFactor() : 1.0f;
}

float TarnVideoObject::playbackSpeed() const
{
    return audioPlayer != nullptr ? ownSpeed * debugTimeFactor() : ownSpeed;
}

stratum::String TarnVideoObject::getProperty(const stratum::String& name)
{
    // Gives the own speed, not the scaled one: with a debug factor of 2, writing a read value back
    // would otherwise double the speed each time.
    if (name == "speed")
    {
        return stratum::format("%f", static_cast<double>(ownSpeed));
    }
    return lumenvideo::VideoObject::getProperty(name);
}

bool TarnVideoObject::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "speed")
    {
        ownSpeed = value.toFloat();
        speed = playbackSpeed();
        if (clip != nullptr)
        {
            clip->getTimer()->setSpeed(speed);
        }
        return true;
    }
    return lumenvideo::VideoObject::setProperty(name, value);
}

void TarnVideoObject::update(float timeDelta)
{
    lumenvideo::VideoObject::update(timeDelta);
    if (audioPlayer == nullptr || clip == nullptr)
    {
        return;
    }
    // The debug factor can change without a property being set, so the speed is derived afresh
    // here. Videos without an audio player have left above and keep what setProperty gave their
    // timer.
    speed = playbackSpeed();
    if (clip->getTimer()->getSpeed() != speed)
    {
        clip->getTimer()->setSpeed(speed);
    }
}

bool TarnVideoObject::isHiddenForPlayback()
{
    // The first call should find the object in its tree: without a parent the loop ends at once
    // and No is kept.
    if (underPausable == Known::Unknown)
    {
        underPausable = Known::No;
        for (lumenui::Object* ancestor = parent; ancestor != nullptr; ancestor = ancestor->getParent())
        {
            if (dynamic_cast<PausableObject*>(ancestor) != nullptr)
            {
                underPausable = Known::Yes;
                break;
            }
        }
    }
    if (underPausable == Known::Yes && tarn::paused)
    {
        return true;
    }
    return isHiddenByVisibility();
}
