#include "engine/objects/DelayedCall.h"

#include "ui/Dataset.h"

namespace
{

const char* const CALLBACK_EVENT = "callback";

} // namespace

lumenui::Object* DelayedCall::createInstance(const stratum::String& name)
{
    return new DelayedCall(name);
}

DelayedCall::DelayedCall(const stratum::String& name) : CountdownObject(name, 1.0f) {}

DelayedCall::DelayedCall(const DelayedCall& other) : CountdownObject(other) {}

DelayedCall::~DelayedCall()
{
    DelayedCall::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void DelayedCall::_onRetired()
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

void DelayedCall::update(float timeDelta)
{
    TarnObject::update(timeDelta);
    // Without a dataset there is no queue to fire through.
    if (getDataset() == nullptr || !countDown(timeDelta))
    {
        return;
    }
    // Both run from the queue in this order: the callback sees the call still in place.
    triggerEvent(CALLBACK_EVENT);
    removal.queue(this);
}
