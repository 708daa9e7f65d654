#include "engine/objects/DelayedCall.h"

#include "ui/Dataset.h"
#include "ui/EventArgs.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/PropertyDescription.h"

namespace
{

const char* const CALLBACK_EVENT = "callback";

} // namespace

lumenui::Object* DelayedCall::createInstance(const stratum::String& name)
{
    return new DelayedCall(name);
}

DelayedCall::DelayedCall(const stratum::String& name)
    : lumenui::Object(name),
      removal(std::make_unique<lumenui::MemberCallbackEvent<DelayedCall>>(this, &DelayedCall::remove))
{
}

DelayedCall::DelayedCall(const DelayedCall& other)
    : lumenui::Object(other), delay(other.delay),
      removal(std::make_unique<lumenui::MemberCallbackEvent<DelayedCall>>(this, &DelayedCall::remove))
{
}

DelayedCall::~DelayedCall()
{
    lumenui::Dataset* owner = getDataset();
    if (owner != nullptr)
    {
        owner->removeCallbackFromQueue(removal.get());
        // The removal may be the handler running right now: the dataset deletes it once it has returned.
        if (owner->_adoptIfExecuting(removal.get()))
        {
            (void)removal.release();
        }
    }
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
    harray<lumenui::PropertyDescription> descriptions = lumenui::Object::getPropertyDescriptions();
    descriptions += lumenui::PropertyDescription("delay", lumenui::PropertyDescription::FLOAT);
    return descriptions;
}

stratum::String DelayedCall::getProperty(const stratum::String& name)
{
    if (name == "delay")
    {
        return stratum::format("%f", delay);
    }
    return lumenui::Object::getProperty(name);
}

bool DelayedCall::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "delay")
    {
        delay = value.toFloat();
        return true;
    }
    return lumenui::Object::setProperty(name, value);
}

void DelayedCall::update(float timeDelta)
{
    lumenui::Object::update(timeDelta);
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
    triggerEvent(CALLBACK_EVENT);
    owner->queueCallback(removal.get(), new lumenui::EventArgs(static_cast<lumenui::Object*>(this)));
}

void DelayedCall::remove(lumenui::EventArgs*)
{
    getDataset()->destroyObjects(this);
}
