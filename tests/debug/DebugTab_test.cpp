// The tab base: the tab button factory and button look, and the activation protocol kept in the button's text
// colour.
#include <gtest/gtest.h>

#include "debug/DebugTab.h"

#include <functional>
#include <memory>

#include "debug/DebugTabLayout.h"
#include "engine/Chapter.h"
#include "ui/Dataset.h"
#include "tests/debug/DebugFixture.h"
#include "tests/engine/GameFixture.h"
#include "tests/text/TestFont.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/BaseImage.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/Object.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/TextImageButton.h"

namespace tarn::test
{
namespace
{

// The three state images are the UI dataset's colour images; the text is centred in the font "debug".
testing::AssertionResult hasOverlayLook(lumenui::TextImageButton* button)
{
    // A missing image becomes "(none)", so a button without one of its state images fails with a
    // readable look instead of a null dereference.
    const auto nameOf = [](lumenui::BaseImage* image) { return image != nullptr ? image->getName() : "(none)"; };
    // Names, font and formatting are joined into one string, so a single comparison covers them
    // and the failure message shows them together.
    const stratum::String look = nameOf(button->getImage()) + " " + nameOf(button->getHoverImage()) + " " +
                                 nameOf(button->getPushedImage()) + " " + button->getFont() + " " +
                                 button->getProperty("horz_formatting");
    // The name comparison has to come first: it can only match when none of the three images is
    // null, so getImage() may be dereferenced after it.
    if (look == "0x303030DF 0xAFAFAF7F 0xFFFFFF7F debug center" &&
        button->getImage()->getDataset() == tarn::ui->getChapter())
    {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "look: " << look.c_str();
}

class DebugTabTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        start("");
    }

