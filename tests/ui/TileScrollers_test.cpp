// The tile scrollers: moving the pattern of the tile image an image box shows, and the errors for a parent
// that is no image box or shows no tile image.
#include <gtest/gtest.h>

#include "../base/LogCapture.h"
#include "StringPrinter.h"
#include "ui/Image.h"
#include "ui/TileImage.h"
#include "ui/animators/TileScrollers.h"
#include "ui/objects/ImageBox.h"

using namespace lumenui;
using namespace lumenui::Animators;
using tarn::test::LogCapture;

namespace
{
TEST(TileScrollers, MoveThePatternOfTheShownTileImage)
{
    ImageBox box("sky");
    TileImage clouds(nullptr, "clouds", planar::Rectangle(0.0f, 0.0f, 32.0f, 32.0f));
    clouds.setScroll(planar::Vector2(5.0f, -4.0f));
    box.setImage(&clouds);
    TileScrollerX drift("drift");
    TileScrollerY sink("sink");
    EXPECT_EQ(drift.getClassName(), "TileScrollerX");
    EXPECT_EQ(sink.getClassName(), "TileScrollerY");
    drift.setProperty("target", "69");
    sink.setProperty("target", "28");
    LogCapture log;
    box.addChild(&drift);
    box.addChild(&sink);
    EXPECT_FLOAT_EQ(drift.getOffset(), 5.0f);
    EXPECT_FLOAT_EQ(sink.getOffset(), -4.0f);
    for (int step = 0; step < 4; ++step)
    {
        box.update(0.25f);
    }
    EXPECT_FLOAT_EQ(clouds.getScroll().x, 69.0f);
    EXPECT_FLOAT_EQ(clouds.getScroll().y, 28.0f);
    EXPECT_TRUE(log.lines().empty());
    box.removeChild(&drift);
    box.removeChild(&sink);
}

TEST(TileScrollers, WrongParentsAreReportedOnEveryAccess)
{
    LogCapture log;
    Object plain("plain");
    TileScrollerX drift("drift");
    plain.addChild(&drift);
    plain.update(0.1f);
    plain.removeChild(&drift);

    ImageBox box("box");
    Image photo(nullptr, "photo", planar::Rectangle(0.0f, 0.0f, 8.0f, 8.0f));
    box.setImage(&photo);
    TileScrollerY sink("sink");
    box.addChild(&sink);
    box.update(0.1f);
    box.removeChild(&sink);
    const stratum::String wrongParent =
        "[lumenui] ERROR: Animators::TileScrollerX: parent object 'plain' not a subclass of Objects::ImageBox!";
    const stratum::String wrongImage =
        "[lumenui] ERROR: Animators::TileScrollerY: Image 'photo' in ImageBox 'box' not a subclass of TileImage!";
    // Attachment reads the value and the frame writes it: one error each.
    EXPECT_EQ(log.lines(), harray<stratum::String>({wrongParent, wrongParent, wrongImage, wrongImage}));
    EXPECT_FLOAT_EQ(box.getX(), 0.0f);
}
} // namespace
