// lumenui::Object: attaching, detaching and copying children.
#include "ui/objects/Object.h"

#include "ui/Animator.h"
#include "ui/Event.h"
#include "ui/Exceptions.h"

namespace lumenui
{

Object::Object(const stratum::String& name) : BaseObject(name)
{
}

Object::Object(const Object& other) : BaseObject(other)
{
}

Object::~Object() = default;

Object* Object::clone() const
{
    return new Object(*this);
}

stratum::String Object::getClassName() const
{
    return "Object";
}

void Object::addChild(BaseObject* child)
{
    if (child->parent != nullptr)
    {
        throw _ObjectHasParentException(child->getName(), name);
    }
    if (child == this || isDescendantOf(child))
    {
        throw stratum::_Exception("Cannot attach object '" + child->getName() + "' to object '" + name +
                                      "', the object would become its own descendant.",
                                  __FILE__, __LINE__);
    }
    if (Object* object = dynamic_cast<Object*>(child))
    {
        childObjects.add(object);
        sortChildren();
    }
    else if (Animator* animator = dynamic_cast<Animator*>(child))
    {
        childAnimators.add(animator);
    }
    child->parent = this;
    child->notifyEvent(Event::AttachedToObject, nullptr);
}

void Object::removeChild(BaseObject* child)
{
    if (child->parent != this)
    {
        throw _ObjectNotChildException(child->getName(), name);
    }
    child->notifyEvent(Event::DetachedFromObject, nullptr);
    if (Object* object = dynamic_cast<Object*>(child))
    {
        childObjects.remove(object);
    }
    else if (Animator* animator = dynamic_cast<Animator*>(child))
    {
        childAnimators.remove(animator);
    }
    child->parent = nullptr;
}

void Object::cloneChildren(const harray<Object*>& objects, const harray<Animator*>& animators)
{
    for (Object* object : objects)
    {
        Object* copy = object->clone();
        addChild(copy);
        copy->cloneChildren(object->childObjects, object->childAnimators);
    }
    for (Animator* animator : animators)
    {
        addChild(animator->clone());
    }
}

} // namespace lumenui
