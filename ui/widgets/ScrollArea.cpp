// lumenui::ScrollArea: the scrolled content of a container: dragging, coasting and offset clamping.
#include "ui/widgets/ScrollArea.h"

#include <cmath>

#include "base/hutil.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/Event.h"
#include "ui/PropertyText.h"
#include "ui/lumenui.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollBar.h"

namespace lumenui
{

float ScrollArea::defaultDragMaxSpeed = 0.0f;

namespace
{

// The offset's value on one axis inside [min(parent - own, 0), 0], lower bound first.
float clampPosition(float position, float parentSize, float ownSize)
{
    const float lower = std::min(parentSize - ownSize, 0.0f);
    if (position < lower)
    {
        return lower;
    }
    return position > 0.0f ? 0.0f : position;
}

// A scroll area inside a container that it does not fit into on some axis.
bool isScrollableArea(Object* object)
{
    ScrollArea* area = dynamic_cast<ScrollArea*>(object);
    return area != nullptr && area->isScrollable();
}

} // namespace

ScrollArea::ScrollArea(const stratum::String& name) : Object(name), ButtonBase()
{
    dragMaxSpeed = defaultDragMaxSpeed;
    clip = true;
    debugColor = lumen::Color(255, 255, 0, 32);
}

ScrollArea::ScrollArea(const ScrollArea& other)
    : Object(other), ButtonBase(other), allowDrag(other.allowDrag), inertia(other.inertia),
      dragThreshold(other.dragThreshold), dragMaxSpeed(other.dragMaxSpeed), swapScrollWheels(other.swapScrollWheels)
{
}

ScrollArea::~ScrollArea()
{
    ScrollArea::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void ScrollArea::_onRetired()
{
    // A container must not keep pointing at an area deleted while still attached to it.
    if (Container* container = dynamic_cast<Container*>(parent); container != nullptr &&
                                                                  container->getScrollArea() == this)
    {
        container->setScrollArea(nullptr);
    }
}

ScrollArea* ScrollArea::clone() const
{
    return new ScrollArea(*this);
}

stratum::String ScrollArea::getClassName() const
{
    return "ScrollArea";
}

Object* ScrollArea::createInstance(const stratum::String& name)
{
    return new ScrollArea(name);
}

void ScrollArea::notifyEvent(const stratum::String& type, EventArgs* args)
{
    Object::notifyEvent(type, args);
    if (type == Event::AttachedToObject)
    {
        if (Container* container = dynamic_cast<Container*>(parent))
        {
            container->setScrollArea(this);
        }
    }
    else if (type == Event::DetachedFromObject)
    {
        Container* container = dynamic_cast<Container*>(parent);
        if (container != nullptr && container->getScrollArea() == this)
        {
            container->setScrollArea(nullptr);
        }
    }
    else if (type == Event::Resized)
    {
        setScrollOffset(getScrollOffset());
    }
}

harray<PropertyDescription> ScrollArea::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("allow_drag", PropertyDescription::BOOL);
        own += PropertyDescription("inertia", PropertyDescription::FLOAT);
        own += PropertyDescription("drag_threshold", PropertyDescription::FLOAT);
        own += PropertyDescription("drag_max_speed", PropertyDescription::FLOAT);
        own += PropertyDescription("swap_scroll_wheels", PropertyDescription::BOOL);
    }
    return Object::getPropertyDescriptions() + own;
}

stratum::String ScrollArea::getProperty(const stratum::String& name)
{
    if (name == "allow_drag")
    {
        return boolText(allowDrag);
    }
    if (name == "inertia")
    {
        return stratum::String(inertia);
    }
    if (name == "drag_threshold")
    {
        return stratum::String(dragThreshold);
    }
    if (name == "drag_max_speed")
    {
        return stratum::String(dragMaxSpeed);
    }
    if (name == "swap_scroll_wheels")
    {
        return boolText(swapScrollWheels);
    }
    const stratum::String value = ButtonBase::getProperty(name);
    return value != "" ? value : Object::getProperty(name);
}

bool ScrollArea::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "allow_drag")
    {
        allowDrag = value.toBool();
    }
    else if (name == "inertia")
    {
        inertia = value.toFloat();
    }
    else if (name == "drag_threshold")
    {
        dragThreshold = value.toFloat();
    }
    else if (name == "drag_max_speed")
    {
        dragMaxSpeed = value.toFloat();
    }
    else if (name == "swap_scroll_wheels")
    {
        swapScrollWheels = value.toBool();
    }
    else
    {
        return Object::setProperty(name, value);
    }
    return true;
}

