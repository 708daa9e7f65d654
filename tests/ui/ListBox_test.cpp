// The plug-in list box: the first insertion's row height and scroll area, row naming, painting and
// selection, clicks, icons, index checks and the rows shown for the visible window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../base/LogCapture.h"
#include "../text/TestFont.h"
#include "tests/ui/WidgetScene.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Exceptions.h"
#include "ui/Image.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarV.h"

using uiextras::ListBox;

namespace
{

// "x y w h" with the shortest number forms, for comparing rectangles.
stratum::String rectText(const planar::Rectangle& r)
{
    // %g drops trailing zeros and rounds to six digits, so 32.0f reads "32" and 3.2f reads "3.2"
    // in the expected strings.
    return stratum::format("%g %g %g %g", r.x, r.y, r.w, r.h);
}

// Row heights follow from this font: 20 at the list's scale 0.8 is 16, and a row is twice that,
// 32.
class DebugFont : public TestFont
{
public:
    DebugFont() : TestFont("debug") { lineHeight = 20.0f; }
};

class VisibleRowsListBox : public ListBox
{
public:
    using ListBox::ListBox;
    using ListBox::_draw;
};

// A list box 200 x 100 at (0, 0) with the font "debug" of line height 20, seen at the scale 0.8, so its rows
// are 32 high; the dataset holds the row colour images and an icon image.
class ListBoxTest : public tarn::test::WidgetScene
{
protected:
    void SetUp() override
    {
        WidgetScene::SetUp();
        // The font must be registered before a test inserts a row: insertion looks it up by name
        // and refuses when it is missing.
        scrib::init();
        scrib::mainRenderer->registerFont(new DebugFont(), true);
        for (const char* image : {"0xFFFFFF1F", "0x00000000", "0xFFFFFFAF", "0xFFFFFFCF", "0xFFFFFF5F", "0xEDA7057F",
                                  "0xEDA705AF", "0xEDA705CF", "icon", "other_icon"})
        {
            dataset->registerImage(new lumenui::Image(nullptr, image, planar::Rectangle(0, 0, 8, 8)));
        }
        list = add(new VisibleRowsListBox("list"));
        list->setRect(0, 0, 200, 100);
        list->font = "debug:0.8";
    }
    void TearDown() override
    {
        // The reverse of SetUp: the scene goes first, while the text system its labels use still
        // exists.
        WidgetScene::TearDown();
        scrib::destroy();
    }

    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // An index equal to the number of rows is valid and appends.
            list->insertItem("row " + stratum::String(i), list->getItems().size());
        }
    }
    lumenui::ImageButton* row(int index) { return list->getItems()[index].button; }
    stratum::String images(int index)
    {
        lumenui::ImageButton* button = row(index);
        return button->getImageName() + " " + button->getHoverImageName() + " " + button->getPushedImageName();
    }
    void click(int index)
    {
        // A row's y counts from the top of the scrolled content, so the scroll offset is taken off
        // to get the place in the window: row 4 at an offset of 64 gives 128 + 10 - 64 = 74. The
        // 10 keeps the point inside the row.
        const planar::Vector2 point(50, row(index)->getY() + 10 - list->getScrollArea()->getScrollOffset().y);
        frame(point);
        press(point);
        release(point);
        dataset->processEvents();
    }

    VisibleRowsListBox* list = nullptr;
};

