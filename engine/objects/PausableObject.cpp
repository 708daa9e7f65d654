/*
 * Swaps the time step for 0 while tarn::paused is set and still runs the base update, so the
 * subtree keeps being updated but whatever counts by that step stands still.
 */
#include "engine/objects/PausableObject.h"

#include "engine/Session.h"

PausableObject::PausableObject(const stratum::String& name) : lumenui::Object(name) {}

PausableObject::PausableObject(const PausableObject& other) = default;

PausableObject::~PausableObject() = default;

PausableObject* PausableObject::clone() const
{
    return new PausableObject(*this);
}

stratum::String PausableObject::getClassName() const
{
    return "tarn.PausableObject";
}

void PausableObject::update(float timeDelta)
{
    lumenui::Object::update(tarn::paused ? 0.0f : timeDelta);
}

lumenui::Object* PausableObject::createInstance(const stratum::String& name)
{
    return new PausableObject(name);
}
