// lumenui::SelectionContainer: the base of the item views: one selected item, the row height, the five item
// state colours and the internal scroll area the items live in.
#include "ui/widgets/SelectionContainer.h"

#include <memory>

#include "platform/lumenUtil.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/widgets/ScrollArea.h"

namespace lumenui
{

namespace
{

// The order must match the fields array in _findColor, which pairs the two by index. A name moved
// here alone would read and write the wrong colour.
const char* const colorProperties[] = {"hover_color", "pushed_color", "selected_color", "selected_hover_color",
                                       "selected_pushed_color"};

} // namespace

SelectionContainer::SelectionContainer(const stratum::String& name) : Container(name)
{
}

// The scroll area is left out on purpose: the clone gets its own in notifyEvent, and a shared one
// would be resized by both containers.
SelectionContainer::SelectionContainer(const SelectionContainer& other)
    : Container(other), selectedIndex(other.selectedIndex), itemHeight(other.itemHeight),
      hoverColor(other.hoverColor), pushedColor(other.pushedColor), selectedColor(other.selectedColor),
      selectedHoverColor(other.selectedHoverColor), selectedPushedColor(other.selectedPushedColor),
      allowDrag(other.allowDrag)
{
}

SelectionContainer::~SelectionContainer() = default;

stratum::String SelectionContainer::getClassName() const
{
    return "SelectionContainer";
}

void SelectionContainer::notifyEvent(const stratum::String& type, EventArgs* args)
{
    Container::notifyEvent(type, args);
    // The null test on scrollArea keeps a second registration from making a second area.
    if (type != Event::RegisteredInDataset || scrollArea != nullptr || dataset == nullptr)
    {
        return;
    }
    // The unique_ptr passes ownership to the dataset; the raw pointer that comes back is only
    // borrowed.
    ScrollArea* area = dataset->adopt(std::make_unique<ScrollArea>(lumen::generateName("lumenui::ScrollArea")));
    // The area starts at the container's origin: the item layouts and the refit expect it there.
    addChild(area);
    area->setSize(rect.w, rect.h);
    area->setAnchorLeft(true);
    area->setAnchorRight(true);
    area->setAnchorTop(true);
    // The bottom stays unanchored because _refitScrollArea sets the height from the content, not
    // from the container.
    area->setAnchorBottom(false);
    // The property may have been set before the area existed, when setProperty had nothing to pass
    // it to, so it is applied here.
    area->setAllowDrag(allowDrag);
    area->setVisible(getItemCount() > 0);
}

lumen::Color* SelectionContainer::_findColor(const stratum::String& name)
{
    lumen::Color* fields[] = {&hoverColor, &pushedColor, &selectedColor, &selectedHoverColor, &selectedPushedColor};
    for (int i = 0; i < 5; ++i)
    {
        if (name == colorProperties[i])
        {
            return fields[i];
        }
    }
    return nullptr;
}

harray<PropertyDescription> SelectionContainer::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    // The static list is filled on the first call and shared by all containers, while the base's
    // descriptions are fetched again on each call.
    if (own.empty())
    {
        own += PropertyDescription("selected_index", PropertyDescription::INT);
        own += PropertyDescription("item_height", PropertyDescription::FLOAT);
        for (const char* name : colorProperties)
        {
            own += PropertyDescription(name, PropertyDescription::COLOR);
        }
        own += PropertyDescription("allow_drag", PropertyDescription::BOOL);
        own += PropertyDescription("item_count", PropertyDescription::INT);
    }
    return Container::getPropertyDescriptions() + own;
}

stratum::String SelectionContainer::getProperty(const stratum::String& name)
{
    if (name == "selected_index")
    {
        return stratum::String(selectedIndex);
    }
    if (name == "item_height")
    {
        return stratum::String(itemHeight);
    }
    if (lumen::Color* color = _findColor(name))
    {
        return color->hex();
    }
    if (name == "allow_drag")
    {
        return allowDrag ? "1" : "0";
    }
    if (name == "item_count")
    {
        return stratum::String(getItemCount());
    }
    return Container::getProperty(name);
}

