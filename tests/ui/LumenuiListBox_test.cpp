// The selection container and the framework's list box: the internal scroll area, selection and its event,
// the state colours, item insertion and layout, clicks in their event order, and items under other parents.
#include <gtest/gtest.h>

#include "../base/LogCapture.h"
#include "tests/ui/WidgetScene.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/LumenuiListBox.h"
#include "ui/widgets/ScrollArea.h"

using lumenui::ListBoxItem;
using tarn::test::LogCapture;

namespace
{

// These are the default row colours as numbers: the property value 3F3F3F80 is 63, 63, 63, 128.
// They hold as long as a test sets no colour property.
const lumen::Color even(0, 0, 0, 128);
const lumen::Color odd(63, 63, 63, 128);
const lumen::Color selected(0, 127, 255, 192);

// A list box 200 x 300 at the root's origin, registered (so with its scroll area), SelectedChanged journaled.
class ListBoxWidget : public tarn::test::WidgetScene
{
protected:
    void SetUp() override
    {
        WidgetScene::SetUp();
        list = new lumenui::ListBox("list");
        // The size is set before the list is registered, because registration makes the scroll
        // area and gives it the list's size.
        list->setRect(0, 0, 200, 300);
        add(list);
        listen(list, "SelectedChanged");
    }

    // Items named item0, item1, ... appended.
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The item count serves as the index, which appends, and as the number in the name, so
            // a further call carries on where the last one stopped.
            ListBoxItem* item = list->createItem(list->getItemCount(), "item" + stratum::String(list->getItemCount()));
            for (const char* type : {"MouseUp", "Click"})
            {
                listen(item, type);
            }
        }
        // Events queued by the insertions are delivered and dropped here, so a test starts with an
        // empty journal.
        dataset->processEvents();
        journal.clear();
    }
    stratum::String names()
    {
        stratum::String text;
        for (ListBoxItem* item : list->getItems())
        {
            // The y is cut to a whole number, as in "item0@0 item1@32", so one string checks both
            // order and layout.
            text += (text != "" ? " " : "") + item->getName() + "@" + stratum::String((int)item->getY());
        }
        return text;
    }
    void selectQuietly(int index)
    {
        list->setSelectedIndex(index);
        dataset->processEvents();
        journal.clear();
    }

    lumenui::ListBox* list = nullptr;
};

TEST_F(ListBoxWidget, ANewListBoxAndItsScrollArea)
{
    // This one is never registered, so it has no scroll area. Its colours are the defaults,
    // written as red, green, blue and alpha in hex.
    lumenui::ListBox loose("loose");
    EXPECT_EQ(loose.getSelectedIndex(), -1);
    EXPECT_EQ(loose.getItemHeight(), 32.0f);
    EXPECT_EQ(loose.getScrollArea(), nullptr);
    const char* colors[][2] = {{"hover_color", "FFFFFFC0"},
                               {"pushed_color", "BFBFBFC0"},
                               {"selected_color", "007FFFC0"},
                               {"selected_hover_color", "7FBFFFC0"},
                               {"selected_pushed_color", "003F7FC0"},
                               {"even_color", "00000080"},
                               {"odd_color", "3F3F3F80"}};
    for (const auto& entry : colors)
    {
        EXPECT_EQ(loose.getProperty(entry[0]), entry[1]) << entry[0];
    }
    EXPECT_EQ(loose.getDebugColor(), lumen::Color(255, 0, 0, 32));

    lumenui::ScrollArea* area = list->getScrollArea();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->getName().startsWith("lumenui::ScrollArea"));
    EXPECT_EQ(area->getParent(), list);
    EXPECT_EQ(dataset->tryGetObject(area->getName()), area);
    EXPECT_EQ(area->getSize(), planar::Vector2(200, 300));
    EXPECT_EQ(area->getPosition(), planar::Vector2(0, 0));
    EXPECT_TRUE(area->isAnchorLeft() && area->isAnchorRight() && area->isAnchorTop() && !area->isAnchorBottom());
    // The area stays hidden while the list has no items; creating one makes it visible.
    EXPECT_FALSE(area->isVisible());
    // A second registration makes no second area.
    root->unregisterChild(list);
    root->registerChild(list);
    EXPECT_EQ(list->getScrollArea(), area);
    EXPECT_EQ(list->getChildObjects().size(), 1);
}

