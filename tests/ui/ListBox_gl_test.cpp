// List box rows drawn in an offscreen window on the GL device: their background colours by state, and the
// scroll area clipping the rows that lie outside the list box.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Image.h"
#include "platform/lumen.h"
#include "tests/ui/TestColors.h"
#include "tests/ui/UiGLWindow.h"
#include "tests/ui/WidgetScene.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/LumenuiListBox.h"
#include "ui/widgets/ScrollArea.h"

namespace
{

using namespace lumenui_test::colors;

// An 80 x 40 list box at the window's top-left with three rows 20 high and no texts: red even rows, green odd
// rows, blue selected row, all opaque.
class ListBoxGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(gl.create(80, 60, "list box test"));
        dataset = new tarn::test::SceneDataset("window");
        root = new lumenui::Object("root");
        root->setRect(0, 0, 80, 60);
        dataset->registerObjects(root);
        dataset->setRoot(root);
        list = new lumenui::ListBox("list");
        list->setRect(0, 0, 80, 40);
        root->registerChild(list);
        list->setProperty("item_height", "20");
        list->setProperty("even_color", "FF0000FF");
        list->setProperty("odd_color", "00FF00FF");
        list->setProperty("selected_color", "0000FFFF");
        for (int i = 0; i < 3; ++i)
        {
            list->createItem(i, "")->setText("");
        }
    }

    lumen::Color pixel(int x, int y)
    {
        gl.rs->clear(false, planar::Rectangle(0, 0, 80, 60), Black);
        root->draw();
        std::unique_ptr<lumen::Image> screen(gl.rs->takeScreenshot(lumen::Image::FORMAT_RGBA));
        if (screen == nullptr)
        {
            ADD_FAILURE() << "no screenshot";
            return Black;
        }
        const unsigned char* p = screen->data + (y * screen->width + x) * 4;
        return lumen::Color(p[0], p[1], p[2]);
    }

    lumenui_test::UiGLWindow gl;
    tarn::test::SceneDataset* dataset = nullptr;
    lumenui::Object* root = nullptr;
    lumenui::ListBox* list = nullptr;
};

TEST_F(ListBoxGLTest, RowsShowTheirStateColoursInsideTheListOnly)
{
    struct Case
    {
        int selection;
        lumen::Color top;
        lumen::Color second;
    };
    const Case cases[] = {{-1, Red, Green}, {1, Red, Blue}, {0, Blue, Green}};
    for (const Case& c : cases)
    {
        list->setSelectedIndex(c.selection);
        EXPECT_EQ(pixel(40, 10), c.top) << c.selection;
        EXPECT_EQ(pixel(40, 30), c.second) << c.selection;
        // The third row lies below the list box: the scroll area clips it away.
        EXPECT_EQ(pixel(40, 50), Black) << c.selection;
    }
    list->getScrollArea()->setScrollOffset(0, 20);
    EXPECT_EQ(pixel(40, 10), Green);
    EXPECT_EQ(pixel(40, 30), Red);
}

// The list in a scroll area of a frame 20 below the window's top: the list's own scroll area clips inside the
// outer one, and the rows stay where the list is, not shifted up by the frame's offset.
TEST_F(ListBoxGLTest, RowsInsideAnotherClippedAreaStayInTheList)
{
    auto* frame = new lumenui::Container("frame");
    frame->setRect(0, 20, 80, 40);
    root->registerChild(frame);
    auto* outer = new lumenui::ScrollArea("outer");
    outer->setRect(0, 0, 80, 40);
    frame->registerChild(outer);
    ASSERT_TRUE(outer->isClip());
    root->removeChild(list);
    outer->addChild(list);
    EXPECT_EQ(pixel(40, 10), Black);
    EXPECT_EQ(pixel(40, 30), Red);
    EXPECT_EQ(pixel(40, 50), Green);
}

} // namespace
