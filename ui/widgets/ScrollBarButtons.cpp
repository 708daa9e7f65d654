/*
 * Builds the four buttons of a scroll bar, which hold no scrolling logic of their own. Each
 * constructor registers callbacks to ScrollBar handlers, so a click or a press on the slider ends
 * up in the bar's code. Each notifyEvent lets ImageButton handle the event and then hands the
 * button, its role and the event type to ScrollBar::_notifyButton. The createInstance functions
 * need only a name, because the constructor has already wired the handlers.
 */
#include "ui/widgets/ScrollBarButtons.h"

#include "ui/CallbackEvent.h"
#include "ui/Event.h"
#include "ui/widgets/ScrollBar.h"

namespace lumenui
{

ScrollBarButtonBackground::ScrollBarButtonBackground(const stratum::String& name) : ImageButton(name)
{
    registerEvent(Event::Click, new CallbackEvent(&ScrollBar::_clickScrollBackground));
}

ScrollBarButtonBackground* ScrollBarButtonBackground::clone() const
{
    // The copy constructor does not run the body of the named constructor, so the clone's handlers
    // are whatever ImageButton's copy carries over.
    return new ScrollBarButtonBackground(*this);
}

stratum::String ScrollBarButtonBackground::getClassName() const
{
    return "ScrollBarButtonBackground";
}

void ScrollBarButtonBackground::notifyEvent(const stratum::String& type, EventArgs* args)
{
    // The base goes first, so the bar is told about a button that has already reacted to the
    // event.
    ImageButton::notifyEvent(type, args);
    ScrollBar::_notifyButton(this, ScrollBar::Background, type);
}

Object* ScrollBarButtonBackground::createInstance(const stratum::String& name)
{
    return new ScrollBarButtonBackground(name);
}

ScrollBarButtonSlider::ScrollBarButtonSlider(const stratum::String& name) : ImageButton(name)
{
    // A drag needs its starting point as well as its end, hence two handlers on this button.
    registerEvent(Event::MouseDown, new CallbackEvent(&ScrollBar::_mouseDownSlider));
    registerEvent(Event::Click, new CallbackEvent(&ScrollBar::_clickSlider));
}

ScrollBarButtonSlider* ScrollBarButtonSlider::clone() const
{
    return new ScrollBarButtonSlider(*this);
}

stratum::String ScrollBarButtonSlider::getClassName() const
{
    return "ScrollBarButtonSlider";
}

void ScrollBarButtonSlider::notifyEvent(const stratum::String& type, EventArgs* args)
{
    ImageButton::notifyEvent(type, args);
    // The role constant must match the class, since it is what names the button's part to the bar.
    ScrollBar::_notifyButton(this, ScrollBar::Slider, type);
}

Object* ScrollBarButtonSlider::createInstance(const stratum::String& name)
{
    return new ScrollBarButtonSlider(name);
}

ScrollBarButtonForward::ScrollBarButtonForward(const stratum::String& name) : ImageButton(name)
{
    registerEvent(Event::Click, new CallbackEvent(&ScrollBar::_clickScrollForward));
}

ScrollBarButtonForward* ScrollBarButtonForward::clone() const
{
    return new ScrollBarButtonForward(*this);
}

stratum::String ScrollBarButtonForward::getClassName() const
{
    return "ScrollBarButtonForward";
}

void ScrollBarButtonForward::notifyEvent(const stratum::String& type, EventArgs* args)
{
    ImageButton::notifyEvent(type, args);
    ScrollBar::_notifyButton(this, ScrollBar::Forward, type);
}

Object* ScrollBarButtonForward::createInstance(const stratum::String& name)
{
    return new ScrollBarButtonForward(name);
}

ScrollBarButtonBackward::ScrollBarButtonBackward(const stratum::String& name) : ImageButton(name)
{
    registerEvent(Event::Click, new CallbackEvent(&ScrollBar::_clickScrollBackward));
}

ScrollBarButtonBackward* ScrollBarButtonBackward::clone() const
{
    return new ScrollBarButtonBackward(*this);
}

stratum::String ScrollBarButtonBackward::getClassName() const
{
    return "ScrollBarButtonBackward";
}

void ScrollBarButtonBackward::notifyEvent(const stratum::String& type, EventArgs* args)
{
    ImageButton::notifyEvent(type, args);
    ScrollBar::_notifyButton(this, ScrollBar::Backward, type);
}

Object* ScrollBarButtonBackward::createInstance(const stratum::String& name)
{
    return new ScrollBarButtonBackward(name);
}

} // namespace lumenui
