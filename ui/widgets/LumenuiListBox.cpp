// lumenui::ListBox and lumenui::ListBoxItem: the vertical list of equal text rows with one selectable row,
// painted in alternating even and odd colours.
#include "ui/widgets/LumenuiListBox.h"

#include <memory>

#include "base/hlog.h"
#include "platform/RenderSystem.h"
#include "platform/lumenUtil.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/lumenui.h"
#include "ui/widgets/ScrollArea.h"

namespace lumenui
{

// Keeps an ordered array of label rows whose widgets sit inside an internal scroll area. A row
// joins by being attached to the list: its attach event moves it into the scroll area and appends
// it to the array, and createItem then shifts it to the requested place. Height, position and
// colour follow from a row's index, so changes to the order end in _updateDisplay. A row that is
// destroyed takes itself out of the array and corrects the selected index. The two classes are
// friends and write each other's fields directly.
ListBox::ListBox(const stratum::String& name) : SelectionContainer(name)
{
}

// The items are not copied because each one points back to a single list box, which remains the
// source.
ListBox::ListBox(const ListBox& other)
    : SelectionContainer(other), evenColor(other.evenColor), oddColor(other.oddColor)
{
}

ListBox::~ListBox()
{
    ListBox::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void ListBox::_onRetired()
{
    // Items outliving the list (a dataset deletes in any order) must not reach back into it.
    for (ListBoxItem* item : items)
    {
        item->listBox = nullptr;
    }
}

ListBox* ListBox::clone() const
{
    return new ListBox(*this);
}

stratum::String ListBox::getClassName() const
{
    return "ListBox";
}

Object* ListBox::createInstance(const stratum::String& name)
{
    return new ListBox(name);
}

harray<PropertyDescription> ListBox::getPropertyDescriptions() const
{
    // Filled on the first call and then shared by all list boxes; the inherited descriptions are
    // fetched anew each time and come first.
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("even_color", PropertyDescription::COLOR);
        own += PropertyDescription("odd_color", PropertyDescription::COLOR);
    }
    return SelectionContainer::getPropertyDescriptions() + own;
}

stratum::String ListBox::getProperty(const stratum::String& name)
{
    if (name == "even_color")
    {
        return evenColor.hex();
    }
    if (name == "odd_color")
    {
        return oddColor.hex();
    }
    return SelectionContainer::getProperty(name);
}

bool ListBox::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "even_color" || name == "odd_color")
    {
        lumen::Color parsed;
        parsed.set(value);
        // Goes through the same helper as setEvenColor and setOddColor, so a colour set by
        // property has the same effect as one set in code.
        _setColor(name == "even_color" ? evenColor : oddColor, parsed);
        return true;
    }
    return SelectionContainer::setProperty(name, value);
}

void ListBox::setEvenColor(const lumen::Color& value)
{
    _setColor(evenColor, value);
}

void ListBox::setOddColor(const lumen::Color& value)
{
    _setColor(oddColor, value);
}

int ListBox::getItemCount() const
{
    return items.size();
}

void ListBox::_updateItem(int index)
{
    // An index outside the rows is ignored, so callers may pass -1 for "no selection" without
    // testing it first.
    if (index < 0 || index >= items.size())
    {
        return;
    }
    ListBoxItem* item = items[index];
    // The index alone fixes the place: with rows of 20, index 3 sits at 60.
    item->setY(index * itemHeight);
    item->setHeight(itemHeight);
    // Selection wins over parity, so the colour stored in a selected item is the selected one
    // until it is updated again.
    if (index != selectedIndex)
    {
        item->itemColor = index % 2 == 0 ? evenColor : oddColor;
    }
    else
    {
        item->itemColor = selectedColor;
    }
}

void ListBox::_updateDisplay()
{
    for (int i = 0; i < items.size(); ++i)
    {
        _updateItem(i);
    }
    _refitScrollArea(items.size() * itemHeight, !items.empty());
}

ListBoxItem* ListBox::createItem(int index, const stratum::String& name)
{
    // Without the scroll area the attach handling could not place the item, so this stops before
    // the selection is touched or an item is made.
    if (scrollArea == nullptr)
    {
        stratum::Log::error(logTag, stratum::format("Cannot create item at index '%d' in ListBox '%s', no internal "
                                                    "ScrollArea is present!",
                                                    index, this->name.c_str()));
        return nullptr;
    }
    // The selected row is remembered by pointer because its index may change. With rows A, B, C
    // and B selected, inserting at 0 gives N, A, B, C, and indexOf finds B at 2.
    ListBoxItem* selected = selectedIndex >= 0 && selectedIndex < items.size() ? items[selectedIndex] : nullptr;
    setSelectedIndex(-1);
    // Worked out before the new item is attached, while the size is still the old count: with
    // three rows, index 9 becomes 3 and index -5 becomes 0.
    const int position = index < 0 ? 0 : std::min(index, items.size());
    // Attaching the item to this list runs ListBoxItem::notifyEvent, which does the move into the
    // scroll area.
    ListBoxItem* item =
        adoptChild(std::make_unique<ListBoxItem>(name != "" ? name : lumen::generateName("lumenui::ListBoxItem")));
    // The attach handling appended it; it belongs at the asked place.
    items.remove(item);
    items.insertAt(position, item);
    if (selected != nullptr)
    {
        setSelectedIndex(items.indexOf(selected));
    }
    // Rows behind the new one have moved down by one, which changes both their position and their
    // even or odd colour.
    _updateDisplay();
    return item;
}