planar::Vector2 ScrollArea::getScrollOffset() const
{
    // Subtracted from 0 so that a resting area reads 0, not -0.
    return planar::Vector2(0.0f - rect.x, 0.0f - rect.y);
}

void ScrollArea::setScrollOffset(float x, float y)
{
    rect.x = 0.0f - x;
    rect.y = 0.0f - y;
    if (parent != nullptr)
    {
        rect.x = clampPosition(rect.x, parent->getWidth(), rect.w);
        rect.y = clampPosition(rect.y, parent->getHeight(), rect.h);
    }
}

void ScrollArea::setScrollOffset(const planar::Vector2& value)
{
    setScrollOffset(value.x, value.y);
}

void ScrollArea::snapScrollOffset()
{
    const planar::Vector2 offset = getScrollOffset();
    setScrollOffset((float)stratum::roundInt(offset.x), (float)stratum::roundInt(offset.y));
}

bool ScrollArea::isScrollable() const
{
    const Container* container = dynamic_cast<const Container*>(parent);
    return container != nullptr && (rect.w > container->getWidth() || rect.h > container->getHeight());
}

bool ScrollArea::isScrolling() const
{
    return !pushed && (dragSpeed.x != 0.0f || dragSpeed.y != 0.0f);
}

void ScrollArea::_adjustDragSpeed()
{
    lastScrollOffset = getScrollOffset();
    dragTimer = planar::Vector2();
    // The bars may change the speed so that the motion ends on their grid.
    if (Container* container = dynamic_cast<Container*>(parent))
    {
        for (ScrollBar* bar : {container->getScrollBarH(), container->getScrollBarV()})
        {
            if (bar != nullptr)
            {
                bar->snapToGrid();
            }
        }
    }
}

bool ScrollArea::_passesPressGate() const
{
    return hitTest != DisabledRecursive && visible && color.a > 0 && enabled &&
           (parent == nullptr || parent->isDerivedEnabled());
}

Object* ScrollArea::getHoverObject()
{
    if (dragging)
    {
        return isCursorInside() ? this : nullptr;
    }
    Object* hover = ButtonBase::getHoverObject();
    if (!overrideHoverMode || hover == nullptr || hover == this || isScrollableArea(hover))
    {
        return hover;
    }
    // The press belongs to the nearest scrollable area above the object under the cursor.
    for (Object* ancestor = hover->getParent(); ancestor != nullptr; ancestor = ancestor->getParent())
    {
        if (ancestor == this)
        {
            return isCursorInside() ? this : nullptr;
        }
        if (isScrollableArea(ancestor) && ancestor->getChildUnderCursor() == hover)
        {
            return hover;
        }
    }
    return hover;
}

bool ScrollArea::onMouseDown(int keyCode)
{
    if (allowDrag && _passesPressGate())
    {
        overrideHoverMode = true;
        ButtonBase::_onMouseDown(keyCode);
        overrideHoverMode = false;
        if (pushed)
        {
            clickPosition = getCursorPosition();
        }
    }
    return Object::onMouseDown(keyCode);
}

bool ScrollArea::onMouseUp(int keyCode)
{
    if (allowDrag && _passesPressGate())
    {
        dragging = false;
        _adjustDragSpeed();
        if (ButtonBase::_onMouseUp(keyCode))
        {
            return true;
        }
    }
    return Object::onMouseUp(keyCode);
}

void ScrollArea::_onMouseCancel(int)
{
    pushed = false;
    updateHover();
}

bool ScrollArea::_onMouseMove()
{
    if (allowDrag)
    {
        updateHover();
    }
    return false;
}

bool ScrollArea::_onMouseScroll(float x, float y)
{
    // The wheel moves the content only through the container's scroll bars; without one the event is left to
    // the objects below.
    Container* container = dynamic_cast<Container*>(parent);
    if (container == nullptr || !container->isPointInside(getCursorPosition()))
    {
        return false;
    }
    const float a = swapScrollWheels ? y : x;
    const float b = swapScrollWheels ? x : y;
    bool scrolled = false;
    for (ScrollBar* bar : {container->getScrollBarV(), container->getScrollBarH()})
    {
        if (bar != nullptr)
        {
            bar->addScrollValue(bar->calcScrollMove(a, b));
            scrolled = true;
        }
    }
    return scrolled;
}

bool ScrollArea::_onButtonDown(int buttonCode)
{
    return ButtonBase::_onButtonDown(buttonCode);
}

bool ScrollArea::_onButtonUp(int buttonCode)
{
    return ButtonBase::_onButtonUp(buttonCode);
}