TEST_F(ListBoxWidget, SelectedIndexProperty)
{
    fill(3);
    struct Case
    {
        const char* value;
        int stored;
        const char* fired;
    };
    // Each case starts from the selection the one before left, and an event comes only when the
    // stored index changes. With three items, 3 is past the end and becomes -1; 99 gives -1 again,
    // so nothing fires. "many" is no number and reads as 0.
    const Case cases[] = {
        {"2", 2, "list SelectedChanged 2"},   {"2", 2, nullptr},   {"0", 0, "list SelectedChanged 0"},
        {"3", -1, "list SelectedChanged -1"}, {"99", -1, nullptr}, {"many", 0, "list SelectedChanged 0"},
    };
    for (const Case& c : cases)
    {
        journal.clear();
        EXPECT_TRUE(list->setProperty("selected_index", c.value));
        dataset->processEvents();
        EXPECT_EQ(list->getSelectedIndex(), c.stored) << c.value;
        EXPECT_EQ(list->getProperty("selected_index"), stratum::String(c.stored));
        EXPECT_EQ(journal, c.fired != nullptr ? harray<stratum::String>({c.fired}) : harray<stratum::String>())
            << c.value;
    }
}

TEST_F(ListBoxWidget, ItemColorsFollowTheSelection)
{
    fill(3);
    selectQuietly(2);
    EXPECT_EQ(list->getItems()[2]->getItemColor(), selected);
    // Row 2 was selected until now, so it must go back to the even colour while row 0 takes the
    // selected one.
    list->setSelectedIndex(0);
    const lumen::Color expected[] = {selected, odd, even};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(list->getItems()[i]->getItemColor(), expected[i]) << i;
        EXPECT_EQ(list->getItems()[i]->isSelected(), i == 0);
    }
    ListBoxItem* first = list->getItems()[0];
    EXPECT_EQ(first->_getStateColor(), selected);
    // Hovering the selected row shows the selected hover colour.
    moveCursor({50, 10});
    // The cursor at y 10 is over row 0, which spans 0 to 32. The item takes note of it in update,
    // so the state colour is read after that.
    first->update(0.0f);
    EXPECT_EQ(first->_getStateColor(), lumen::Color(127, 191, 255, 192));
    list->getItems()[1]->update(0.0f);
    EXPECT_EQ(list->getItems()[1]->_getStateColor(), odd);
}

TEST_F(ListBoxWidget, ColorAndDragProperties)
{
    fill(2);
    struct Case
    {
        const char* name;
        const char* value;
        const char* readBack;
    };
    // A leading 0x is optional and six digits get the alpha FF, so "0x050607" reads back as
    // "050607FF", in eight digits without the prefix. The item height is a float and reads back
    // with six decimals.
    const Case cases[] = {
        {"pushed_color", "0x10203040", "10203040"}, {"hover_color", "A0B0C0", "A0B0C0FF"},
        {"even_color", "01020304", "01020304"},     {"odd_color", "0x050607", "050607FF"},
        {"item_height", "40", "40.000000"},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(list->setProperty(c.name, c.value)) << c.name;
        EXPECT_EQ(list->getProperty(c.name), c.readBack) << c.name;
    }
    EXPECT_EQ(list->getItems()[0]->getItemColor(), lumen::Color(1, 2, 3, 4));
    EXPECT_EQ(list->getItems()[1]->getItemColor(), lumen::Color(5, 6, 7, 255));
    EXPECT_THROW(list->setProperty("selected_color", "bluish"), stratum::_Exception);
    EXPECT_EQ(list->getProperty("selected_color"), "007FFFC0");

    EXPECT_TRUE(list->setProperty("allow_drag", "false"));
    EXPECT_FALSE(list->getScrollArea()->isAllowDrag());
    EXPECT_TRUE(list->setProperty("allow_drag", "1"));
    EXPECT_EQ(list->getProperty("allow_drag"), "1");
    EXPECT_TRUE(list->getScrollArea()->isAllowDrag());

    EXPECT_EQ(list->getProperty("item_count"), "2");
    // The item count can only be read: setting it returns false and makes no items.
    EXPECT_FALSE(list->setProperty("item_count", "5"));
    EXPECT_EQ(list->getItemCount(), 2);
}