TEST_F(ListBoxTest, FirstInsertionMakesTheRowHeightAndTheScrollArea)
{
    EXPECT_EQ(list->getScrollArea(), nullptr);
    list->insertItem("first", 0);
    EXPECT_EQ(list->getItemHeight(), 32.0f);
    lumenui::ScrollArea* area = list->getScrollArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getParent(), list);
    EXPECT_TRUE(area->getName().startsWith("list_scrollarea"));
    EXPECT_EQ(dataset->tryGetObject(area->getName()), area);
    // The area is as high as its rows, here one of 32, not as the list's 100. Its bottom is left
    // unanchored, so its height can follow the rows while its width follows the list.
    EXPECT_EQ(rectText(area->getRect()), "0 0 200 32");
    EXPECT_TRUE(area->isAnchorLeft() && area->isAnchorRight() && area->isAnchorTop() && !area->isAnchorBottom());
    EXPECT_TRUE(area->isAllowDrag());
    lumenui::ScrollBarV* bar = list->getScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(list->getScrollBarV(), bar);
    EXPECT_TRUE(bar->getName().startsWith("list_scrollbar"));
    EXPECT_EQ(dataset->tryGetObject(bar->getName()), bar);
    // The bar is 5 wide at the right edge, 200 - 5 = 195. Without a left anchor it keeps that
    // width and only grows with the list's height.
    EXPECT_EQ(rectText(bar->getRect()), "195 0 5 100");
    EXPECT_TRUE(!bar->isAnchorLeft() && bar->isAnchorRight() && bar->isAnchorTop() && bar->isAnchorBottom());
    EXPECT_EQ(bar->getGridSize(), 32.0f);
    EXPECT_TRUE(bar->isUseFading());

    const ListBox::Item& item = list->getItems()[0];
    EXPECT_EQ(item.button->getParent(), area);
    EXPECT_TRUE(item.button->getName().startsWith("list_item"));
    EXPECT_EQ(rectText(item.button->getRect()), "0 0 200 32");
    EXPECT_EQ(item.label->getName(), item.button->getName() + "_label");
    EXPECT_EQ(item.label->getParent(), item.button);
    // The inset of 3.2 is a tenth of the row height; the label still keeps the row's full width of
    // 200.
    EXPECT_EQ(rectText(item.label->getRect()), "3.2 0 200 32");
    EXPECT_EQ(item.label->getText(), "first");
    EXPECT_EQ(item.label->getFont(), "debug:0.8");
    EXPECT_EQ(item.label->getProperty("horz_formatting"), "left");
    EXPECT_EQ(item.label->getHitTest(), lumenui::Object::Disabled);
    EXPECT_EQ(item.image, nullptr);

    // Later rows keep the height and the area, and grow it.
    list->insertItem("second", 1);
    EXPECT_EQ(list->getScrollArea(), area);
    EXPECT_EQ(area->getHeight(), 64.0f);
    EXPECT_EQ(row(1)->getY(), 32.0f);
}

TEST_F(ListBoxTest, RowsGoWhereTheIndexSaysAndABadIndexMakesNothing)
{
    fill(2);
    // Each index counts the rows as they stand: "front" makes front, row 0, row 1, and index 2
    // then puts "middle" before row 1.
    list->insertItem("front", 0);
    list->insertItem("middle", 2);
    EXPECT_EQ(list->getItemTexts(), harray<stratum::String>({"front", "row 0", "middle", "row 1"}));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(row(i)->getY(), 32.0f * i);
    }
    EXPECT_EQ(list->getItemText(2), "middle");
    const int objects = dataset->getObjects().size();
    // With four rows 0 to 4 are valid, so these are the nearest bad indexes on either side. The
    // object count taken before them shows that no button or label is left behind by the refused
    // calls.
    for (int index : {-1, 5})
    {
        EXPECT_THROW(list->insertItem("bad", index), stratum::_ContainerIndexException) << index;
    }
    EXPECT_EQ(dataset->getObjects().size(), objects);
    EXPECT_EQ(list->getItems().size(), 4);
}

