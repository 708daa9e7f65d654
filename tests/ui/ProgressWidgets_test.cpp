// Progress bar and progress circle: which part of each image is drawn where for a progress, the pie sector's
// triangles, the direction words, and setting the progress by pressing and dragging on an interactable bar.
#include <gtest/gtest.h>

#include "../base/LogCapture.h"
#include "../base/PlanarPrinters.h"
#include "StringPrinter.h"
#include "tests/ui/RecordingImage.h"
#include "tests/ui/WidgetScene.h"
#include "ui/widgets/ProgressBar.h"
#include "ui/widgets/ProgressCircle.h"

using lumenui::ProgressBar;
using lumenui::ProgressCircle;
using planar::Rectangle;
using tarn::test::ImageDraw;

namespace
{

// Makes the widget's _draw public, so a test can draw the widget alone and read the recorded
// images straight after.
template <typename Widget> class Drawable : public Widget
{
public:
    using Widget::Widget;
    using Widget::_draw;
};

// The images "back", "done", "left" and "mask", each 100 x 40 source pixels.
class ProgressWidgets : public tarn::test::WidgetScene
{
protected:
    void SetUp() override
    {
        // The base must run first, because the images are registered in the dataset it provides.
        // They share one record, which puts their draws in order.
        WidgetScene::SetUp();
        for (const char* name : {"back", "done", "left", "mask"})
        {
            dataset->registerImage(new tarn::test::RecordingImage(&draws, name, 100, 40));
        }
    }
    // Builds a widget with the four images set, so a missing name in drawnNames() means that the
    // widget left the image out and not that it had none.
    template <typename T> T* widget(const Rectangle& area, const stratum::String& name = "progress")
    {
        T* made = add(new T(name));
        made->setProperty("image", "back");
        made->setProperty("progress_image", "done");
        made->setProperty("anti_progress_image", "left");
        made->setProperty("mask_image", "mask");
        made->setRect(area);
        // Must follow setRect, which can move the pivot when a size grows from zero. With the
        // pivot at zero the recorded rectangles are measured from the widget's top left corner,
        // whatever its position.
        made->setPivot(planar::Vector2());
        return made;
    }
    // Joins the names in drawing order, so one comparison checks both which images were drawn and
    // how they are stacked.
    stratum::String drawnNames() const
    {
        harray<stratum::String> names;
        for (const ImageDraw& d : draws)
        {
            names += d.image;
        }
        return names.joined(",");
    }

