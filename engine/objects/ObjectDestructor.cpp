#include "engine/objects/ObjectDestructor.h"

#include "ui/PropertyDescription.h"

ObjectDestructor::ObjectDestructor(const stratum::String& name) : TarnObject(name) {}

ObjectDestructor::ObjectDestructor(const ObjectDestructor& other) : TarnObject(other), delay(other.delay) {}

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

harray<lumenui::PropertyDescription> ObjectDestructor::getPropertyDescriptions() const
{
    harray<lumenui::PropertyDescription> descriptions = TarnObject::getPropertyDescriptions();
    descriptions += lumenui::PropertyDescription("delay", lumenui::PropertyDescription::FLOAT);
    return descriptions;
}

stratum::String ObjectDestructor::getProperty(const stratum::String& name)
{
    if (name == "delay")
    {
        return stratum::format("%f", static_cast<double>(delay));
    }
    return TarnObject::getProperty(name);
}

bool ObjectDestructor::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "delay")
    {
        delay = value.toFloat();
        return true;
    }
    return TarnObject::setProperty(name, value);
}

void ObjectDestructor::update(float timeDelta)
{
    TarnObject::update(timeDelta);
    // An unattached destructor does not count.
    if (getParent() == nullptr || delay < 0.0f)
    {
        return;
    }
    delay -= timeDelta;
    if (delay >= 0.0f)
    {
        return;
    }
    destruction.queue(getParent());
}

lumenui::Object* ObjectDestructor::createInstance(const stratum::String& name)
{
    return new ObjectDestructor(name);
}