TEST_F(ListBoxTest, RowsArePaintedAlternatelyAndTheSelectedOneOrange)
{
    fill(3);
    // Each string holds the normal, hover and pushed image in the order images() joins them. Even
    // and odd rows share the hover image and differ in the other two.
    const stratum::String even = "ui.0xFFFFFF1F ui.0xFFFFFFAF ui.0xFFFFFFCF";
    const stratum::String odd = "ui.0x00000000 ui.0xFFFFFFAF ui.0xFFFFFF5F";
    const stratum::String selected = "ui.0xEDA7057F ui.0xEDA705AF ui.0xEDA705CF";
    struct Case
    {
        int selection;
        stratum::String rows[3];
    };
    // The cases run on one list, so they also check that a deselected row gets its own images
    // back: row 1 in the third case, row 0 in the last.
    const Case cases[] = {
        {-1, {even, odd, even}},
        {1, {even, selected, even}},
        {0, {selected, odd, even}},
        {-1, {even, odd, even}},
    };
    for (const Case& c : cases)
    {
        list->setSelectedIndex(c.selection);
        EXPECT_EQ(list->getSelectedIndex(), c.selection);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(images(i), c.rows[i]) << "row " << i << " with " << c.selection << " selected";
        }
    }
}

// What counts is whether the clicked row is already selected: the first click on row 1 selects it,
// both further clicks there are double clicks, and a click on row 2 is a selection again.
TEST_F(ListBoxTest, ClickSelectsAndASecondClickIsADoubleClick)
{
    fill(3);
    listen(list, "Select");
    listen(list, "DoubleClick");
    click(1);
    EXPECT_EQ(journal, harray<stratum::String>({"list Select"}));
    EXPECT_EQ(list->getSelectedIndex(), 1);
    EXPECT_TRUE(images(1).startsWith("ui.0xEDA7057F"));
    journal.clear();
    click(1);
    click(1);
    EXPECT_EQ(journal, harray<stratum::String>({"list DoubleClick", "list DoubleClick"}));
    EXPECT_EQ(list->getSelectedIndex(), 1);
    journal.clear();
    click(2);
    EXPECT_EQ(journal, harray<stratum::String>({"list Select"}));
    EXPECT_EQ(list->getSelectedIndex(), 2);
    EXPECT_TRUE(images(1).startsWith("ui.0x00000000"));
}

TEST_F(ListBoxTest, IndexesOutsideTheRowsThrowAndChangeNothing)
{
    fill(2);
    list->setSelectedIndex(1);
    // Two rows make 2 the first index too high. Below, -2 is the first one too low, because -1 is
    // accepted and clears the selection.
    const struct
    {
        const char* what;
        std::function<void()> call;
    } calls[] = {
        {"setSelectedIndex", [&] { list->setSelectedIndex(2); }},
        {"setItemImage", [&] { list->setItemImage(2, nullptr); }},
        {"getItemText", [&] { list->getItemText(2); }},
    };
    for (const auto& entry : calls)
    {
        EXPECT_TRUE(tarn::test::thrownMessage(entry.call).contains("Listbox index 2 out of range in listbox: list"))
            << entry.what;
    }
    EXPECT_TRUE(tarn::test::thrownMessage([&] { list->setSelectedIndex(-2); }).contains("Listbox index -2"));
    EXPECT_EQ(list->getSelectedIndex(), 1);
    EXPECT_EQ(list->getItems()[0].image, nullptr);
}

