// Solid-colour images: where they draw, and how long they stay registered.
#include <gtest/gtest.h>

#include "engine/objects/ColorImage.h"
#include "tests/engine/GameFixture.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

// Starts the engine before each test and gives shortcuts to the images of the chapter "intro".
// Idle time moves forward just as far as a test passes seconds to ColorImage::updateAll() or
// updates the UI.
class ColorImageTest : public GameFixture
{
public:
    void SetUp() override
    {
        GameFixture::SetUp();
        start();
    }

    using GameFixture::chapter;
    using GameFixture::ui;

    // The image the chapter "intro" answers for the name, as the colour image it must be.
    ColorImage* request(const char* name) { return dynamic_cast<ColorImage*>(chapter("intro")->getImage(name)); }

    // Looks in the chapter's map directly, since request() would make a missing image and so
    // change what is being asked.
    bool registered(const char* name) { return chapter("intro")->getImages().hasKey(name); }

    // The image always comes from "intro", whichever dataset gets the box. The box is registered
    // there and later removed with destroyObjects(), so callers must not delete it.
    lumenui::ImageBox* showIn(lumenui::Dataset* dataset, const char* boxName, const char* image)
    {
        auto* box = new lumenui::ImageBox(boxName);
        dataset->registerObjects(box);
        box->setImage(request(image));
        return box;
    }
};

TEST_F(ColorImageTest, AnIdleImageIsUnregisteredAfterFiveSecondsAndMadeAfreshOnTheNextRequest)
{
    ColorImage* red = request("0xFF000080");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getSolidColor(), lumen::Color(255, 0, 0, 128));
    // 2.5 and 5 are exact in a float, so the two steps add up to precisely five seconds with no
    // rounding error.
    ColorImage::updateAll(2.5f);
    ColorImage::updateAll(2.5f);
    EXPECT_TRUE(registered("0xFF000080")) << "exactly five seconds is not past the limit";
    ColorImage::updateAll(0.1f);
    EXPECT_FALSE(registered("0xFF000080"));
    // Compares the address alone; red may be deleted by now and must not be dereferenced.
    EXPECT_FALSE(ColorImage::getInstances().contains(red));
    ColorImage* again = request("0xFF000080");
    ASSERT_NE(again, nullptr);
    // The new pointer is not compared with red, as the allocator may hand out the same address
    // again. An idle time of zero shows that the image starts afresh.
    EXPECT_EQ(again->getIdleTime(), 0.0f);
}

// A scene switch that unloads the chapter lets its images go; one that falls idle in that frame is left to the
// chapter, which frees it with the frame's other retired images.
TEST_F(ColorImageTest, AnImageOfAChapterUnloadedIsLeftToTheChapter)
{
    ColorImage* red = request("0xFF0000");
    ASSERT_NE(red, nullptr);
    const Chapter* intro = chapter("intro");
    run("scene.switch({scene = 'my-chapter.room', time = 0, effect = 'none'})");
    ui->update(0.1f);
    ui->update(0.1f);
    ASSERT_EQ(tarn::activeScene->getFullName(), "my-chapter.room");
    ASSERT_FALSE(intro->isLoaded());
    // 5.1 seconds are past the limit, yet the image has to survive this call, since the chapter
    // has already retired it. Deleting it here too would free it twice.
    EXPECT_NO_THROW(ColorImage::updateAll(5.1f));
    EXPECT_TRUE(ColorImage::getInstances().contains(red));
    lumenui::freeRetiredObjects();
    EXPECT_FALSE(ColorImage::getInstances().contains(red));
}

TEST_F(ColorImageTest, DrawnOrShownImagesStay)
{
    struct Case
    {
        const char* label;
        // The lambdas below capture nothing so that they convert to this plain function pointer;
        // the fixture is passed in instead.
        void (*keep)(ColorImageTest&, ColorImage*);
        // False runs keep() in the first frame alone: a box goes on holding its image, while a
        // draw counts just for its own frame.
        bool everyFrame;
    };
    const Case cases[] = {
        {"drawn every frame",
         [](ColorImageTest&, ColorImage* image)
         { image->draw(planar::Rectangle(0.0f, 0.0f, 10.0f, 10.0f), lumen::Color::White); },
         true},
        {"hidden box of its chapter",
         [](ColorImageTest& t, ColorImage*)
         { t.showIn(t.chapter("intro"), "hiddenBox", "0x00FF00")->setVisible(false); },
         false},
        // An object of another dataset holds a pointer to it: deleting the image would leave that dangling.
        {"box of the UI dataset",
         [](ColorImageTest& t, ColorImage*) { t.showIn(t.ui->getChapter(), "uiBox", "0x00FF00"); }, false},
    };
    for (const Case& c : cases)
    {
        ColorImage* green = request("0x00FF00");
        // 30 frames of 0.5 s make 15 seconds, three times the idle limit.
        for (int frame = 0; frame < 30; ++frame)
        {
            if (frame == 0 || c.everyFrame)
            {
                c.keep(*this, green);
            }
            ColorImage::updateAll(0.5f);
        }
        EXPECT_TRUE(registered("0x00FF00")) << c.label;
        EXPECT_TRUE(ColorImage::getInstances().contains(green)) << c.label;
        // Removes whichever box the case made, trying both names in both datasets; the drawn case
        // has none. Once no box holds the image, one step of 5.1 s is enough to drop it, and the
        // next case starts with a new one.
        for (const char* box : {"hiddenBox", "uiBox"})
        {
            for (lumenui::Dataset* dataset :
                 {static_cast<lumenui::Dataset*>(chapter("intro")), static_cast<lumenui::Dataset*>(ui->getChapter())})
            {
                auto found = dataset->getObjects().find(box);
                if (found != dataset->getObjects().end())
                {
                    dataset->destroyObjects(found->second);
                }
            }
        }
        ColorImage::updateAll(5.1f);
        EXPECT_FALSE(registered("0x00FF00")) << c.label << ": unused at last";
    }
}

TEST_F(ColorImageTest, TheClipRectangleNarrowsTheFilledArea)
{
    ColorImage* blue = request("0x0000FF");
    blue->setClipRect(planar::Rectangle(0.0f, 0.0f, 0.5f, 1.0f));
    blue->draw(planar::Rectangle(10.0f, 20.0f, 100.0f, 40.0f), lumen::Color::White);
    const lumen::PlainVertex* quad = blue->getQuad();
    // Corners run top left, top right, bottom left, bottom right. The clip is a fraction of the
    // image: half of the width 100 puts the right edge at 10 + 50 = 60, while the full height puts
    // the bottom at 20 + 40 = 60.
    const float expected[4][2] = {{10.0f, 20.0f}, {60.0f, 20.0f}, {10.0f, 60.0f}, {60.0f, 60.0f}};
    for (int corner = 0; corner < 4; ++corner)
    {
        EXPECT_EQ(quad[corner].x, expected[corner][0]) << corner;
        EXPECT_EQ(quad[corner].y, expected[corner][1]) << corner;
    }
    // The prefix marks the name as a colour, but the digits are not hexadecimal. The request
    // throws and must leave no half-made image registered under the name.
    EXPECT_THROW(request("0xNOPE"), stratum::_Exception);
    EXPECT_FALSE(registered("0xNOPE"));
}

} // namespace
} // namespace tarn::test
