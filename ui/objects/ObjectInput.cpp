// lumenui::Object: input dispatch down the tree and hit testing.
#include "ui/objects/Object.h"

#include <cmath>

#include "ui/Dataset.h"
#include "ui/lumenui.h"

namespace lumenui
{

namespace
{

// Passes input events down the object tree and finds the object under a point. Except for
// onMouseCancel, a handler first checks that the object is eligible, then offers the event to the
// children from last to first, and runs the object's own underscore hook only if no child took it.
// Hit testing walks the children in the same order but decides by geometry, and the result for the
// cursor is kept until clearChildUnderCursor.
bool isInside(const planar::Rectangle& rect, const planar::Vector2& point)
{
    // Left and top edges are inside, right and bottom are not: x 0 with w 10 holds 0 but not 10,
    // so adjoining rectangles never share a point.
    return point.x >= rect.x && point.y >= rect.y && point.x < rect.x + rect.w && point.y < rect.y + rect.h;
}

// Offers the event to the children topmost first (a copy: handlers may change the tree), then to the hook.
template <typename Operation, typename Hook>
bool dispatch(const harray<Object*>& children, Operation operation, Hook hook)
{
    const harray<Object*> copy = children;
    for (int i = copy.size() - 1; i >= 0; --i)
    {
        if (operation(copy[i]))
        {
            return true;
        }
    }
    return hook();
}

} // namespace

bool Object::_isInputEligible() const
{
    // Only the parent's enabled state is asked for. A hidden parent keeps events from its children
    // because its own handler returns before dispatching.
    return visible && color.a > 0 && enabled && (parent == nullptr || parent->isDerivedEnabled());
}

bool Object::_isPointerEligible() const
{
    // Used for press and release only: moves, scrolls, keys and the other events still reach a
    // DisabledRecursive object. Plain Disabled does not block anything here.
    return _isInputEligible() && hitTest != DisabledRecursive;
}

bool Object::onMouseDown(int keyCode)
{
    if (!_isPointerEligible())
    {
        return false;
    }
    // The first hit-testable object on the press's way down takes the keyboard focus away.
    if (hitTest == Enabled && dataset != nullptr)
    {
        // Done before the dispatch, so that a handler further down can set the focus during this
        // press without this object removing it afterwards.
        dataset->removeFocus();
    }
    return dispatch(childObjects, [&](Object* child) { return child->onMouseDown(keyCode); },
                    [&] { return _onMouseDown(keyCode); });
}

bool Object::onMouseUp(int keyCode)
{
    if (!_isPointerEligible())
    {
        return false;
    }
    // Does not use dispatch because children that declined must hear of it when another takes the
    // release. With children A, B and C, if C declines and B accepts, this object's cancel hook
    // runs, then C is cancelled, and A is told nothing.
    const harray<Object*> copy = childObjects;
    harray<Object*> tried;
    for (int i = copy.size() - 1; i >= 0; --i)
    {
        if (!copy[i]->onMouseUp(keyCode))
        {
            tried.add(copy[i]);
            continue;
        }
        _onMouseCancel(keyCode);
        for (Object* child : tried)
        {
            child->onMouseCancel(keyCode);
        }
        return true;
    }
    return _onMouseUp(keyCode);
}

// Checks no eligibility, so an object hidden or disabled since the press can still drop its
// pressed state. Visits the whole subtree and returns false.
bool Object::onMouseCancel(int keyCode)
{
    _onMouseCancel(keyCode);
    const harray<Object*> copy = childObjects;
    for (int i = copy.size() - 1; i >= 0; --i)
    {
        copy[i]->onMouseCancel(keyCode);
    }
    return false;
}

bool Object::onMouseMove()
{
    if (!_isInputEligible())
    {
        return false;
    }
    return dispatch(childObjects, [&](Object* child) { return child->onMouseMove(); }, [&] { return _onMouseMove(); });
}

bool Object::onMouseScroll(float x, float y)
{
    if (!_isInputEligible())
    {
        return false;
    }
    return dispatch(childObjects, [&](Object* child) { return child->onMouseScroll(x, y); },
                    [&] { return _onMouseScroll(x, y); });
}

bool Object::onKeyDown(int keyCode)
{
    if (!_isInputEligible())
    {
        return false;
    }
    return dispatch(childObjects, [&](Object* child) { return child->onKeyDown(keyCode); },
                    [&] { return _onKeyDown(keyCode); });
}

bool Object::onKeyUp(int keyCode)
{
    if (!_isInputEligible())
    {
        return false;
    }
    return dispatch(childObjects, [&](Object* child) { return child->onKeyUp(keyCode); },
                    [&] { return _onKeyUp(keyCode); });
}

bool Object::onChar(int charCode)
{
    if (!_isInputEligible())
    {
        return false;
    }
    return dispatch(childObjects, [&](Object* child) { return child->onChar(charCode); },
                    [&] { return _onChar(charCode); });
}

bool Object::onTouch(const harray<planar::Vector2>& touches)
{
    if (!_isInputEligible())
    {
        return false;
    }
    return dispatch(childObjects, [&](Object* child) { return child->onTouch(touches); },
                    [&] { return _onTouch(touches); });
}

bool Object::onButtonDown(int buttonCode)
{
    if (!_isInputEligible())
    {
        return false;
    }
    return dispatch(childObjects, [&](Object* child) { return child->onButtonDown(buttonCode); },
                    [&] { return _onButtonDown(buttonCode); });
}

bool Object::onButtonUp(int buttonCode)
{
    if (!_isInputEligible())
    {
        return false;
    }
    return dispatch(childObjects, [&](Object* child) { return child->onButtonUp(buttonCode); },
                    [&] { return _onButtonUp(buttonCode); });
}

bool Object::_onMouseDown(int)
{
    return false;
}

bool Object::_onMouseUp(int)
{
    return false;
}

void Object::_onMouseCancel(int)
{
}

bool Object::_onMouseMove()
{
    return false;
}

bool Object::_onMouseScroll(float, float)
{
    return false;
}

bool Object::_onKeyDown(int)
{
    return false;
}

bool Object::_onKeyUp(int)
{
    return false;
}

bool Object::_onChar(int)
{
    return false;
}

bool Object::_onTouch(const harray<planar::Vector2>&)
{
    return false;
}

bool Object::_onButtonDown(int)
{
    return false;
}

bool Object::_onButtonUp(int)
{
    return false;
}

Object* Object::getChildUnderPoint(const planar::Vector2& point)
{
    // Does not look at enabled, so a disabled object can still be found. An object whose hitTest
    // is Disabled is passed over itself, but its children are searched.
    if (!visible || color.a == 0 || hitTest == DisabledRecursive)
    {
        return nullptr;
    }
    for (int i = childObjects.size() - 1; i >= 0; --i)
    {
        if (Object* found = childObjects[i]->getChildUnderPoint(point))
        {
            return found;
        }
    }
    if (hitTest == Enabled && isPointInside(point))
    {
        return this;
    }
    return nullptr;
}

Object* Object::getChildUnderPoint(float x, float y)
{
    return getChildUnderPoint(planar::Vector2(x, y));
}

bool Object::isPointInside(const planar::Vector2& point)
{
    // The absolute value keeps mirrored objects, such as scale -1, hittable.
    if (std::fabs(scaleFactor.x) < 0.0001f || std::fabs(scaleFactor.y) < 0.0001f)
    {
        return false;
    }
    for (const Object* o = this; o->parent != nullptr; o = o->parent)
    {
        // A clipping object is cut to its parent's bounds, so this object and each ancestor below
        // the root must pass.
        if (o->clip && !isInside(o->parent->getBoundingRect(nullptr), point))
        {
            return false;
        }
    }
    if (isPointInsideCallback != nullptr)
    {
        // The callback replaces only the final rectangle test; the scale and clip checks above
        // still apply.
        return isPointInsideCallback(this, point);
    }
    return isInside(planar::Rectangle(0.0f, 0.0f, rect.w, rect.h), transformToLocalSpace(point, nullptr));
}

Object* Object::getChildUnderCursor()
{
    // The separate flag lets a null result be cached too.
    if (!childUnderCursorValid)
    {
        childUnderCursor = getChildUnderPoint(getCursorPosition());
        childUnderCursorValid = true;
    }
    return childUnderCursor;
}

void Object::clearChildUnderCursor()
{
    childUnderCursor = nullptr;
    childUnderCursorValid = false;
}

} // namespace lumenui
