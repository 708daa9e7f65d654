// uiextras::ListBox: a compact text list: one image-button row per item with a left-aligned label and an
// optional icon, in a scroll area the list makes at its first insertion.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "ui/widgets/Container.h"

namespace lumenui
{
class BaseImage;
class EventArgs;
class ImageBox;
class ImageButton;
class Label;
class ScrollBarV;
} // namespace lumenui

namespace uiextras
{

// A row too long for the list shows its text cut, ending with "..."; the list keeps the whole text (getItemText).
// Rows are painted with the solid-colour images the dataset resolves for "0x" colour names: faint white and
// clear alternately, orange when selected. A click on a row fires "Select" and selects it; a click on the
// selected row fires "DoubleClick". The row objects live in the list's dataset; a clone is a plain container.
class ListBox : public lumenui::Container
{
public:
    // The objects of one row; the list only refers to them.
    struct Item
    {
        lumenui::ImageBox* image = nullptr;
        lumenui::ImageButton* button = nullptr;
        lumenui::Label* label = nullptr;
        // The whole text; the label shows it fitted to the row.
        stratum::String text;
    };

    explicit ListBox(const stratum::String& name);
    ~ListBox() override;

    stratum::String getClassName() const override;

    int getSelectedIndex() const { return selectedIndex; }
    // -1 clears the selection; any other index is range checked first. Repaints the rows.
    void setSelectedIndex(int index);
    // Throws stratum::_Exception for an index outside the rows.
    void checkIndex(int index) const;
    // Adds a row showing text at index (0 to the row count, else stratum::_ContainerIndexException before
    // anything is made). The first insertion takes the row height from the font and makes the scroll area;
    // the list must be registered in a dataset and the font must exist, else the row is refused with an error.
    void insertItem(const stratum::String& text, int index);
    // Sets, replaces or (with null) removes the row's icon, which takes a square at the row's left.
    void setItemImage(int index, lumenui::BaseImage* image);
    // Positions and paints every row and fits the scroll area; with rows that fit, scrolls back to the top.
    void updateItems();
    stratum::String getItemText(int index) const;
    harray<stratum::String> getItemTexts() const;
    // The Click handler of every row button.
    void onItemClicked(lumenui::EventArgs* args);

    float getItemHeight() const { return itemHeight; }
    // The thin vertical bar at the right edge, made with the scroll area.
    lumenui::ScrollBarV* getScrollBar() const { return scrollBar; }
    // The rows in display order. An owner rebuilding the list empties it, destroys the scroll area's children
    // and clears the selection before inserting again.
    harray<Item>& getItems() { return items; }
    const harray<Item>& getItems() const { return items; }

    static lumenui::Object* createInstance(const stratum::String& name);

    // Font of the row labels and source of the row height ("name" or "name:scale", "" for the default font);
    // set by the owner before the first insertion.
    stratum::String font;

protected:
    // Shows only the rows that overlap the visible window, so a long list draws and hit-tests few rows.
    void _draw() override;

    float itemHeight = 0.0f;
    int selectedIndex = -1;
    harray<Item> items;
    lumenui::ScrollBarV* scrollBar = nullptr;

private:
    // The first insertion's row height, scroll area and scroll bar; false when they cannot be made.
    bool _createScrollArea();
    // Shows the item's text in its label, cut to the label's room with a margin as wide as its left inset.
    void _fitLabel(Item& item);
};

// Registers the plug-in widget types with the UI framework.
void init();

} // namespace uiextras