ListBoxItem::ListBoxItem(const stratum::String& name) : SelectionItem<Label>(name)
{
}

ListBoxItem::ListBoxItem(const ListBoxItem& other) : SelectionItem<Label>(other), itemColor(other.itemColor)
{
}

ListBoxItem::~ListBoxItem()
{
    ListBoxItem::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed; a second call finds nothing left to do.
void ListBoxItem::_onRetired()
{
    // Whatever way this returns, the node keeps no pointer to an owner that may go before it is freed.
    struct Forget
    {
        // Clearing the pointer is left to a destructor because the code below still needs listBox
        // up to its last line and has several ways out.
        ListBoxItem* self;
        ~Forget() { self->listBox = nullptr; }
    } forget{this};
    if (listBox == nullptr)
    {
        return;
    }
    const int index = listBox->items.indexOf(this);
    // An item can know its list box without being in its array: notifyEvent sets listBox before it
    // finds that the scroll area is missing.
    if (index < 0)
    {
        return;
    }
    // Removal comes first so that the layout pass at the end no longer touches this item.
    listBox->items.removeAt(index);
    // The rows after it move up, and so does the selection; a removed selected row leaves none.
    if (listBox->selectedIndex == index)
    {
        listBox->selectedIndex = -1;
    }
    else if (listBox->selectedIndex > index)
    {
        --listBox->selectedIndex;
    }
    listBox->_updateDisplay();
}

ListBoxItem* ListBoxItem::clone() const
{
    return new ListBoxItem(*this);
}

stratum::String ListBoxItem::getClassName() const
{
    return "ListBoxItem";
}

Object* ListBoxItem::createInstance(const stratum::String& name)
{
    return new ListBoxItem(name);
}

void ListBoxItem::notifyEvent(const stratum::String& type, EventArgs* args)
{
    Label::notifyEvent(type, args);
    if (type != Event::AttachedToObject)
    {
        return;
    }
    // Handles an item attached straight to a list box, whether by createItem or by a caller adding
    // it as a child.
    if (ListBox* owner = dynamic_cast<ListBox*>(parent))
    {
        listBox = owner;
        ScrollArea* area = owner->getScrollArea();
        if (area == nullptr)
        {
            stratum::Log::error(logTag, stratum::format("ListBoxItem '%s' cannot be reattached to ScrollArea of "
                                                        "ListBox '%s', ScrollArea does not exist!",
                                                        name.c_str(), owner->getName().c_str()));
            return;
        }
        // The count before the item is added is the item's own index: with three rows present it
        // becomes row 3.
        const int row = owner->items.size();
        owner->removeChild(this);
        area->addChild(this);
        owner->items.add(this);
        const float height = owner->getItemHeight();
        setWidth(owner->getWidth());
        setHeight(height);
        setPosition(0.0f, row * height);
        anchorLeft = true;
        anchorRight = true;
        anchorTop = true;
        anchorBottom = false;
        backgroundBorder = false;
        // Has to follow the add, because _updateItem looks the item up by index; this is what
        // gives the new row its colour.
        owner->_updateItem(row);
        owner->_refitScrollArea(owner->items.size() * height, true);
    }
    else if (dynamic_cast<ScrollArea*>(parent) == nullptr)
    {
        listBox = nullptr;
        stratum::Log::error(logTag, stratum::format("ListBoxItem '%s' not attached to object of class ListBox!",
                                                    name.c_str()));
    }
}

bool ListBoxItem::isSelected() const
{
    // Selection is stored only in the list box, as an index. The range test comes first because
    // the index may be -1.
    return listBox != nullptr && listBox->selectedIndex >= 0 && listBox->selectedIndex < listBox->items.size() &&
           listBox->items[listBox->selectedIndex] == this;
}

SelectionContainer* ListBoxItem::_getSelectionContainer() const
{
    return listBox;
}

void ListBoxItem::_select()
{
    // Needs an item that has a list box, as the pointer is used without a test.
    listBox->setSelectedIndex(listBox->items.indexOf(this));
}

lumen::Color ListBoxItem::_getRestingColor() const
{
    // While the item is selected this is the list's selected colour, because _updateItem stores
    // that in the same field.
    return itemColor;
}

} // namespace lumenui
