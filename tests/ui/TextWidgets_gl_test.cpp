// Labels drawn on the GL device in an offscreen window: the text's ink inside the rectangle, its alignment and
// offset, the background and its outline, and the shadow effect in its own colour.
#include "tests/ui/TextWindow.h"
#include "ui/widgets/Label.h"

namespace
{

using lumenui::Label;

class LabelGLTest : public tarn::test::TextWindow
{
protected:
    Label* makeLabel(const stratum::String& text)
    {
        Label* label = add(new Label("label"));
        label->setRect(20, 10, 160, 60);
        label->setProperty("font", "sans");
        label->setText(text);
        return label;
    }
};

TEST_F(LabelGLTest, TextInkLiesInsideTheRectangleAndFollowsAlignmentAndOffset)
{
    Label* label = makeLabel("Wm");
    struct Case
    {
        const char* horz;
        const char* offset;
        float expectedCentre; // of the ink, in window pixels
    };
    // Wm in this font is about 60 pixels wide.
    const Case cases[] = {
        {"left", "0,0", 20.0f + 30.0f},
        {"left", "25,0", 45.0f + 30.0f},
        {"center", "0,0", 100.0f},
        {"right", "0,0", 180.0f - 30.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(stratum::String(c.horz) + " offset " + c.offset);
        label->setProperty("horz_formatting", c.horz);
        label->setProperty("text_offset", c.offset);
        draw();
        const planar::Rectangle box = ink();
        ASSERT_GT(box.w, 30.0f);
        EXPECT_GT(box.h, 15.0f);
        EXPECT_NEAR(box.x + box.w / 2.0f, c.expectedCentre, 12.0f);
        EXPECT_GE(box.x, 20.0f);
        EXPECT_LE(box.x + box.w, 180.0f);
        EXPECT_GE(box.y, 10.0f);
        EXPECT_LE(box.y + box.h, 70.0f);
    }
}

TEST_F(LabelGLTest, TextColourIsTheDrawColourTimesTheTextColour)
{
    // A full block glyph gives whole pixels of the text colour.
    Label* label = makeLabel("\xe2\x96\x88");
    label->setProperty("text_color", "FFFF00");
    label->setColor(lumen::Color(255, 128, 255, 255));
    draw();
    expectColor(pixel(100, 40), lumen::Color(255, 128, 0));
}

TEST_F(LabelGLTest, BackgroundAndOutlineAreDrawnWithoutTextAndNotAtAlphaZero)
{
    Label* label = makeLabel("");
    label->setProperty("background_color", "0000FF");
    label->setColor(lumen::Color(0, 255, 0, 255));
    draw();
    expectColor(pixel(100, 40), lumen::Color(0, 0, 255));
    // The outline takes the object's colour at the background's alpha, one pixel round the rectangle.
    const planar::Rectangle box = ink(60);
    EXPECT_NEAR(box.x, 20.0f, 1.0f);
    EXPECT_NEAR(box.y, 10.0f, 1.0f);
    EXPECT_NEAR(box.w, 160.0f, 1.0f);
    EXPECT_NEAR(box.h, 60.0f, 1.0f);
    auto greenPixels = [this]()
    {
        int count = 0;
        for (int y = 0; y < Height; ++y)
        {
            for (int x = 0; x < Width; ++x)
            {
                const lumen::Color c = pixel(x, y);
                count += c.g > 150 && c.b < 100 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(greenPixels(), 2 * (160 + 60) * 8 / 10);

    label->setProperty("background_border", "0");
    draw();
    EXPECT_EQ(greenPixels(), 0);
    expectColor(pixel(100, 40), lumen::Color(0, 0, 255));

    label->setProperty("background_color", "0000FF00");
    draw();
    EXPECT_EQ(ink(10).w, 0.0f);
}

TEST_F(LabelGLTest, ShadowEffectDrawsInItsOwnColourBehindTheText)
{
    Label* label = makeLabel("Wm");
    auto redPixels = [this]()
    {
        int count = 0;
        for (int y = 0; y < Height; ++y)
        {
            for (int x = 0; x < Width; ++x)
            {
                const lumen::Color c = pixel(x, y);
                count += c.r > 150 && c.g < 60 && c.b < 60 ? 1 : 0;
            }
        }
        return count;
    };
    draw();
    EXPECT_EQ(redPixels(), 0);
    ASSERT_TRUE(label->setProperty("effect", "shadow:FF0000"));
    draw();
    EXPECT_GT(redPixels(), 10);
}

TEST_F(LabelGLTest, WithoutFormattingTagsAreDrawnAsCharacters)
{
    Label* label = makeLabel("[c:FF0000]ab");
    label->setProperty("horz_formatting", "left");
    draw();
    const float formatted = ink().w;
    label->setTextFormatting(false);
    draw();
    EXPECT_GT(ink().w, formatted + 40.0f);
}

} // namespace
