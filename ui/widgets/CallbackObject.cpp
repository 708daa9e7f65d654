// lumenui::CallbackObject: an object whose drawing and per-frame update are plain functions set by the embedding
// code.
#include "ui/widgets/CallbackObject.h"

namespace lumenui
{

CallbackObject::CallbackObject(const stratum::String& name) : Object(name)
{
}

CallbackObject::CallbackObject(const CallbackObject& other) = default;

CallbackObject::~CallbackObject() = default;

CallbackObject* CallbackObject::clone() const
{
    return new CallbackObject(*this);
}

stratum::String CallbackObject::getClassName() const
{
    return "CallbackObject";
}

Object* CallbackObject::createInstance(const stratum::String& name)
{
    return new CallbackObject(name);
}

void CallbackObject::update(float timeDelta)
{
    if (updateCallback != nullptr)
    {
        updateCallback(timeDelta);
    }
    Object::update(timeDelta);
}

void CallbackObject::_draw()
{
    if (drawCallback != nullptr)
    {
        drawCallback(this);
    }
}

} // namespace lumenui
