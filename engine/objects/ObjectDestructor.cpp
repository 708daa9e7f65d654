#include "engine/objects/ObjectDestructor.h"

ObjectDestructor::ObjectDestructor(const stratum::String& name) : CountdownObject(name, 0.0f) {}

ObjectDestructor::ObjectDestructor(const ObjectDestructor& other) : CountdownObject(other) {}

ObjectDestructor::~ObjectDestructor()
{
    ObjectDestructor::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void ObjectDestructor::_onRetired()
{
    destruction.cancel(getDataset());
}

ObjectDestructor* ObjectDestructor::clone() const
{
    return new ObjectDestructor(*this);
}

stratum::String ObjectDestructor::getClassName() const
{
    return "tarn.ObjectDestructor";
}

void ObjectDestructor::update(float timeDelta)
{
    TarnObject::update(timeDelta);
    // An unattached destructor does not count.
    if (getParent() != nullptr && countDown(timeDelta))
    {
        destruction.queue(getParent());
    }
}

lumenui::Object* ObjectDestructor::createInstance(const stratum::String& name)
{
    return new ObjectDestructor(name);
}
