/*
 * Lets the user drag a container by one of its children. Each update compares the pointer with its
 * state in the previous one: a press on the container is remembered, enough movement turns it into
 * a drag, and a release ends it. While dragging, the container either moves itself or leaves the
 * move to an UpdatePosition handler, which can read the wanted position from new_x and new_y. A
 * click-through container takes no hits except for the moment in which a new press is tested.
 */
#include "engine/objects/DraggableContainer.h"

#include "base/hstring.h"
#include "engine/Session.h"
#include "engine/ui/CameraState.h"
#include "engine/ui/UI.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"

namespace
{

const char* const BEGIN_DRAG = "BeginDrag";
const char* const END_DRAG = "EndDrag";
const char* const UPDATE_POSITION = "UpdatePosition";

using tarn::uiRoot;

} // namespace

DraggableContainer::DraggableContainer(const stratum::String& name) : lumenui::Container(name)
{
    debugColor = lumen::Color(255, 0, 0, 32);
}

// A press or drag in progress is not carried over to the copy.
DraggableContainer::DraggableContainer(const DraggableContainer& other)
    : lumenui::Container(other), draggable(other.draggable), clickThrough(other.clickThrough)
{
}

DraggableContainer::~DraggableContainer() = default;

DraggableContainer* DraggableContainer::clone() const
{
    return new DraggableContainer(*this);
}

stratum::String DraggableContainer::getClassName() const
{
    return "tarn.DraggableContainer";
}

lumenui::Object* DraggableContainer::createInstance(const stratum::String& name)
{
    return new DraggableContainer(name);
}

harray<lumenui::PropertyDescription> DraggableContainer::getPropertyDescriptions() const
{
    using P = lumenui::PropertyDescription;
    harray<P> descriptions = lumenui::Container::getPropertyDescriptions();
    descriptions += P("draggable", P::BOOL);
    descriptions += P("clickThrough", P::BOOL);
    descriptions += P("new_x", P::FLOAT);
    descriptions += P("new_y", P::FLOAT);
    return descriptions;
}

stratum::String DraggableContainer::getProperty(const stratum::String& name)
{
    if (name == "draggable")
    {
        return draggable ? "1" : "0";
    }
    if (name == "clickThrough")
    {
        return clickThrough ? "1" : "0";
    }
    if (name == "new_x")
    {
        return stratum::format("%f", static_cast<double>(newPosition.x));
    }
    if (name == "new_y")
    {
        return stratum::format("%f", static_cast<double>(newPosition.y));
    }
    return lumenui::Container::getProperty(name);
}

bool DraggableContainer::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "draggable")
    {
        draggable = value.toBool();
        // Switching dragging off in the middle of a drag ends it at once, with its EndDrag event.
        if (!draggable)
        {
            endDrag();
        }
        return true;
    }
    if (name == "clickThrough")
    {
        setClickThrough(value.toBool());
        return true;
    }
    return lumenui::Container::setProperty(name, value);
}

void DraggableContainer::setClickThrough(bool value)
{
    clickThrough = value;
    // The recursive mode takes the children out of hit testing too. Switching back sets Enabled,
    // whatever mode was set before.
    setHitTest(value ? DisabledRecursive : Enabled);
}

// Only children count, not the container's own area: gaps between them miss, and an empty
// container is never hit.
bool DraggableContainer::isPointInside(const planar::Vector2& point)
{
    if (clickThrough)
    {
        return false;
    }
    for (lumenui::Object* child : childObjects)
    {
        if (child->isVisible() && child->getAlpha() > 0 && child->getHitTest() == Enabled &&
            child->isPointInside(point))
        {
            return true;
        }
    }
    return false;
}

void DraggableContainer::endDrag()
{
    // Called on release and from setProperty; the flag makes sure that each drag fires EndDrag
    // just once.
    if (dragging)
    {
        dragging = false;
        triggerEvent(END_DRAG);
    }
}

void DraggableContainer::update(float timeDelta)
{
    // A locked scene or a pause counts as the pointer being up, so either one ends a running drag.
    // If the pointer is still held afterwards, that counts as a new press.
    const bool down = tarn::ui != nullptr && tarn::ui->isPrimaryPointerDown() && !tarn::sceneLocked && !tarn::paused;
    const planar::Vector2 cursor = lumenui::getCursorPosition();
    if (down && !pointerWasDown && draggable)
    {
        const bool wasClickThrough = clickThrough;
        if (wasClickThrough)
        {
            // Found under the cursor only while it takes hits.
            setClickThrough(false);
        }
        lumenui::Object* root = uiRoot();
        if (root != nullptr && isPointInside(cursor))
        {
            if (wasClickThrough)
            {
                // The root's current answer may come from when this container took no hits, so it
                // is cleared to be looked up again.
                root->clearChildUnderCursor();
            }
            lumenui::Object* top = root->getChildUnderCursor();
            // Something else lying on top at the cursor keeps the press for itself.
            if (top != nullptr && (top == this || top->isDescendantOf(this)))
            {
                pressPosition = cursor;
                pressed = true;
            }
        }
        if (wasClickThrough)
        {
            setClickThrough(true);
        }
    }
    if (!down && pointerWasDown)
    {
        endDrag();
        pressed = false;
    }
    if (pressed)
    {
        const planar::Vector2 moved = cursor - pressPosition;
        // Compares squared distance with 1% of the area, so small movements remain clicks: a 200
        // by 50 container gives 100, a drag after more than 10 units.
        if (moved.x * moved.x + moved.y * moved.y > 0.01f * getWidth() * getHeight())
        {
            dragging = true;
            pressed = false;
            triggerEvent(BEGIN_DRAG);
            if (clickThrough)
            {
                // Neither the camera nor the objects under the press may take this gesture as theirs.
                if (tarn::ui != nullptr && tarn::ui->getCameraState() != nullptr)
                {
                    tarn::ui->getCameraState()->mode = tarn::CameraState::Idle;
                }
                if (parent != nullptr)
                {
                    parent->onMouseCancel(1);
                }
            }
            const planar::Vector2 local = parent != nullptr ? parent->transformToLocalSpace(cursor) : cursor;
            // Measured where the drag starts, not at the press, so the container does not jump: at
            // position 40 with the cursor at 111 the offset is 71, and the first target is 40
            // again. Positions are relative to the parent, hence the conversion.
            grabOffset = local - getPosition();
        }
    }
    if (dragging)
    {
        const planar::Vector2 local = parent != nullptr ? parent->transformToLocalSpace(cursor) : cursor;
        const planar::Vector2 target = local - grabOffset;
        if (target.x != getX() || target.y != getY())
        {
            // Stored before the event so that the handler finds it in new_x and new_y. With a
            // handler present the container is not moved here, and the event is triggered on each
            // update until position and target agree.
            newPosition = target;
            if (hasEvent(UPDATE_POSITION))
            {
                triggerEvent(UPDATE_POSITION);
            }
            else
            {
                setPosition(target);
            }
        }
    }
    // Kept for the next update, which recognises a press or release by the difference.
    pointerWasDown = down;
    lumenui::Container::update(timeDelta);
}