TEST_F(ListBoxWidget, CreatedItemsGoWhereTheIndexSays)
{
    fill(2);
    // Indexes out of range are accepted here: -3 goes to the front and 10 to the end. An empty
    // name is replaced by a generated one, which the default text repeats.
    ListBoxItem* front = list->createItem(-3, "");
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->getName().startsWith("lumenui::ListBoxItem"));
    EXPECT_EQ(front->getText(), "Label: " + front->getName());
    EXPECT_EQ(front->getParent(), list->getScrollArea());
    EXPECT_EQ(dataset->tryGetObject(front->getName()), front);
    list->createItem(10, "last");
    EXPECT_EQ(names(), front->getName() + "@0 item0@32 item1@64 last@96");
    EXPECT_EQ(front->getSize(), planar::Vector2(200, 32));
    EXPECT_TRUE(list->getScrollArea()->isVisible());
    EXPECT_EQ(list->getScrollArea()->getHeight(), 128.0f);

    // The new height reaches the items already there: the fourth moves from 96 to 3 x 20 = 60, and
    // the area shrinks from 128 to 4 x 20 = 80.
    list->setProperty("item_height", "20");
    EXPECT_EQ(list->getItems()[3]->getY(), 60.0f);
    for (ListBoxItem* item : list->getItems())
    {
        EXPECT_EQ(item->getHeight(), 20.0f);
    }
    EXPECT_EQ(list->getScrollArea()->getHeight(), 80.0f);
}

TEST_F(ListBoxWidget, InsertingBeforeTheSelectionKeepsTheSelectedItem)
{
    fill(2);
    selectQuietly(1);
    list->createItem(0, "new");
    dataset->processEvents();
    // The selection is first cleared and then set to the item's new place, 1 + 1 = 2, so a
    // listener sees two changes although the same item ends up selected.
    EXPECT_EQ(journal, harray<stratum::String>({"list SelectedChanged -1", "list SelectedChanged 2"}));
    EXPECT_EQ(list->getSelectedIndex(), 2);
    EXPECT_EQ(list->getItems()[2]->getName(), "item1");
    EXPECT_EQ(list->getItems()[2]->getItemColor(), selected);
    // item0 has moved from row 0 to row 1, so its colour changes from even to odd.
    EXPECT_EQ(list->getItems()[1]->getItemColor(), odd);
}

TEST_F(ListBoxWidget, AClickSelectsBetweenTheItemsMouseUpAndClick)
{
    fill(6);
    const planar::Vector2 row4(50, 4 * 32 + 10);
    // The second round clicks the row that is already selected, so the selection event is missing
    // while the item's own two still come in their order.
    for (int round = 0; round < 2; ++round)
    {
        journal.clear();
        frame(row4);
        press(row4);
        release(row4);
        dataset->processEvents();
        if (round == 0)
        {
            EXPECT_EQ(journal, harray<stratum::String>({"item4 MouseUp", "list SelectedChanged 4", "item4 Click"}));
        }
        else
        {
            EXPECT_EQ(journal, harray<stratum::String>({"item4 MouseUp", "item4 Click"}));
        }
        EXPECT_EQ(list->getSelectedIndex(), 4);
    }
    // Released outside itself a pushed item selects nothing and fires neither event.
    journal.clear();
    // y 42 lies in row 1, which spans 32 to 64, and the release at x 300 is beyond the list's
    // width of 200. The selection stays on row 4 from the rounds above.
    const planar::Vector2 row1(50, 42);
    frame(row1);
    press(row1);
    EXPECT_TRUE(list->getItems()[1]->isPushed());
    release({300, 42});
    dataset->processEvents();
    EXPECT_EQ(journal, harray<stratum::String>());
    EXPECT_EQ(list->getSelectedIndex(), 4);
}