bool SelectionContainer::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "selected_index")
    {
        setSelectedIndex(value.toInt());
    }
    else if (name == "item_height")
    {
        const float height = value.toFloat();
        if (height != itemHeight)
        {
            itemHeight = height;
            _updateDisplay();
        }
    }
    else if (lumen::Color* color = _findColor(name))
    {
        // Parsing into a temporary keeps the field intact when set throws, and leaves _setColor an
        // old and a new value to compare.
        lumen::Color parsed;
        parsed.set(value);
        _setColor(*color, parsed);
    }
    else if (name == "allow_drag")
    {
        const bool drag = value.toBool();
        if (drag != allowDrag)
        {
            allowDrag = drag;
            if (scrollArea != nullptr)
            {
                scrollArea->setAllowDrag(drag);
            }
        }
    }
    else
    {
        // "item_count" has no branch above, so an attempt to set it also ends up in the base.
        return Container::setProperty(name, value);
    }
    return true;
}

void SelectionContainer::setSelectedIndex(int index)
{
    if (index == selectedIndex)
    {
        return;
    }
    const int old = selectedIndex;
    // With 5 items and item 2 selected, a request for 7 stores -1, refreshes item 2 and fires
    // "-1". A second request for 7 differs from -1 and passes the first test, but is stored as -1
    // again and stops at the test below without an event.
    selectedIndex = index < getItemCount() ? index : -1;
    if (selectedIndex == old)
    {
        return;
    }
    // The new index is already stored, so both items are refreshed against the new selection.
    // Either index may be -1, which _updateItem has to ignore.
    _updateItem(old);
    _updateItem(selectedIndex);
    triggerEvent(Event::SelectedChanged, stratum::String(selectedIndex), nullptr);
}

void SelectionContainer::_setColor(lumen::Color& field, const lumen::Color& value)
{
    if (!(field == value))
    {
        field = value;
        _updateDisplay();
    }
}

void SelectionContainer::setHoverColor(const lumen::Color& value)
{
    _setColor(hoverColor, value);
}

void SelectionContainer::setPushedColor(const lumen::Color& value)
{
    _setColor(pushedColor, value);
}

void SelectionContainer::setSelectedColor(const lumen::Color& value)
{
    _setColor(selectedColor, value);
}

void SelectionContainer::setSelectedHoverColor(const lumen::Color& value)
{
    _setColor(selectedHoverColor, value);
}

void SelectionContainer::setSelectedPushedColor(const lumen::Color& value)
{
    _setColor(selectedPushedColor, value);
}

lumen::Color SelectionContainer::getStateColor(bool selected, bool pushed, bool hovered,
                                              const lumen::Color& resting) const
{
    // The order of the tests is the priority: a pressed item is normally hovered too, so testing
    // hover first would hide the pushed colour. With the default colours, a selected item shows
    // (127, 191, 255) when hovered and (0, 63, 127) once pressed.
    if (pushed)
    {
        return selected ? selectedPushedColor : pushedColor;
    }
    if (hovered)
    {
        return selected ? selectedHoverColor : hoverColor;
    }
    return selected ? selectedColor : resting;
}

void SelectionContainer::_refitScrollArea(float contentHeight, bool hasEntries)
{
    if (scrollArea == nullptr)
    {
        return;
    }
    const float y = scrollArea->getY();
    scrollArea->setHeight(contentHeight);
    float clamped = y;
    if (Object* owner = scrollArea->getParent())
    {
        // The lowest allowed y puts the content's bottom edge on the owner's. An owner 200 high
        // with content of 500 gives -300, so a y of -350 becomes -300 and -100 is kept. Content of
        // 120 would give 80, which min turns into 0, so short content sits at the top. Without a
        // parent there are no limits and y stays as it was.
        const float lower = std::min(owner->getHeight() - contentHeight, 0.0f);
        clamped = y < lower ? lower : (y > 0.0f ? 0.0f : y);
    }
    scrollArea->setY(clamped);
    scrollArea->setVisible(hasEntries);
}

} // namespace lumenui