TEST_F(ListBoxTest, AnIconTakesASquareAtTheRowsLeft)
{
    fill(2);
    lumenui::BaseImage* icon = dataset->getImage("icon");
    list->setItemImage(0, icon);
    // This refers to the entry in the list's array, so it shows each change setItemImage makes. It
    // is good only while no row is inserted or removed, which may move the entries.
    const ListBox::Item& item = list->getItems()[0];
    ASSERT_NE(item.image, nullptr);
    EXPECT_EQ(item.image->getParent(), item.button);
    EXPECT_EQ(item.image->getName(), item.label->getName() + "_image");
    EXPECT_EQ(rectText(item.image->getRect()), "0 0 32 32");
    EXPECT_EQ(item.image->getImage(), icon);
    EXPECT_EQ(item.image->getHitTest(), lumenui::Object::Disabled);
    // The square is as wide as the row is high, so the label moves to 3.2 + 32 = 35.2 and its
    // width becomes 200 - 35.2 = 164.8.
    EXPECT_FLOAT_EQ(item.label->getX(), 35.2f);
    EXPECT_FLOAT_EQ(item.label->getWidth(), 200 - 35.2f);

    lumenui::ImageBox* shown = item.image;
    list->setItemImage(0, dataset->getImage("other_icon"));
    EXPECT_EQ(item.image, shown);
    EXPECT_EQ(shown->getImage(), dataset->getImage("other_icon"));

    // The name is copied first, since clearing the icon destroys the box and shown must not be
    // used afterwards.
    const stratum::String iconName = shown->getName();
    list->setItemImage(0, nullptr);
    EXPECT_EQ(item.image, nullptr);
    EXPECT_EQ(dataset->tryGetObject(iconName), nullptr);
    EXPECT_FLOAT_EQ(item.label->getX(), 3.2f);
    EXPECT_FLOAT_EQ(item.label->getWidth(), 200);

    list->setItemImage(1, nullptr);
    EXPECT_EQ(list->getItems()[1].image, nullptr);
}

// Characters 8 wide at the list's scale: a row shows what fits the row less its insets, ending with "...", also
// beside an icon and after the icon goes; the list keeps the whole text.
TEST_F(ListBoxTest, ALongRowEndsWithAnEllipsisAndTheListKeepsItsText)
{
    static_cast<TestFont*>(scrib::mainRenderer->getFont("debug"))->addAscii();
    const stratum::String name = "a_texture_name_that_is_much_too_long (1.0 MB)";
    list->insertItem(name, 0);
    list->insertItem("short (1.0 MB)", 1);
    const ListBox::Item& item = list->getItems()[0];
    // The row's 200 less 3.2 on each side leaves 193.6, or 24 characters of 8: 21 of the name and
    // three dots. The icon takes 32 more and leaves 161.6, so 20 characters: 17 and the dots.
    EXPECT_EQ(item.label->getText(), "a_texture_name_that_i...");
    EXPECT_EQ(list->getItems()[1].label->getText(), "short (1.0 MB)");
    EXPECT_EQ(list->getItemText(0), name);
    EXPECT_EQ(list->getItemTexts(), harray<stratum::String>({name, "short (1.0 MB)"}));
    list->setItemImage(0, dataset->getImage("icon"));
    EXPECT_EQ(item.label->getText(), "a_texture_name_th...");
    list->setItemImage(0, nullptr);
    EXPECT_EQ(item.label->getText(), "a_texture_name_that_i...");
}

TEST_F(ListBoxTest, OnlyRowsOverlappingTheVisibleWindowAreShown)
{
    fill(10);
    EXPECT_EQ(list->getScrollArea()->getHeight(), 320.0f);
    // The window now shows 64 to 164. Row 1 covers 32 to 64, row 5 covers 160 to 192 and still
    // overlaps by 4, and row 6 starts at 192, beyond the window.
    list->getScrollArea()->setScrollOffset(0, 64);
    list->_draw();
    for (int i = 0; i < 10; ++i)
    {
        // Row 1 only touches the window's top edge, which counts.
        EXPECT_EQ(row(i)->isVisible(), i >= 1 && i <= 5) << "row " << i;
    }
    // A click reaches a visible row at the window's place.
    listen(list, "Select");
    click(4);
    EXPECT_EQ(list->getSelectedIndex(), 4);
}

TEST_F(ListBoxTest, AWheelStepScrollsOneRowThroughTheBar)
{
    fill(10);
    // The cursor has to be over the list for the wheel to reach it. The step aims one row of 32
    // further, and the frames below let the movement run out.
    moveCursor({50, 50});
    EXPECT_TRUE(root->onMouseScroll(0, 1));
    for (int i = 0; i < 100; ++i)
    {
        frame({50, 50});
    }
    // The coasting stops in the first frame whose whole-pixel position does not move, which at 100 frames a
    // second is a pixel or two before the row boundary it aims at.
    const planar::Vector2 offset = list->getScrollArea()->getScrollOffset();
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_NEAR(offset.y, 32.0f, 2.0f);
    EXPECT_FALSE(list->getScrollArea()->isScrolling());
}