void ScrollArea::update(float timeDelta)
{
    Object::update(timeDelta);
    if (allowDrag && parent != nullptr)
    {
        _updateDrag(timeDelta);
    }
    if (!dragging && inertia > 0.0f && !pushed && (dragSpeed.x != 0.0f || dragSpeed.y != 0.0f))
    {
        _updateCoasting(timeDelta);
    }
    else
    {
        dragTimer = planar::Vector2();
        // Without coasting a released area is at rest; a speed kept from the drag would make the next press
        // count as catching a motion and turn it into a drag at once, cancelling the child it was meant for.
        if (!dragging && !pushed && inertia <= 0.0f)
        {
            dragSpeed = planar::Vector2();
        }
    }
}

void ScrollArea::_updateDrag(float timeDelta)
{
    updateHover();
    planar::Vector2 position = getCursorPosition();
    if (pushed && !dragging)
    {
        const bool moving = dragSpeed.x != 0.0f || dragSpeed.y != 0.0f;
        const bool beyondThreshold = std::fabs(clickPosition.x - position.x) >= dragThreshold ||
                                     std::fabs(clickPosition.y - position.y) >= dragThreshold;
        if ((moving || beyondThreshold) && isScrollable())
        {
            dragging = true;
            clickScrollOffset = getScrollOffset();
            lastPosition = position;
            // A button under the pointer must not click once the content moves.
            const harray<Object*> children = childObjects;
            for (Object* child : children)
            {
                child->onMouseCancel(0);
            }
        }
        else
        {
            // A press stops a coasting motion where it is.
            dragSpeed = planar::Vector2();
            snapScrollOffset();
        }
    }
    if (!dragging)
    {
        return;
    }
    // With a finger the followed position moves half-way towards it each frame, which smooths the jitter.
    if (lumen::mainWindow != nullptr && lumen::mainWindow->getInputMode() == lumen::InputMode::TOUCH &&
        position != lastPosition)
    {
        position = lastPosition + (position - lastPosition) * 0.5f;
    }
    setScrollOffset(clickScrollOffset + (clickPosition - position) / getDerivedScale());
    // A frame without time keeps the speed of the last one rather than dividing by zero.
    if (timeDelta > 0.0f)
    {
        dragSpeed = (position - lastPosition) / timeDelta;
        const float speed = std::sqrt(dragSpeed.x * dragSpeed.x + dragSpeed.y * dragSpeed.y);
        if (dragMaxSpeed > 0.0f && speed > dragMaxSpeed)
        {
            dragSpeed *= dragMaxSpeed / speed;
        }
    }
    lastPosition = position;
    _adjustDragSpeed();
}

void ScrollArea::_updateCoasting(float timeDelta)
{
    dragTimer += planar::Vector2(timeDelta, timeDelta);
    float* speeds[2] = {&dragSpeed.x, &dragSpeed.y};
    float* timers[2] = {&dragTimer.x, &dragTimer.y};
    float* starts[2] = {&lastScrollOffset.x, &lastScrollOffset.y};
    float displacement[2] = {0.0f, 0.0f};
    for (int axis = 0; axis < 2; ++axis)
    {
        float& v = *speeds[axis];
        float& t = *timers[axis];
        if (v == 0.0f)
        {
            continue;
        }
        const float stopTime = std::fabs(v) / inertia;
        if (stopTime > t)
        {
            displacement[axis] = v * t - stratum::sign(v) * inertia * t * t * 0.5f;
        }
        else
        {
            // Stopped: the start moves by the whole braking distance.
            *starts[axis] -= stratum::sign(v) * inertia * stopTime * stopTime * 0.5f;
            v = 0.0f;
            t = 0.0f;
        }
    }
    const planar::Vector2 before = getScrollOffset();
    setScrollOffset(lastScrollOffset - planar::Vector2(displacement[0], displacement[1]));
    snapScrollOffset();
    const planar::Vector2 after = getScrollOffset();
    const float beforeValues[2] = {before.x, before.y};
    const float afterValues[2] = {after.x, after.y};
    for (int axis = 0; axis < 2; ++axis)
    {
        // An edge, or a snapped position that no longer moves, ends the motion on that axis.
        if (beforeValues[axis] == afterValues[axis])
        {
            *starts[axis] = beforeValues[axis];
            *speeds[axis] = 0.0f;
            *timers[axis] = 0.0f;
        }
    }
}

void ScrollArea::stopMotion()
{
    dragging = false;
    pushed = false;
    dragSpeed = planar::Vector2();
    dragTimer = planar::Vector2();
}

} // namespace lumenui
