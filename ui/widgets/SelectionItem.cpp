// lumenui::SelectionItem: the items of the selection containers (list-box items, grid cells, tree nodes).
#include "ui/widgets/SelectionItem.h"

#include "platform/RenderSystem.h"
#include "ui/Event.h"
#include "ui/widgets/SelectionContainer.h"

namespace lumenui
{

template <typename Base> SelectionItem<Base>::SelectionItem(const stratum::String& name) : Base(name), ButtonBase()
{
}

template <typename Base>
SelectionItem<Base>::SelectionItem(const SelectionItem& other) : Base(other), ButtonBase(other)
{
}

template <typename Base> SelectionItem<Base>::~SelectionItem() = default;

template <typename Base> stratum::String SelectionItem<Base>::getProperty(const stratum::String& name)
{
    return Base::getProperty(name);
}

template <typename Base> bool SelectionItem<Base>::setProperty(const stratum::String& name, const stratum::String& value)
{
    return Base::setProperty(name, value);
}

template <typename Base> lumen::Color SelectionItem<Base>::_getRestingColor() const
{
    // Alpha 0 makes _draw skip the rectangle for an idle item.
    return lumen::Color(0, 0, 0, 0);
}

template <typename Base> lumen::Color SelectionItem<Base>::_getStateColor() const
{
    const SelectionContainer* owner = _getSelectionContainer();
    if (owner == nullptr)
    {
        return _getRestingColor();
    }
    return owner->getStateColor(isSelected(), pushed, hovered, _getRestingColor());
}

template <typename Base> void SelectionItem<Base>::update(float timeDelta)
{
    // Hover is brought up to date before the base updates, so the rest of the update sees the
    // current state.
    updateHover();
    Base::update(timeDelta);
}

template <typename Base> void SelectionItem<Base>::_draw()
{
    if (_getSelectionContainer() != nullptr)
    {
        // The draw colour tints the state colour, and its alpha counts too: a fully transparent
        // item paints no background.
        const lumen::Color color = _getStateColor() * this->getDrawColor();
        if (color.a > 0)
        {
            lumen::RenderSystem::drawFilledRect(this->getDrawRect(), color);
        }
    }
    // The base draws last so that its content lies on top of the background.
    Base::_draw();
}

template <typename Base> bool SelectionItem<Base>::_trigger(const stratum::String& type, int code, bool button)
{
    return button ? this->triggerEvent(type, stratum::String(code), nullptr) : this->triggerEvent(type, code);
}

template <typename Base> bool SelectionItem<Base>::_press(int code, bool button)
{
    // ButtonBase decides whether the press counts; a refused press triggers no event and is
    // reported as not handled.
    if (!(button ? ButtonBase::_onButtonDown(code) : ButtonBase::_onMouseDown(code)))
    {
        return false;
    }
    _trigger(button ? Event::ButtonDown : Event::MouseDown, code, button);
    return true;
}

template <typename Base> bool SelectionItem<Base>::_release(int code, bool button)
{
    // ButtonBase is told before hovered is tested, so it also learns of a release outside the
    // item.
    const bool click = button ? ButtonBase::_onButtonUp(code) : ButtonBase::_onMouseUp(code);
    bool upQueued = false;
    // The up event goes out only while the item is hovered, and comes before the click event.
    if (hovered)
    {
        upQueued = _trigger(button ? Event::ButtonUp : Event::MouseUp, code, button);
    }
    if (!click)
    {
        // Without a click, the result is that of the up event, or false if none was sent.
        return upQueued;
    }
    // The selection is made before the click event is triggered, so the owner's selection is
    // already requested by then. An item without a container still clicks but selects nothing.
    if (_getSelectionContainer() != nullptr)
    {
        _select();
    }
    _trigger(button ? Event::ButtonTrigger : Event::Click, code, button);
    return true;
}

template <typename Base> bool SelectionItem<Base>::_onMouseDown(int keyCode)
{
    return _press(keyCode, false);
}

template <typename Base> bool SelectionItem<Base>::_onMouseUp(int keyCode)
{
    return _release(keyCode, false);
}

template <typename Base> void SelectionItem<Base>::_onMouseCancel(int keyCode)
{
    // A cancel goes to ButtonBase alone: unlike _release, it neither selects the item nor triggers
    // an event here.
    ButtonBase::_onMouseCancel(keyCode);
}

template <typename Base> bool SelectionItem<Base>::_onMouseMove()
{
    return ButtonBase::_onMouseMove();
}

template <typename Base> bool SelectionItem<Base>::_onButtonDown(int buttonCode)
{
    return _press(buttonCode, true);
}

template <typename Base> bool SelectionItem<Base>::_onButtonUp(int buttonCode)
{
    return _release(buttonCode, true);
}

// The member bodies are in this file and the header declares these instantiations extern, so
// another base class needs a line in both places or it will not link.
template class SelectionItem<Container>;
template class SelectionItem<Label>;

} // namespace lumenui
