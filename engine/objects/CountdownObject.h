// CountdownObject: an engine object with a "delay" in seconds that counts down as it is updated and fires once when
// it drops below 0; the common part of DelayedCall and ObjectDestructor.
#pragma once

#include "engine/objects/TarnObject.h"

class CountdownObject : public TarnObject
{
public:
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    float getDelay() const { return delay; }
    void setDelay(float value) { delay = value; }

protected:
    CountdownObject(const stratum::String& name, float delay);
    // Copies the delay.
    CountdownObject(const CountdownObject& other);
    CountdownObject& operator=(const CountdownObject&) = delete;

    // Counts the delay down by the time step; true once, when it drops below 0. A negative delay has fired (or was
    // set so) and counts no further.
    bool countDown(float timeDelta);

private:
    float delay;
};
