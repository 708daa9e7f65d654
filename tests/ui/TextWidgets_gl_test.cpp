// Labels and text image buttons drawn on the GL device in an offscreen window: the text's ink inside the
// rectangle, its alignment and offset, the background and its outline, the shadow effect in its own colour, and
// the button's text colour and background in each button state.
#include "tests/ui/TextWindow.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/TextImageButton.h"

namespace
{

using lumenui::Label;

// Draws labels and text image buttons into the offscreen window and judges them by the pixels read
// back. Pixel reads work on the screenshot kept by the last draw(), so a changed property shows
// only after another draw(). Widgets are handed to add(), which ties them to the root and owns
// them until TearDown. The button tests also move the cursor and update the tree before drawing,
// because the colours depend on the button's state.
class LabelGLTest : public tarn::test::TextWindow
{
protected:
    Label* makeLabel(const stratum::String& text)
    {
        Label* label = add(new Label("label"));
        // Spans x 20 to 180 and y 10 to 70, so its middle is (100, 40), the pixel the colour
        // checks read.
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
        // ink() gives width 0 when nothing was drawn; stopping here keeps that from being reported
        // as misplaced text.
        ASSERT_GT(box.w, 30.0f);
        EXPECT_GT(box.h, 15.0f);
        // The tolerance absorbs the rough text width yet still tells the offsets apart: left
        // accepts 38 to 62, left with offset 25 accepts 63 to 87.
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
    // Channel by channel over 255: red 255 * 255 / 255 = 255, green 255 * 128 / 255 = 128, blue 0
    // * 255 / 255 = 0.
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
    // The background keeps its own blue; the object's green does not tint it.
    expectColor(pixel(100, 40), lumen::Color(0, 0, 255));
    // The outline takes the object's colour at the background's alpha, one pixel round the rectangle.
    const planar::Rectangle box = ink(60);
    EXPECT_NEAR(box.x, 20.0f, 1.0f);
    EXPECT_NEAR(box.y, 10.0f, 1.0f);
    EXPECT_NEAR(box.w, 160.0f, 1.0f);
    EXPECT_NEAR(box.h, 60.0f, 1.0f);
    // Looks at the current screenshot on each call, so it can be reused after every draw. The blue
    // limit keeps background pixels out.
    auto greenPixels = [this]() { return countPixels([](const lumen::Color& c) { return c.g > 150 && c.b < 100; }); };
    // The outline is about 2 * (160 + 60) = 440 pixels long; 80 percent of that, 352, must be
    // green.
    EXPECT_GT(greenPixels(), 2 * (160 + 60) * 8 / 10);

    label->setProperty("background_border", "0");
    draw();
    EXPECT_EQ(greenPixels(), 0);
    expectColor(pixel(100, 40), lumen::Color(0, 0, 255));

    label->setProperty("background_color", "0000FF00");
    draw();
    // The low threshold makes even a faint remainder of the background count as ink.
    EXPECT_EQ(ink(10).w, 0.0f);
}

TEST_F(LabelGLTest, ShadowEffectDrawsInItsOwnColourBehindTheText)
{
    Label* label = makeLabel("Wm");
    // Green and blue must both be low, so white text and its grey edges are not counted as shadow.
    auto redPixels = [this]()
    { return countPixels([](const lumen::Color& c) { return c.r > 150 && c.g < 60 && c.b < 60; }); };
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
    // Saved before the next draw() replaces the screenshot. ink() accepts a pixel that is bright
    // in any one channel, so coloured letters are measured too.
    const float formatted = ink().w;
    label->setTextFormatting(false);
    draw();
    EXPECT_GT(ink().w, formatted + 40.0f);
}

// A button whose text is one full block glyph, so the pixel in its middle has the text's colour.
class TextButtonGLTest : public tarn::test::TextWindow
{
protected:
    void SetUp() override
    {
        // Must run first, since add() needs the root that it creates.
        TextWindow::SetUp();
        button = add(new lumenui::TextImageButton("button"));
        button->setRect(50, 10, 100, 60);
        button->setProperty("font", "sans");
        button->setText("\xe2\x96\x88");
    }

