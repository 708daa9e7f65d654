// lumenui::SelectionContainer: the base of the item views: one selected item, the row height, the five item
// state colours and the internal scroll area the items live in.
#pragma once

#include "platform/Color.h"
#include "ui/widgets/Container.h"

namespace lumenui
{

// The scroll area is made when the container is registered in a dataset; a container never registered has
// none, and its subclasses then refuse to create items. Colour and height setters do nothing for an
// unchanged value, so re-applied properties cause no re-layout.
class SelectionContainer : public Container
{
public:
    explicit SelectionContainer(const stratum::String& name);
    // Copies the selection, the row height, the colours and the drag switch; the scroll references start null.
    SelectionContainer(const SelectionContainer& other);
    ~SelectionContainer() override;

    SelectionContainer* clone() const override = 0;
    // Makes the internal scroll area on the first registration in a dataset.
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    stratum::String getClassName() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    // A malformed colour throws and stores nothing; "item_count" cannot be set.
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    // The number of selectable items.
    virtual int getItemCount() const = 0;

    int getSelectedIndex() const { return selectedIndex; }
    // An index at or beyond the item count stores -1; a change refreshes the old and the new item and fires
    // SelectedChanged with the new index as text.
    void setSelectedIndex(int index);
    float getItemHeight() const { return itemHeight; }
    bool isAllowDrag() const { return allowDrag; }
    lumen::Color getHoverColor() const { return hoverColor; }
    lumen::Color getPushedColor() const { return pushedColor; }
    lumen::Color getSelectedColor() const { return selectedColor; }
    lumen::Color getSelectedHoverColor() const { return selectedHoverColor; }
    lumen::Color getSelectedPushedColor() const { return selectedPushedColor; }
    void setHoverColor(const lumen::Color& value);
    void setPushedColor(const lumen::Color& value);
    void setSelectedColor(const lumen::Color& value);
    void setSelectedHoverColor(const lumen::Color& value);
    void setSelectedPushedColor(const lumen::Color& value);
    // An item's background for its state: pushed, hovered, selected, else its resting colour.
    lumen::Color getStateColor(bool selected, bool pushed, bool hovered, const lumen::Color& resting) const;

    // Re-lays out every item and refits the scroll area.
    virtual void _updateDisplay() = 0;
    // Refreshes one item; indices outside the items are ignored.
    virtual void _updateItem(int index) = 0;

protected:
    // The scroll area takes the content height, keeps its vertical position within the new limits and is
    // shown only while there are entries.
    void _refitScrollArea(float contentHeight, bool hasEntries);
    // Stores a changed colour and re-lays out.
    void _setColor(lumen::Color& field, const lumen::Color& value);

    int selectedIndex = -1;
    float itemHeight = 32.0f;
    lumen::Color hoverColor = lumen::Color(255, 255, 255, 192);
    lumen::Color pushedColor = lumen::Color(191, 191, 191, 192);
    lumen::Color selectedColor = lumen::Color(0, 127, 255, 192);
    lumen::Color selectedHoverColor = lumen::Color(127, 191, 255, 192);
    lumen::Color selectedPushedColor = lumen::Color(0, 63, 127, 192);
    bool allowDrag = false;

private:
    // The colour field behind a property name, null for another name.
    lumen::Color* _findColor(const stratum::String& name);
};

} // namespace lumenui
