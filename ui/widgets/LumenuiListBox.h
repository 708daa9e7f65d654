// lumenui::ListBox and lumenui::ListBoxItem: the vertical list of equal text rows with one selectable row,
// painted in alternating even and odd colours.
#pragma once

#include "base/hcontainer.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/SelectionContainer.h"
#include "ui/widgets/SelectionItem.h"

namespace lumenui
{

class ListBoxItem;

// The items are children of the internal scroll area and belong to the dataset; `items` only orders them.
class ListBox : public SelectionContainer
{
public:
    explicit ListBox(const stratum::String& name);
    // Copies the selection part and both colours; the copy has no items.
    ListBox(const ListBox& other);
    ~ListBox() override;
    void _onRetired() override;

    ListBox* clone() const override;
    stratum::String getClassName() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    int getItemCount() const override;
    void _updateDisplay() override;
    void _updateItem(int index) override;
    // Inserts a new item at index (clamped into 0 to the item count), named name or a generated name when it
    // is empty, keeping the selected item selected. Null, with an error, without the internal scroll area.
    virtual ListBoxItem* createItem(int index, const stratum::String& name);

    lumen::Color getEvenColor() const { return evenColor; }
    lumen::Color getOddColor() const { return oddColor; }
    void setEvenColor(const lumen::Color& value);
    void setOddColor(const lumen::Color& value);
    const harray<ListBoxItem*>& getItems() const { return items; }

    static Object* createInstance(const stratum::String& name);

protected:
    lumen::Color evenColor = lumen::Color(0, 0, 0, 128);
    lumen::Color oddColor = lumen::Color(63, 63, 63, 128);
    harray<ListBoxItem*> items;

    friend class ListBoxItem;
};

// A label that is also a button: attached to a list box it moves into the list box's scroll area and joins
// its items; a click selects it. Placed under any other parent but a scroll area it logs an error.
class ListBoxItem : public SelectionItem<Label>
{
public:
    explicit ListBoxItem(const stratum::String& name);
    // Copies the label, the hover and push flags and the resting colour; the copy belongs to no list box.
    ListBoxItem(const ListBoxItem& other);
    // Leaves its list box's items, which re-lays out the rest.
    ~ListBoxItem() override;
    void _onRetired() override;

    ListBoxItem* clone() const override;
    stratum::String getClassName() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    bool isSelected() const override;

    ListBox* getListBox() const { return listBox; }
    lumen::Color getItemColor() const { return itemColor; }

    static Object* createInstance(const stratum::String& name);

protected:
    SelectionContainer* _getSelectionContainer() const override;
    void _select() override;
    // The even or odd row colour the list box gave the item.
    lumen::Color _getRestingColor() const override;

    ListBox* listBox = nullptr;
    lumen::Color itemColor = lumen::Color(0, 0, 0, 0);

    friend class ListBox;
};

} // namespace lumenui