    // Grows over successive draws, so tests that draw more than once clear it before they use
    // indices again.
    std::vector<ImageDraw> draws;
};

TEST(ProgressBarRect, PartialRectGrowsFromTheSideOfEachDirection)
{
    const Rectangle r(10, 20, 200, 100);
    struct Case
    {
        int direction;
        Rectangle expected;
    };
    // A quarter of 200 x 100 is 50 wide or 25 high. Filling leftwards starts at 10 + 200 - 50 =
    // 160 and filling upwards at 20 + 100 - 25 = 95. A number that is no direction, such as 5,
    // gives the whole rectangle.
    const Case cases[] = {{2, Rectangle(10, 20, 200, 25)},
                          {4, Rectangle(160, 20, 50, 100)},
                          {6, Rectangle(10, 20, 50, 100)},
                          {8, Rectangle(10, 95, 200, 25)},
                          {5, r}};
    for (const Case& c : cases)
    {
        EXPECT_PRED2(planar::sameRect, ProgressBar::_getPartialRect(r, 0.25f, c.direction), c.expected) << c.direction;
    }
}

TEST_F(ProgressWidgets, BarCutsOrSqueezesTheImagesAtAQuarter)
{
    auto* bar = widget<Drawable<ProgressBar>>(Rectangle(30, 5, 200, 40));
    bar->setProperty("progress", "0.25");
    bar->_draw();
    // Stops the test when the order differs, since the indices below rely on 1 being the remaining
    // part and 2 the finished part.
    ASSERT_EQ(drawnNames(), "back,left,done,mask");
    // Cut: each image draws its clipped part into the whole rectangle, then the clip is given back.
    EXPECT_PRED2(planar::sameRect, draws[1].rect, Rectangle(0, 0, 200, 40));
    // Clips are in source pixels and rectangles in widget units: a quarter of the 100 pixel image
    // is 25, while the same quarter of the 200 wide bar is 50 in the stretched case below.
    EXPECT_PRED2(planar::sameRect, draws[1].clip, Rectangle(25, 0, 75, 40));
    EXPECT_PRED2(planar::sameRect, draws[2].clip, Rectangle(0, 0, 25, 40));
    EXPECT_PRED2(planar::sameRect, dataset->getImage("done")->getClipRect(), Rectangle());
    draws.clear();
    // Stretching squeezes the whole image into its part of the bar, so no clip is set and the
    // rectangles themselves are divided at 50.
    bar->setProperty("stretching", "1");
    bar->_draw();
    ASSERT_EQ(drawnNames(), "back,left,done,mask");
    EXPECT_PRED2(planar::sameRect, draws[1].rect, Rectangle(50, 0, 150, 40));
    EXPECT_PRED2(planar::sameRect, draws[1].clip, Rectangle());
    EXPECT_PRED2(planar::sameRect, draws[2].rect, Rectangle(0, 0, 50, 40));
}

TEST_F(ProgressWidgets, ProgressOutsideTheRangeIsKeptButDrawnClamped)
{
    auto* bar = widget<Drawable<ProgressBar>>(Rectangle(0, 0, 200, 40));
    struct Case
    {
        const char* progress;
        const char* readBack;
        const char* drawn;
    };
    // The property gives back the number as set, while drawing limits it to 0 to 1. At either end
    // the image with nothing to show is left out altogether, and text that is no number reads as
    // 0.
    const Case cases[] = {{"1.5", "1.500000", "back,done,mask"},
                          {"1", "1.000000", "back,done,mask"},
                          {"-0.2", "-0.200000", "back,left,mask"},
                          {"0", "0.000000", "back,left,mask"},
                          {"nonsense", "0.000000", "back,left,mask"}};
    for (const Case& c : cases)
    {
        draws.clear();
        bar->setProperty("progress", c.progress);
        EXPECT_EQ(bar->getProperty("progress"), c.readBack);
        bar->_draw();
        EXPECT_EQ(drawnNames(), c.drawn) << c.progress;
    }
    // The whole image: no clipping at either end.
    EXPECT_PRED2(planar::sameRect, draws[1].clip, Rectangle(0, 0, 100, 40));
}

// Each widget has its own set of words: "right" is the bar's default and yet is refused by the
// circle. A refused word returns false, logs a warning and leaves the earlier direction in place.
TEST_F(ProgressWidgets, DirectionWordsAndTheRefusedOnes)
{
    ProgressBar* bar = widget<ProgressBar>(Rectangle(0, 0, 200, 40));
    ProgressCircle* circle = widget<ProgressCircle>(Rectangle(0, 0, 40, 40), "circle");
    EXPECT_EQ(bar->getProperty("direction"), "right");
    EXPECT_EQ(circle->getProperty("direction"), "clockwise");
    EXPECT_TRUE(bar->setProperty("direction", "up"));
    EXPECT_EQ(bar->getDirection(), 8);
    EXPECT_TRUE(circle->setProperty("direction", "counterclockwise270"));
    EXPECT_EQ(circle->getDirection(), 20);
    tarn::test::LogCapture log;
    EXPECT_FALSE(bar->setProperty("direction", "sideways"));
    EXPECT_FALSE(circle->setProperty("direction", "right"));
    EXPECT_EQ(bar->getProperty("direction"), "up");
    EXPECT_EQ(circle->getProperty("direction"), "counterclockwise270");
    EXPECT_TRUE(log.lines().contains("[lumenui] WARNING: 'direction=' does not support value 'sideways'.")) << log.lines().joined("\n");
    EXPECT_TRUE(log.lines().contains("[lumenui] WARNING: 'direction=' does not support value 'right'.")) << log.lines().joined("\n");
}

TEST_F(ProgressWidgets, ImageNamesAreResolvedOnceAndEmptyRemoves)
{
    ProgressBar* bar = widget<ProgressBar>(Rectangle(0, 0, 200, 40));
    EXPECT_EQ(bar->getProperty("progress_image"), "ui.done");
    // Returns false because that image is already set, the name being the full one with the
    // dataset's prefix.
    EXPECT_FALSE(bar->trySetProgressImageByName("ui.done"));
    EXPECT_TRUE(bar->setProperty("mask_image", ""));
    EXPECT_EQ(bar->getMaskImage(), nullptr);
    EXPECT_EQ(bar->getProperty("mask_image"), "");
    // An unknown name throws instead of clearing the image. The old one survives, as the three
    // images still in use and the clone's "ui.left" show.
    EXPECT_THROW(bar->setProperty("anti_progress_image", "missing"), stratum::_Exception);
    EXPECT_EQ(bar->getUsedImages().size(), 3);
    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<ProgressBar> copy(bar->clone());
    EXPECT_EQ(copy->getAntiProgressImageName(), "ui.left");
    EXPECT_EQ(copy->getClassName(), "ProgressBar");
}

// A bar 50 wide and 200 high at (100, 100) filling upwards.
TEST_F(ProgressWidgets, InteractableBarFollowsThePressAndDrag)
{
    // The bar's bottom edge is y = 300 and its top y = 100, so filling upwards the progress is
    // (300 - y) / 200: y = 250 gives 0.25 and y = 100 gives 1.
    ProgressBar* bar = widget<ProgressBar>(Rectangle(100, 100, 50, 200));
    bar->setProperty("direction", "up");
    bar->setProperty("progress", "0.5");
    listen(bar, lumenui::Event::SetProgressValue);
    press(planar::Vector2(120, 200));
    EXPECT_FLOAT_EQ(bar->progress, 0.5f) << "not interactable";
    release(planar::Vector2(120, 200));
    bar->setProperty("interactable", "1");
    press(planar::Vector2(120, 100));
    EXPECT_FLOAT_EQ(bar->progress, 1.0f);
    moveCursor(planar::Vector2(120, 250));
    bar->onMouseMove();
    EXPECT_FLOAT_EQ(bar->progress, 0.25f);
    // A held press keeps following the cursor, clamped outside the bar.
    frame(planar::Vector2(400, 390));
    EXPECT_FLOAT_EQ(bar->progress, 0.0f);
    frame(planar::Vector2(400, 390));
    // The return value tells whether the release was taken, not whether the press ended. The press
    // ends in either case: the next frame at y = 100 would otherwise set the progress to 1.
    EXPECT_FALSE(bar->onMouseUp(1)) << "a release outside is not taken";
    frame(planar::Vector2(120, 100));
    EXPECT_FLOAT_EQ(bar->progress, 0.0f) << "the press ended";
    // The three changes were to 1, 0.25 and 0. The second frame at (400, 390) left the value at 0
    // and added nothing.
    EXPECT_EQ(journal.size(), 3);
    journal.clear();
    press(planar::Vector2(120, 300));
    // Delivers whatever is queued, so an empty journal means that no event was raised and not that
    // one is still waiting.
    dataset->processEvents();
    EXPECT_EQ(journal.size(), 0) << "a press that changes nothing fires nothing";
    release(planar::Vector2(120, 300));
}

// With no width or height there is nothing to divide the cursor's offset by, so neither press nor
// drag may alter the progress. The two directions test one extent each.
TEST_F(ProgressWidgets, InteractableBarWithoutExtentKeepsItsProgress)
{
    for (const char* direction : {"right", "up"})
    {
        ProgressBar* bar = widget<ProgressBar>(Rectangle(100, 100, 0, 0));
        bar->setProperty("direction", direction);
        bar->setProperty("interactable", "1");
        bar->setProperty("progress", "0.5");
        // A bar without area contains no point, so the callback claims them all to let the press
        // reach the widget.
        bar->setIsPointInsideCallback([](lumenui::Object*, const planar::Vector2&) { return true; });
        press(planar::Vector2(100, 100));
        frame(planar::Vector2(140, 140));
        EXPECT_FLOAT_EQ(bar->progress, 0.5f) << direction;
        release(planar::Vector2(100, 100));
        // Clears the scene, so the bar of the next round does not share it with this one under the
        // same name.
        root->destroyChildren();
    }
}

// Prints texture coordinates, which run from 0 to 1 across the image, so the expected text doesn't
// depend on the widget's rectangle. %g drops trailing zeros and keeps six digits.
stratum::String units(const harray<lumen::TexturedVertex>& vertices)
{
    harray<stratum::String> points;
    for (const lumen::TexturedVertex& v : vertices)
    {
        points += stratum::format("(%g,%g)", v.u, v.v);
    }
    return points.joined(" ");
}

TEST(ProgressCircleSector, TrianglesForRatiosAndDirections)
{
    const Rectangle unit(0, 0, 1, 1);
    struct Case
    {
        float ratio;
        int direction;
        const char* expected;
    };
    // Vertices come in threes with the centre first, the other two lying on the border. Direction
    // 6 starts at the right edge, 8 at the top, and both turn clockwise; 60 starts at the right
    // and 20 at the bottom, turning the other way. A ratio of 0.0625 is 22.5 degrees, so the edge
    // point is 0.5 + 0.5 * 0.414214 = 0.707107. Direction 7 is none of these and gives triangles
    // without area.
    const Case cases[] = {
        {0.5f, 6, "(0.5,0.5) (1,0.5) (1,1) (0.5,0.5) (1,1) (0,1) (0.5,0.5) (0,1) (0,0.5)"},
        // Ends exactly on the first corner: the last triangle is flat.
        {0.125f, 6, "(0.5,0.5) (1,0.5) (1,1) (0.5,0.5) (1,1) (1,1)"},
        // tan 22.5 degrees: the edge point is not linear in the ratio.
        {0.0625f, 8, "(0.5,0.5) (0.5,0) (0.707107,0)"},
        {0.25f, 60, "(0.5,0.5) (1,0.5) (1,0) (0.5,0.5) (1,0) (0.5,0)"},
        {1.0f, 20,
         "(0.5,0.5) (0.5,1) (1,1) (0.5,0.5) (1,1) (1,0) (0.5,0.5) (1,0) (0,0) (0.5,0.5) (0,0) (0,1) (0.5,0.5) "
         "(0,1) (0.5,1)"},
        {0.5f, 7, "(0.5,0.5) (0,0) (0,0) (0.5,0.5) (0,0) (0,0) (0.5,0.5) (0,0) (0,0)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(units(ProgressCircle::_calcVertices(unit, c.ratio, c.direction)), c.expected)
            << c.ratio << " " << c.direction;
    }
    // Positions follow the rectangle while texture coordinates don't: the second vertex (1, 0.5)
    // lands at x = 10 + 100 and y = 20 + 0.5 * 40, with u still 1.
    const harray<lumen::TexturedVertex> placed = ProgressCircle::_calcVertices(Rectangle(10, 20, 100, 40), 0.5f, 6);
    EXPECT_FLOAT_EQ(placed[1].x, 110.0f);
    EXPECT_FLOAT_EQ(placed[1].y, 40.0f);
    EXPECT_FLOAT_EQ(placed[1].u, 1.0f);
}

TEST_F(ProgressWidgets, CircleDrawsBothSectorsFromTheSameEdgeTurningApart)
{
    auto* circle = widget<Drawable<ProgressCircle>>(Rectangle(0, 0, 40, 40));
    circle->setProperty("direction", "counterclockwise90");
    circle->setProperty("progress", "0.25");
    circle->_draw();
    ASSERT_EQ(drawnNames(), "back,left,done,mask");
    // The rest takes 0.75 clockwise from the top (8) and the progress 0.25 counterclockwise from
    // the top (80), so the two sectors meet at both ends and fill the circle without overlapping.
    EXPECT_EQ(units(draws[1].vertices), units(ProgressCircle::_calcVertices(Rectangle(0, 0, 40, 40), 0.75f, 8)));
    EXPECT_EQ(units(draws[2].vertices), units(ProgressCircle::_calcVertices(Rectangle(0, 0, 40, 40), 0.25f, 80)));
    struct Case
    {
        const char* progress;
        const char* drawn;
        bool wholeRect;
    };
    for (const Case& c : {Case{"0", "back,left,mask", true}, Case{"1", "back,done,mask", true}})
    {
        draws.clear();
        circle->setProperty("progress", c.progress);
        circle->_draw();
        EXPECT_EQ(drawnNames(), c.drawn);
        // At 0 and 1 a single image fills the widget, so it is drawn as a plain rectangle and no
        // triangles are recorded.
        EXPECT_PRED2(planar::sameRect, draws[1].rect, Rectangle(0, 0, 40, 40));
        EXPECT_TRUE(draws[1].vertices.empty());
    }
}

} // namespace
