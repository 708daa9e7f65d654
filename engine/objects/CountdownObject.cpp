/*
 * Stores a delay that scripts can read and write as a property, and gives derived classes
 * countDown to call from their update.
 */
#include "engine/objects/CountdownObject.h"

#include "ui/PropertyDescription.h"

namespace
{

const char* const DELAY = "delay";

} // namespace

CountdownObject::CountdownObject(const stratum::String& name, float delay) : TarnObject(name), delay(delay) {}

CountdownObject::CountdownObject(const CountdownObject& other) : TarnObject(other), delay(other.delay) {}

harray<lumenui::PropertyDescription> CountdownObject::getPropertyDescriptions() const
{
    harray<lumenui::PropertyDescription> descriptions = TarnObject::getPropertyDescriptions();
    descriptions += lumenui::PropertyDescription(DELAY, lumenui::PropertyDescription::FLOAT);
    return descriptions;
}

stratum::String CountdownObject::getProperty(const stratum::String& name)
{
    if (name == DELAY)
    {
        return stratum::format("%f", static_cast<double>(delay));
    }
    return TarnObject::getProperty(name);
}

bool CountdownObject::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == DELAY)
    {
        // Setting 0 or more arms the countdown again, even after it has fired.
        delay = value.toFloat();
        return true;
    }
    return TarnObject::setProperty(name, value);
}

bool CountdownObject::countDown(float timeDelta)
{
    if (delay < 0.0f)
    {
        return false;
    }
    // From 1.0 with steps of 0.6 the delay goes to 0.4 (false), then -0.2 (true); later calls stop
    // at the check above. Exactly 0 has not fired yet.
    delay -= timeDelta;
    return delay < 0.0f;
}
