#include "engine/objects/DelayedCall.h"

#include "ui/Dataset.h"
#include "ui/PropertyDescription.h"

namespace
{

const char* const CALLBACK_EVENT = "callback";

} // namespace

lumenui::Object* DelayedCall::createInstance(const stratum::String& name)
{
    return new DelayedCall(name);
}

DelayedCall::DelayedCall(const stratum::String& name) : TarnObject(name) {}

DelayedCall::DelayedCall(const DelayedCall& other) : TarnObject(other), delay(other.delay) {}

DelayedCall::~DelayedCall()
{
    removal.cancel(getDataset());
}

DelayedCall* DelayedCall::clone() const
{
    return new DelayedCall(*this);
}

stratum::String DelayedCall::getClassName() const
{
    return "tarn.DelayedCall";
}

harray<lumenui::PropertyDescription> DelayedCall::getPropertyDescriptions() const
{
    harray<lumenui::PropertyDescription> descriptions = TarnObject::getPropertyDescriptions();
    descriptions += lumenui::PropertyDescription("delay", lumenui::PropertyDescription::FLOAT);
    return descriptions;
}

stratum::String DelayedCall::getProperty(const stratum::String& name)
{
    if (name == "delay")
    {
        return stratum::format("%f", delay);
    }
    return TarnObject::getProperty(name);
}

bool DelayedCall::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "delay")
    {
        delay = value.toFloat();
        return true;
    }
    return TarnObject::setProperty(name, value);
}

void DelayedCall::update(float timeDelta)
{
    TarnObject::update(timeDelta);
    lumenui::Dataset* owner = getDataset();
    // A negative delay has fired already (or was set so); without a dataset there is no queue to fire through.
    if (delay < 0.0f || owner == nullptr)
    {
        return;
    }
    delay -= timeDelta;
    if (delay >= 0.0f)
    {
        return;
    }
    // Both run from the queue in this order: the callback sees the call still in place.
    triggerEvent(CALLBACK_EVENT);
    removal.queue(this);
}