    void moveTo(float x, float y)
    {
        // The cursor is placed before the root is updated and told of the move, so both work from
        // the new position.
        lumenui::setCursorPosition(planar::Vector2(x, y));
        root->update(0.0f);
        root->onMouseMove();
    }

    lumen::Color textPixel()
    {
        root->update(0.0f);
        draw();
        return pixel(100, 40);
    }

    // Borrowed from the fixture's children; it dangles after TearDown until SetUp assigns a new
    // button.
    lumenui::TextImageButton* button = nullptr;
};

TEST_F(TextButtonGLTest, TextTakesTheColourOfTheStateOnceItIsSet)
{
    const lumen::Color White(255, 255, 255), Red(255, 0, 0), Green(0, 255, 0), Blue(0, 0, 255),
        HalfWhite(127, 127, 127);
    enum State
    {
        Normal,
        Hovered,
        Pushed,
        PushedCursorLeft,
        Disabled
    };
    const struct
    {
        const char* what;
        bool colours;
        bool hoverEffect;
        State state;
        lumen::Color expected;
    } cases[] = {
        {"normal with colours", true, true, Normal, White},
        {"hovered without colours", false, true, Hovered, White},
        {"hovered with colours", true, true, Hovered, Red},
        {"hovered with the hover effect off", true, false, Hovered, White},
        {"pushed without colours", false, true, Pushed, White},
        {"pushed with colours", true, true, Pushed, Green},
        {"pushed, cursor gone", true, true, PushedCursorLeft, White},
        {"disabled without colours, halved anyway", false, true, Disabled, HalfWhite},
        {"disabled with colours, at full alpha", true, true, Disabled, Blue},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Rebuilds window and button for every case, so that a press, a disabled state or a colour
        // does not carry over. The calls stay paired with the framework's own SetUp before and
        // TearDown after the test body.
        TearDown();
        SetUp();
        // Keeps the separate disabled alpha out of the result, so that full blue can be expected
        // for the disabled colour.
        button->setUseDisabledAlpha(false);
        if (c.colours)
        {
            button->setProperty("hover_text_color", "FF0000");
            button->setProperty("pushed_text_color", "00FF00");
            button->setProperty("disabled_text_color", "0000FF");
        }
        // A global that outlives the button, hence set for each case and put back to true at the
        // end of the loop.
        lumenui::hoverEffectEnabled = c.hoverEffect;
        // The button starts at x = 50, so 5 lies outside it and 100 in its middle.
        moveTo(c.state == Normal ? 5.0f : 100.0f, 40.0f);
        if (c.state == Pushed || c.state == PushedCursorLeft)
        {
            ASSERT_TRUE(root->onMouseDown(1));
        }
        if (c.state == PushedCursorLeft)
        {
            moveTo(5.0f, 40.0f);
            // Moving away does not end the push, yet the text returns to the normal colour, as the
            // expected white shows.
            EXPECT_TRUE(button->isPushed());
        }
        if (c.state == Disabled)
        {
            // The cursor still rests on the button, so blue instead of red shows that the disabled
            // colour wins over the hover colour.
            button->setEnabled(false);
        }
        expectColor(textPixel(), c.expected);
        lumenui::hoverEffectEnabled = true;
    }
}

TEST_F(TextButtonGLTest, HoveringDimsTheLabelBackgroundToThreeQuarters)
{
    // Without a glyph in the middle, textPixel() reads the label background.
    button->setText("");
    button->setProperty("background_color", "FF00FF");
    button->setProperty("background_border", "0");
    moveTo(5.0f, 40.0f);
    expectColor(textPixel(), lumen::Color(255, 0, 255));
    moveTo(100.0f, 40.0f);
    ASSERT_TRUE(button->isHovered());
    // 255 * 0.75 = 191.25, which the tolerance of expectColor covers.
    expectColor(textPixel(), lumen::Color(191, 0, 191));
    // Also with the hover effect off, which only stops the hover text colour.
    lumenui::hoverEffectEnabled = false;
    expectColor(textPixel(), lumen::Color(191, 0, 191));
    lumenui::hoverEffectEnabled = true;
}

} // namespace
