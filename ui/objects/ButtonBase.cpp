// lumenui::ButtonBase: the button behaviour mixed into UI objects: hover, press and the click decision.
#include "ui/objects/ButtonBase.h"

#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace lumenui
{

// Keeps the hovered and pushed flags of a button and decides from them whether a release is a
// click. Input handlers and update go through updateHover, which compares the owner with
// getHoverObject and triggers an event when the answer changes. Mouse keys and controller buttons
// share press and release and differ just in the list of allowed codes, so both work on the same
// pushed flag.
harray<int> ButtonBase::allowedKeys = harray<int>({1});
harray<int> ButtonBase::allowedButtons = harray<int>({11});

ButtonBase::ButtonBase() = default;

// The owner is left out on purpose: copied, it would make a clone act on the original object.
ButtonBase::ButtonBase(const ButtonBase& other) : hovered(other.hovered), pushed(other.pushed)
{
}

ButtonBase::~ButtonBase() = default;

stratum::String ButtonBase::getProperty(const stratum::String&)
{
    return "";
}

bool ButtonBase::setProperty(const stratum::String&, const stratum::String&)
{
    return false;
}

void ButtonBase::update(float)
{
    updateHover();
}

Object* ButtonBase::_getOwner()
{
    if (owner == nullptr)
    {
        // The cross-cast works only once the whole object is built; inside this class's
        // constructor it would give null, hence the look-up on first use.
        owner = dynamic_cast<Object*>(this);
    }
    return owner;
}

bool ButtonBase::isCursorInside()
{
    return _getOwner()->isPointInside(getCursorPosition());
}

Object* ButtonBase::getHoverObject()
{
    Object* self = _getOwner();
    Dataset* dataset = self->getDataset();
    const int index = self->getFocusIndex();
    if (dataset != nullptr && index >= 0)
    {
        Object* focused = dataset->getFocusedObject();
        const bool shown = focused != nullptr && focused->isEnabled() && focused->isVisible() && focused->getAlpha() > 0;
        // A hidden, disabled or fully transparent focused object counts as index -1, which no
        // index of 0 or more equals, so the cursor decides instead.
        if ((shown ? focused->getFocusIndex() : -1) == index)
        {
            return self;
        }
    }
    // The root's tree answers for the buttons in it. A button elsewhere (a scene's object, whose chapter's root is
    // the first object the chapter's file declares) is found from its own topmost ancestor: the root's tree would
    // never hold it, and the button could never be hovered nor pressed.
    Object* root = dataset != nullptr ? dataset->getRoot() : nullptr;
    if (root != nullptr && (self == root || self->isDescendantOf(root)))
    {
        return root->getChildUnderCursor();
    }
    if (self->getParent() != nullptr)
    {
        Object* top = self->getParent();
        while (top->getParent() != nullptr)
        {
            top = top->getParent();
        }
        return top->getChildUnderCursor();
    }
    return isCursorInside() ? self : nullptr;
}

bool ButtonBase::hasHoverObject()
{
    return getHoverObject() != nullptr;
}

void ButtonBase::updateHover()
{
    Object* self = _getOwner();
    const bool wasHovered = hovered;
    if (self->isEnabled() && (self->getParent() == nullptr || self->getParent()->isDerivedEnabled()))
    {
        // An ancestor above the button, or a child on top of it, may be the answer; only the owner
        // itself counts as hovered.
        hovered = getHoverObject() == self;
    }
    else
    {
        hovered = false;
        pushed = false;
    }
    if (hovered != wasHovered)
    {
        // Both flags are already up to date when handlers run.
        self->triggerEvent(hovered ? Event::HoverStarted : Event::HoverFinished, nullptr);
    }
}

bool ButtonBase::press(const harray<int>& allowed, int code)
{
    if (!allowed.contains(code))
    {
        return false;
    }
    // The cursor may have moved since the last update, so hover is refreshed before it is trusted.
    updateHover();
    if (!hovered)
    {
        return false;
    }
    pushed = true;
    return true;
}

bool ButtonBase::release(const harray<int>& allowed, int code)
{
    if (!allowed.contains(code))
    {
        return false;
    }
    updateHover();
    // Read before pushed is cleared. Pressed inside, dragged out and released gives true and
    // false: no click, and the press is over.
    const bool click = pushed && hovered;
    pushed = false;
    return click;
}

bool ButtonBase::_onMouseDown(int keyCode)
{
    return press(allowedKeys, keyCode);
}

bool ButtonBase::_onMouseUp(int keyCode)
{
    return release(allowedKeys, keyCode);
}

void ButtonBase::_onMouseCancel(int)
{
    pushed = false;
    updateHover();
}

bool ButtonBase::_onMouseMove()
{
    updateHover();
    return false;
}

bool ButtonBase::_onButtonDown(int buttonCode)
{
    return press(allowedButtons, buttonCode);
}

bool ButtonBase::_onButtonUp(int buttonCode)
{
    return release(allowedButtons, buttonCode);
}

} // namespace lumenui