TEST_F(ListBoxTest, RowsThatFitScrollBackToTheTop)
{
    fill(5);
    list->getScrollArea()->setScrollOffset(0, 40);
    // Five rows are 160 high, so a list of 100 can be scrolled by 40. The rows are taken out of
    // the array directly, last first so that the indexes stay right, and updateItems then has to
    // be called by hand. The three left need only 96, so the area returns to y 0 with the list's
    // height of 100.
    list->getItems().removeAt(4);
    list->getItems().removeAt(3);
    list->updateItems();
    EXPECT_EQ(rectText(list->getScrollArea()->getRect()), "0 0 200 100");
}

TEST_F(ListBoxTest, InsertionIsRefusedWithoutADatasetOrAFont)
{
    struct Case
    {
        const char* font;
        bool registered;
        const char* error;
    };
    // Each case lacks one thing only: the first has an existing font but no dataset, the second a
    // dataset but no such font.
    const Case cases[] = {
        {"debug", false, "[lumenui] ERROR: Cannot insert an item into ListBox 'loose', it is not registered in a "
                         "dataset!"},
        {"missing", true, "[lumenui] ERROR: Cannot insert an item into ListBox 'loose', font 'missing' does not "
                          "exist!"},
    };
    for (const Case& c : cases)
    {
        ListBox* loose = new ListBox("loose");
        loose->setRect(0, 0, 100, 100);
        loose->font = c.font;
        if (c.registered)
        {
            add(loose);
        }
        tarn::test::LogCapture log;
        loose->insertItem("text", 0);
        EXPECT_EQ(log.lines(), harray<stratum::String>({c.error}));
        EXPECT_EQ(loose->getScrollArea(), nullptr);
        EXPECT_TRUE(loose->getItems().empty());
        if (c.registered)
        {
            dataset->destroyObjects(loose);
        }
        else
        {
            delete loose;
        }
    }
}

// A copy of a row's button (a script's object.clone) keeps no way into the list: clicked once the list is gone,
// it does nothing.
TEST_F(ListBoxTest, ACopiedRowButtonClickedAfterItsListIsGoneDoesNothing)
{
    fill(2);
    lumenui::ImageButton* copy = row(1)->clone();
    copy->setName("copy");
    dataset->registerObjects(copy);
    dataset->destroyObjects(list);
    // The pointer is cleared because the list no longer exists. The click is triggered on the copy
    // directly and handled in processEvents, after the list's end, where a link back to the list
    // carried over by clone would do harm.
    list = nullptr;
    ASSERT_TRUE(copy->triggerEvent(lumenui::Event::Click));
    dataset->processEvents();
    EXPECT_EQ(dataset->tryGetObject("copy"), copy);
}

TEST_F(ListBoxTest, RegisteredAsAPlugInTypeWhoseCopyIsAPlainContainer)
{
    // The registration outlasts the call, so the second init throws. An earlier init in the same
    // process would make this first one throw as well.
    uiextras::init();
    EXPECT_THROW(uiextras::init(), lumenui::_ObjectFactoryExistsException);
    std::unique_ptr<lumenui::Object> made(lumenui::createObject("uiextras.ListBox", "made"));
    ASSERT_NE(dynamic_cast<ListBox*>(made.get()), nullptr);
    std::unique_ptr<lumenui::Object> copy(made->clone());
    EXPECT_EQ(copy->getClassName(), "Container");
    EXPECT_EQ(dynamic_cast<ListBox*>(copy.get()), nullptr);
}

} // namespace
