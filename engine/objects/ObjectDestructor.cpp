#include "engine/objects/ObjectDestructor.h"

ObjectDestructor::ObjectDestructor(const stratum::String& name) : CountdownObject(name, 0.0f) {}

ObjectDestructor::ObjectDestructor(const ObjectDestructor& other) : CountdownObject(other) {}

ObjectDestructor::~ObjectDestructor()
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
