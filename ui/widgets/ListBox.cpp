// uiextras::ListBox: a compact text list: one image-button row per item with a left-aligned label and an
// optional icon, in a scroll area the list makes at its first insertion.
#include "ui/widgets/ListBox.h"

#include <algorithm>
#include <memory>

#include "base/hexception.h"
#include "base/hlog.h"
#include "platform/lumenUtil.h"
#include "text/Font.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/BaseImage.h"
#include "ui/Dataset.h"
#include "ui/EventArgs.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarV.h"

namespace uiextras
{

namespace
{

// Builds a list out of ordinary widgets: each row is an image button holding a label and, on
// request, an icon. The first insertion measures the font and makes the scroll area and bar, and
// later insertions reuse them. The items array is the single record of row order; updateItems
// turns it into positions and images, so it has to run after a change to the order or the
// selection. Clicks come back through onItemClicked, which finds the row by its button. The
// widgets are handed to the dataset, and the list keeps plain pointers to them.
const char evenImage[] = "0xFFFFFF1F";
const char oddImage[] = "0x00000000";
const char hoverImage[] = "0xFFFFFFAF";
const char evenPushedImage[] = "0xFFFFFFCF";
const char oddPushedImage[] = "0xFFFFFF5F";
const char selectedImage[] = "0xEDA7057F";
const char selectedHoverImage[] = "0xEDA705AF";
const char selectedPushedImage[] = "0xEDA705CF";

} // namespace

ListBox::ListBox(const stratum::String& name) : Container(name)
{
}

// This class has nothing of its own to free: the bar and the row widgets were adopted by the
// dataset.
ListBox::~ListBox() = default;

stratum::String ListBox::getClassName() const
{
    // The prefix keeps this type apart from lumenui::ListBox, whose class name is plain "ListBox".
    return "uiextras.ListBox";
}

lumenui::Object* ListBox::createInstance(const stratum::String& name)
{
    return new ListBox(name);
}

void ListBox::checkIndex(int index) const
{
    // In an empty list this refuses 0 as well, since the highest valid index is the row count
    // minus one.
    if (index < 0 || index >= items.size())
    {
        throw stratum::_Exception("Listbox index " + stratum::String(index) + " out of range in listbox: " + name,
                                  "ObjectListBox", 99);
    }
}

void ListBox::setSelectedIndex(int index)
{
    // The check comes before the assignment, so a refused index throws with the old selection
    // still in place.
    if (index != -1)
    {
        checkIndex(index);
    }
    selectedIndex = index;
    updateItems();
}

bool ListBox::_createScrollArea()
{
    // Both checks run before anything is made or stored, so a refusal leaves the list as it was
    // and the next insertion tries again from the start.
    if (dataset == nullptr)
    {
        stratum::Log::error(lumenui::logTag, "Cannot insert an item into ListBox '" + name +
                                                 "', it is not registered in a dataset!");
        return false;
    }
    scrib::Font* found = scrib::mainRenderer != nullptr ? scrib::mainRenderer->getFont(font) : nullptr;
    if (found == nullptr)
    {
        stratum::Log::error(lumenui::logTag,
                            "Cannot insert an item into ListBox '" + name + "', font '" + font + "' does not exist!");
        return false;
    }
    // A row is twice as high as a scaled text line: a line height of 20 at scale 0.5 gives rows of
    // 20. Positions, label insets and the icon size all derive from this value.
    itemHeight = 2.0f * found->getLineHeight() * found->getScale();
    auto ownedArea = std::make_unique<lumenui::ScrollArea>(name + "_" + lumen::generateName("scrollarea"));
    ownedArea->setSize(rect.w, rect.h);
    lumenui::ScrollArea* area = dataset->adopt(std::move(ownedArea));
    // insertItem uses the scrollArea member as soon as this method returns true, and only the
    // local pointer is assigned here, so attaching the area has to set that member.
    addChild(area);
    area->setAnchorLeft(true);
    area->setAnchorRight(true);
    area->setAnchorTop(true);
    // The bottom stays unanchored because the area's height follows the number of rows, not the
    // height of the list.
    area->setAnchorBottom(false);
    area->setAllowDrag(true);
    auto ownedBar = std::make_unique<lumenui::ScrollBarV>(name + "_" + lumen::generateName("scrollbar"));
    // The bar is 5 wide and flush with the right edge: in a list 200 wide it starts at 195.
    ownedBar->setPosition(rect.w - 5.0f, 0.0f);
    ownedBar->setSize(5.0f, rect.h);
    scrollBar = dataset->adopt(std::move(ownedBar));
    addChild(scrollBar);
    scrollBar->setAnchorLeft(false);
    scrollBar->setAnchorRight(true);
    scrollBar->setAnchorTop(true);
    scrollBar->setAnchorBottom(true);
    // A fling ends on a row boundary.
    scrollBar->setGridSize(itemHeight);
    scrollBar->setUseFading(true);
    return true;
}

void ListBox::insertItem(const stratum::String& text, int index)
{
    // A bad index is refused before any row object exists, so a failed call leaves nothing behind.
    if (index < 0 || index > items.size())
    {
        throw stratum::_ContainerIndexException(index, "ObjectListBox", __LINE__);
    }
    // This must come before the row is built, because the button and label sizes below use the
    // itemHeight it sets.
    if (scrollArea == nullptr && !_createScrollArea())
    {
        return;
    }
    auto ownedButton = std::make_unique<lumenui::ImageButton>(name + "_" + lumen::generateName("item"));
    ownedButton->setSize(rect.w, itemHeight);
    lumenui::ImageButton* button = dataset->adopt(std::move(ownedButton));
    button->setAnchorLeft(true);
    button->setAnchorRight(true);
    button->setAnchorTop(true);
    button->setAnchorBottom(false);
    // All rows share this one handler, so it has to work out the row from the event's sender.
    button->registerEvent("Click", new lumenui::MemberCallbackEvent<ListBox>(this, &ListBox::onItemClicked));

    auto ownedLabel = std::make_unique<lumenui::Label>(button->getName() + "_label");
    ownedLabel->setPosition(0.1f * itemHeight, 0.0f);
    ownedLabel->setSize(rect.w, itemHeight);
    lumenui::Label* label = dataset->adopt(std::move(ownedLabel));
    label->setText(text);
    label->setAnchorLeft(true);
    label->setAnchorRight(true);
    label->setAnchorTop(true);
    label->setAnchorBottom(false);
    if (font != "")
    {
        label->setFont(font);
    }
    label->setProperty("horz_formatting", "left");
    // The label covers the button, so it is taken out of hit testing to let clicks reach the
    // button that carries the handler.
    label->setHitTest(lumenui::Object::Disabled);
    button->addChild(label);
    scrollArea->addChild(button);

    Item item;
    item.button = button;
    item.label = label;
    item.text = text;
    // Needs the label's position, width and font to be set already, as all three decide where the
    // text is cut.
    _fitLabel(item);
    // The row must be in the array before updateItems runs, since its place there gives its
    // position and its even or odd colour.
    items.insertAt(index, item);
    updateItems();
    scrollArea->setHeight(items.size() * itemHeight);
}

void ListBox::updateItems()
{
    // The row images come from the dataset; rows exist only in one.
    if (dataset == nullptr)
    {
        return;
    }
    lumenui::BaseImage* even = dataset->getImage(evenImage);
    lumenui::BaseImage* odd = dataset->getImage(oddImage);
    lumenui::BaseImage* hover = dataset->getImage(hoverImage);
    lumenui::BaseImage* evenPushed = dataset->getImage(evenPushedImage);
    lumenui::BaseImage* oddPushed = dataset->getImage(oddPushedImage);
    float y = 0.0f;
    for (int i = 0; i < items.size(); ++i)
    {
        lumenui::ImageButton* button = items[i].button;
        button->setY(y);
        if (i == selectedIndex)
        {
            // The selected row gets all three images on each pass. Once it is deselected, its
            // resting image differs from the even and odd ones, so the other branch replaces all
            // three again.
            button->setImageByName(selectedImage);
            button->setHoverImage(button->getDataset()->getImage(selectedHoverImage));
            button->setPushedImage(button->getDataset()->getImage(selectedPushedImage));
        }
        else
        {
            // Parity comes from the current index, so a row pushed down by an insertion swaps
            // between even and odd. The pushed image depends on the same parity, which is why
            // comparing the resting image is enough.
            lumenui::BaseImage* resting = i % 2 == 0 ? even : odd;
            // Only a change of the resting image touches the three images.
            if (button->getImage() != resting)
            {
                button->setImage(resting);
                button->setHoverImage(hover);
                button->setPushedImage(i % 2 == 0 ? evenPushed : oddPushed);
            }
        }
        y += itemHeight;
    }
    if (scrollArea != nullptr)
    {
        // After the loop y is the total height of the rows: ten rows of 20 give 200, which in a
        // list 150 high makes the area 200 high and leaves 50 to scroll.
        if (y > rect.h)
        {
            scrollArea->setHeight(y);
        }
        else
        {
            scrollArea->setHeight(rect.h);
            scrollArea->setY(0.0f);
        }
    }
}

void ListBox::setItemImage(int index, lumenui::BaseImage* image)
{
    checkIndex(index);
    Item& item = items[index];
    if (item.image == nullptr)
    {
        // Removing an icon from a row that has none changes nothing.
        if (image == nullptr)
        {
            return;
        }
        // The icon takes a square of one row height and the usual inset follows it. With rows of
        // 20 and a button 200 wide, the label moves to 22 and is 178 wide.
        item.label->setWidth(item.button->getWidth() - 1.1f * itemHeight);
        item.label->setX(1.1f * itemHeight);
        // Has to follow both label changes, because the fit reads the label's width and position.
        _fitLabel(item);
        auto ownedIcon = std::make_unique<lumenui::ImageBox>(item.label->getName() + "_image");
        ownedIcon->setRect(0.0f, 0.0f, itemHeight, itemHeight);
        lumenui::ImageBox* icon = dataset->adopt(std::move(ownedIcon));
        icon->setImage(image);
        item.button->addChild(icon);
        icon->setHitTest(lumenui::Object::Disabled);
        item.image = icon;
    }
    else if (image != nullptr)
    {
        item.image->setImage(image);
    }
    else
    {
        // The dataset owns the icon and must destroy it; the pointer is then cleared so that a
        // later call makes a new icon instead of using the dead one.
        dataset->destroyObjects(item.image);
        item.image = nullptr;
        item.label->setWidth(item.button->getWidth());
        item.label->setX(0.1f * itemHeight);
        _fitLabel(item);
    }
}

void ListBox::_fitLabel(Item& item)
{
    const float inset = 0.1f * itemHeight;
    // The room ends at the label's own right edge or the list's, whichever comes first, less the
    // inset. With a list 200 wide and rows of 20, a label at 2 with width 200 gets min(200, 198) -
    // 2 = 196; beside an icon, at 22 with width 178, it gets 176.
    const float room = std::min(item.label->getWidth(), rect.w - item.label->getX()) - inset;
    // Fits from item.text, not from the label's current text, so a label that gets wider again
    // recovers what was cut. Without a renderer the whole text is shown.
    item.label->setText(scrib::mainRenderer != nullptr ? scrib::mainRenderer->fitLine(font, item.text, room)
                                                       : item.text);
}

stratum::String ListBox::getItemText(int index) const
{
    checkIndex(index);
    return items[index].text;
}

harray<stratum::String> ListBox::getItemTexts() const
{
    harray<stratum::String> texts;
    for (const Item& item : items)
    {
        texts.add(item.text);
    }
    return texts;
}

void ListBox::onItemClicked(lumenui::EventArgs* args)
{
    // The row count stands for "not found": if no button matches, checkIndex below throws.
    int index = items.size();
    for (int i = 0; i < items.size(); ++i)
    {
        if (items[i].button == args->object)
        {
            index = i;
            break;
        }
    }
    if (index == selectedIndex)
    {
        triggerEvent("DoubleClick", nullptr);
        return;
    }
    // Handlers run while selectedIndex still holds the previous row. They may also change the
    // rows, so the index found earlier is range checked again before it is stored.
    triggerEvent("Select", nullptr);
    if (index != -1)
    {
        checkIndex(index);
    }
    selectedIndex = index;
    updateItems();
}

void ListBox::_draw()
{
    if (scrollArea == nullptr)
    {
        return;
    }
    // The area moves up as the list scrolls, so its negated y is the top of the visible window in
    // row coordinates. At y -50 in a list 100 high with rows of 20, the window is 50 to 150: the
    // row at 20 is hidden, those from 40 to 140 are shown and the one at 160 is hidden.
    const float offset = -scrollArea->getY();
    for (const Item& item : items)
    {
        const float y = item.button->getY();
        item.button->setVisible(y + itemHeight >= offset && y <= offset + rect.h);
    }
}

void init()
{
    // The temporary list exists only to be asked for its class name, so the registered name cannot
    // drift from the one getClassName returns.
    const ListBox probe("");
    lumenui::registerObjectFactory(probe.getClassName(), &ListBox::createInstance);
}

} // namespace uiextras