TEST_F(ListBoxWidget, AControllerButtonSelectsTheHoveredItem)
{
    fill(3);
    ListBoxItem* item = list->getItems()[2];
    for (const char* type : {"ButtonDown", "ButtonUp", "ButtonTrigger"})
    {
        listen(item, type);
    }
    const planar::Vector2 row2(50, 2 * 32 + 10);
    // A button press carries no position, so the frame first puts the cursor over row 2, which
    // spans 64 to 96. Button 7 is not taken; 11 is, and the selection comes between ButtonUp and
    // ButtonTrigger, just as it comes between MouseUp and Click with the mouse.
    frame(row2);
    EXPECT_FALSE(root->onButtonDown(7));
    EXPECT_TRUE(root->onButtonDown(11));
    EXPECT_TRUE(root->onButtonUp(11));
    dataset->processEvents();
    EXPECT_EQ(journal, harray<stratum::String>({"item2 ButtonDown 11", "item2 ButtonUp 11", "list SelectedChanged 2",
                                                "item2 ButtonTrigger 11"}));
    EXPECT_EQ(list->getSelectedIndex(), 2);
}

TEST_F(ListBoxWidget, ItemsOutsideAListBoxOrWithoutItsAreaLogAndJoinNothing)
{
    struct Case
    {
        const char* parentType;
        const char* error;
    };
    // The second parent is a list box, but without a dataset it has no scroll area to hand the
    // item on to. In both cases the item stays a child of the parent it was added to.
    const Case cases[] = {
        {"Container", "[lumenui] ERROR: ListBoxItem 'stray' not attached to object of class ListBox!"},
        {"ListBox",
         "[lumenui] ERROR: ListBoxItem 'stray' cannot be reattached to ScrollArea of ListBox 'unregistered', "
         "ScrollArea does not exist!"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<lumenui::Object> parent(lumenui::createObject(c.parentType, "unregistered"));
        ListBoxItem stray("stray");
        LogCapture log;
        parent->addChild(&stray);
        EXPECT_EQ(log.lines(), harray<stratum::String>({c.error}));
        EXPECT_EQ(stray.getParent(), parent.get());
        EXPECT_FALSE(stray.isSelected());
        // The item lives on the stack, so it has to leave the parent here and must not be the
        // parent's to delete.
        parent->removeChild(&stray);
        if (lumenui::ListBox* box = dynamic_cast<lumenui::ListBox*>(parent.get()))
        {
            EXPECT_EQ(box->getItemCount(), 0);
            LogCapture refusal;
            EXPECT_EQ(box->createItem(0, "x"), nullptr);
            EXPECT_EQ(refusal.lines(),
                      harray<stratum::String>({"[lumenui] ERROR: Cannot create item at index '0' in ListBox "
                                               "'unregistered', no internal ScrollArea is present!"}));
        }
    }
}

TEST_F(ListBoxWidget, ADestroyedItemLeavesTheListAndTheSelectionFollows)
{
    fill(4);
    // Destroying item1 shifts item3 from index 3 to 2, and the selection goes with it. Destroying
    // the selected item itself resets the selection to -1, and the two items left make the area 2
    // x 32 = 64 high.
    selectQuietly(3);
    dataset->destroyObjects(list->getItems()[1]);
    EXPECT_EQ(names(), "item0@0 item2@32 item3@64");
    EXPECT_EQ(list->getSelectedIndex(), 2);
    EXPECT_TRUE(list->getItems()[2]->isSelected());
    dataset->destroyObjects(list->getItems()[2]);
    EXPECT_EQ(list->getSelectedIndex(), -1);
    EXPECT_EQ(list->getScrollArea()->getHeight(), 64.0f);
    // The list box going first leaves the items without an owner to reach.
    dataset->destroyObjects(list);
    EXPECT_EQ(dataset->tryGetObject("item0"), nullptr);
}

TEST_F(ListBoxWidget, ACopyHasTheSettingsButNoItems)
{
    fill(2);
    list->setProperty("even_color", "11223344");
    selectQuietly(1);
    std::unique_ptr<lumenui::ListBox> copy(list->clone());
    EXPECT_EQ(copy->getItemCount(), 0);
    EXPECT_EQ(copy->getScrollArea(), nullptr);
    // The index is copied as it is, although the copy has no items it could point to.
    EXPECT_EQ(copy->getSelectedIndex(), 1);
    EXPECT_EQ(copy->getProperty("even_color"), "11223344");
    // A copied item belongs to no list but keeps the colour its original had, here the even one of
    // row 0.
    std::unique_ptr<ListBoxItem> item(list->getItems()[0]->clone());
    EXPECT_EQ(item->getListBox(), nullptr);
    EXPECT_EQ(item->getItemColor(), lumen::Color(0x11, 0x22, 0x33, 0x44));
}

} // namespace
