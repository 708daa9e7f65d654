// lumenui::Object: the visual node of the UI tree; here its attach, detach, register and clone operations.
#pragma once

#include "base/hcontainer.h"
#include "ui/BaseObject.h"

namespace lumenui
{

class Object : public BaseObject
{
public:
    explicit Object(const stratum::String& name);
    Object(const Object& other);
    ~Object() override;

    Object* clone() const override;
    stratum::String getClassName() const override;

    // Child objects join the z-ordered object list, animators the animator list; the child is then notified
    // AttachedToObject. Throws _ObjectHasParentException for a child that has a parent, and refuses to attach
    // this object or one of its ancestors, which would make a cycle.
    void addChild(BaseObject* child);
    // Notifies DetachedFromObject while the child is still attached, then detaches it; throws
    // _ObjectNotChildException for a node that is not a child of this object.
    void removeChild(BaseObject* child);
    // Attaches copies of the given objects (with copies of their subtrees, depth first) and animators.
    void cloneChildren(const harray<Object*>& objects, const harray<Animator*>& animators);
};

} // namespace lumenui