    lumenui::Object* root() { return ui->getRootObject(); }
};

TEST_F(DebugTabTest, TabButtonIsNamedSizedAndStyledForTheOverlay)
{
    // The expected width is not listed because it follows from the height.
    struct Case
    {
        const char* name;
        float x, y, height;
    };
    for (const Case& c : {Case{"Dashboard", 5.0f, 5.0f, 35.0f}, Case{"Audio", 335.0f, 2.0f, 20.0f}})
    {
        SCOPED_TRACE(c.name);
        lumenui::TextImageButton* button = DebugTab::createTabButton(c.x, c.y, c.height, c.name, root());
        EXPECT_EQ(button->getName(), stratum::String("debugui_btn_") + c.name);
        EXPECT_EQ(ui->getChapter()->tryGetObject(button->getName()), button);
        EXPECT_EQ(button->getParent(), root());
        const planar::Rectangle rect = button->getRect();
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
        // A tab button is three times as wide as it is high: height 35 gives 105 and height 20
        // gives 60.
        EXPECT_EQ(rect.w, 3.0f * c.height);
        EXPECT_EQ(rect.h, c.height);
        EXPECT_TRUE(hasOverlayLook(button));
        EXPECT_EQ(button->getText(), c.name);
    }
}

TEST_F(DebugTabTest, TabButtonNeedsAParentInADataset)
{
    // The orphan is never registered, so it belongs to no dataset when it is passed as the parent.
    lumenui::Object orphan("orphan");
    EXPECT_NE(thrownMessage([&] { DebugTab::createTabButton(5.0f, 5.0f, 35.0f, "Scene", &orphan); }), "");
    // The failed call must leave nothing behind under the name it would have used.
    EXPECT_EQ(ui->getChapter()->tryGetObject("debugui_btn_Scene"), nullptr);
}

// A name already in the UI dataset refuses the new object: the existing one stays, the parent gains no child, and
// the refused object is deleted (the sanitizer build reports it as a leak otherwise).
TEST_F(DebugTabTest, ObjectWhoseNameIsTakenIsRefusedAndDeleted)
{
    struct Case
    {
        const char* takenName;
        std::function<void()> make;
    };
    // The lambdas only run inside the loop, after the name has been taken. The first derives its
    // object name from "Audio", while the others pass theirs directly.
    const Case cases[] = {
        {"debugui_btn_Audio", [&] { DebugTab::createTabButton(5.0f, 5.0f, 35.0f, "Audio", root()); }},
        {"debugui_refresh_btn",
         [&] { DebugTab::styleButton(new lumenui::TextImageButton("debugui_refresh_btn"), root()); }},
        {"debugui_title",
         [&] { DebugTabLayout::addTitle("debugui_title", root(), planar::Rectangle(0.0f, 0.0f, 50.0f, 20.0f), "T"); }},
        {"debugui_column_root", [&] { DebugTabLayout::addRoot("debugui_column_root", root()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.takenName);
        // The occupant is a plain Object, so the clash depends on the name alone and not on the
        // class. It gets no parent and therefore does not count among the root's children.
        auto* existing = new lumenui::Object(c.takenName);
        ui->getChapter()->registerObjects(existing);
        const int children = root()->getChildren().size();
        EXPECT_NE(thrownMessage(c.make), "");
        EXPECT_EQ(ui->getChapter()->tryGetObject(c.takenName), existing);
        EXPECT_EQ(root()->getChildren().size(), children);
        ui->getChapter()->destroyObjects(existing);
    }
}

TEST_F(DebugTabTest, StyledButtonJoinsTheUIDatasetWhateverItsParent)
{
    // The parent is registered in a second dataset, so the test can tell whether the button
    // follows its parent's dataset or joins the UI dataset.
    auto other = std::make_unique<lumenui::Dataset>("other.dts", "other");
    auto* door = new lumenui::Object("door");
    other->registerObjects(door);
    auto* button = new lumenui::TextImageButton("refresh");
    button->setRect(1.0f, 2.0f, 30.0f, 10.0f);
    DebugTab::styleButton(button, door);
    EXPECT_EQ(ui->getChapter()->tryGetObject("refresh"), button);
    EXPECT_EQ(other->tryGetObject("refresh"), nullptr);
    EXPECT_EQ(button->getParent(), door);
    EXPECT_TRUE(hasOverlayLook(button));
    EXPECT_EQ(button->getRect().w, 30.0f) << "the rectangle stays the caller's";
    // The child is destroyed before its parent, so the button never refers to a deleted door.
    ui->getChapter()->destroyObjects(button);
    // A dataset that was never loaded leaves its objects to whoever registered them.
    other->destroyObjects(door);
}

// The steps build on each other: no button, new button, activated, deactivated, coloured by hand,
// button forgotten. Reordering them changes what each check proves.
TEST_F(DebugTabTest, ActivationIsRecordedInTheButtonTextColour)
{
    RecordingTab tab("Scene");
    EXPECT_FALSE(tab.isActive()) << "no button: inactive";
    lumenui::Object* button = tab.createButton(5.0f, 5.0f, 35.0f, root());
    EXPECT_EQ(tab.getButton(), button);
    EXPECT_FALSE(tab.isActive()) << "a new button is not highlighted";

    tab.activate();
    EXPECT_TRUE(tab.isActive());
    // The hex text holds red, green, blue and alpha in that order: 255, 204, 0, 255 reads as
    // FFCC00FF.
    EXPECT_EQ(dynamic_cast<lumenui::TextImageButton*>(button)->getTextColor().hex(), "FFCC00FF");
    // Stops the test on null, because the next check would otherwise pass if both the lookup and
    // the content were null.
    ASSERT_NE(tab.getContent(), nullptr);
    EXPECT_EQ(ui->getChapter()->tryGetObject("panel_Scene"), tab.getContent());

    tab.deactivate();
    EXPECT_FALSE(tab.isActive());
    EXPECT_EQ(dynamic_cast<lumenui::TextImageButton*>(button)->getTextColor().hex(), "FFFFFFFF");
    EXPECT_EQ(tab.getContent(), nullptr);
    EXPECT_EQ(ui->getChapter()->tryGetObject("panel_Scene"), nullptr) << "the contents are destroyed";

    // Any other opaque colour than FFCC00 reads as inactive, so does a translucent FFCC00.
    auto* textButton = dynamic_cast<lumenui::TextImageButton*>(button);
    textButton->setTextColor(lumen::Color(255, 204, 0, 254));
    EXPECT_FALSE(tab.isActive());
    // Setting the colour by hand is enough to make the tab read as active, although its contents
    // are already gone. The state lives in the button, not in a flag of the tab.
    textButton->setTextColor(lumen::Color(255, 204, 0, 255));
    EXPECT_TRUE(tab.isActive());

    // The button still has the highlight colour here, so the inactive result comes from the
    // missing button alone.
    tab.forgetButton();
    EXPECT_EQ(tab.getButton(), nullptr);
    EXPECT_FALSE(tab.isActive());
}

// An ImageBox is not a TextImageButton, so the highlight cannot be recorded and isActive() stays
// false. Deactivation must still destroy the contents, so it cannot depend on isActive().
TEST_F(DebugTabTest, ActivationWithAButtonOfAnotherClassBuildsButStaysInactive)
{
    RecordingTab tab("Texture");
    auto* plain = new lumenui::ImageBox("plain");
    ui->getChapter()->registerObjects(plain);
    tab.setButton(plain);
    tab.activate();
    EXPECT_EQ(tab.builds, 1);
    EXPECT_NE(tab.getContent(), nullptr);
    EXPECT_FALSE(tab.isActive());
    tab.deactivate();
    EXPECT_EQ(tab.getContent(), nullptr);
    EXPECT_EQ(ui->getChapter()->tryGetObject("panel_Texture"), nullptr);
}


// A list box 100 units high in the UI dataset, its rows in a font of 24-unit lines.
class FillListBoxTest : public GameFixture
{
protected:
    // The text library and the font "rows" are set up before the list names that font and is
    // filled.
    void SetUp() override
    {
        GameFixture::SetUp();
        scrib::init();
        auto* font = new TestFont("rows");
        font->addAscii();
        scrib::mainRenderer->registerFont(font, true);
        start("");
        list = new uiextras::ListBox("list");
        list->setRect(0.0f, 0.0f, 200.0f, 100.0f);
        list->font = "rows";
        ui->getChapter()->registerObjects(list);
        ui->getRootObject()->addChild(list);
    }

    // Row i has the same text for every count, so rows(20) is the beginning of rows(21).
    static harray<stratum::String> rows(int count)
    {
        harray<stratum::String> texts;
        for (int i = 0; i < count; ++i)
        {
            texts.add(stratum::format("row %d", i));
        }
        return texts;
    }

    void TearDown() override
    {
        // Runs in the reverse order of SetUp: the game is torn down while the text library still
        // exists.
        GameFixture::TearDown();
        scrib::destroy();
    }

    // Scrolling down moves the scroll area up, so y = -30 is an offset of 30. Valid only after the
    // first fill, since the list has no scroll area before it.
    float offset() { return -list->getScrollArea()->getY(); }

    uiextras::ListBox* list = nullptr;
};

TEST_F(FillListBoxTest, FirstRowsAppearWithTheViewAtTheTop)
{
    EXPECT_EQ(list->getScrollArea(), nullptr);
    EXPECT_TRUE(DebugTab::fillListBox(list, rows(3)));
    EXPECT_EQ(list->getItemTexts(), rows(3));
    ASSERT_NE(list->getScrollArea(), nullptr);
    EXPECT_EQ(offset(), 0.0f);
}

TEST_F(FillListBoxTest, SameTextsChangeNothing)
{
    DebugTab::fillListBox(list, rows(20));
    list->setSelectedIndex(4);
    list->getScrollArea()->setY(-30.0f);
    // Equal texts could also come from rebuilt rows; the same button pointer shows that the rows
    // were left alone.
    lumenui::Object* firstRow = list->getItems()[0].button;
    EXPECT_FALSE(DebugTab::fillListBox(list, rows(20)));
    EXPECT_EQ(list->getSelectedIndex(), 4);
    EXPECT_EQ(offset(), 30.0f);
    EXPECT_EQ(list->getItems()[0].button, firstRow) << "the rows were kept";

    harray<stratum::String> changed = rows(20);
    // The count stays at 20 and only the last text differs, so comparing counts or the first rows
    // would miss the change.
    changed[19] = "row 19 changed";
    EXPECT_TRUE(DebugTab::fillListBox(list, changed));
    // Refilling clears the selection, even though the text of the selected row 4 is unchanged.
    EXPECT_EQ(list->getSelectedIndex(), -1);
    EXPECT_EQ(list->getItemTexts(), changed);
}

TEST_F(FillListBoxTest, ScrollPositionIsKeptWithinTheNewList)
{
    DebugTab::fillListBox(list, rows(20));
    const float row = list->getItemHeight();
    ASSERT_GT(row, 10.0f) << "ten rows must overflow the list";
    // The furthest scroll position is the height of all rows minus the 100 units in view. With
    // rows of 24 units, that would be 480 - 100 = 380.
    const float bottom = 20.0f * row - 100.0f;
    list->getScrollArea()->setY(-bottom);

    EXPECT_TRUE(DebugTab::fillListBox(list, rows(21)));
    EXPECT_FLOAT_EQ(offset(), bottom) << "one more row: the view stays";
    // Ten rows lower the limit below the old offset, so the view is pulled back to it; rows of 24
    // units would give 240 - 100 = 140.
    EXPECT_TRUE(DebugTab::fillListBox(list, rows(10)));
    EXPECT_FLOAT_EQ(offset(), 10.0f * row - 100.0f) << "fewer rows: the view ends at the last row";
    // With a single row shorter than the list, rows minus view is negative, so the offset has to
    // stop at 0.
    ASSERT_LT(row, 100.0f);
    EXPECT_TRUE(DebugTab::fillListBox(list, rows(1)));
    EXPECT_EQ(offset(), 0.0f) << "rows that fit: back at the top";
}

} // namespace
} // namespace tarn::test
