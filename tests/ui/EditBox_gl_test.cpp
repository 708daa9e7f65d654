// The edit box drawn on the GL device in an offscreen window: the blinking caret in the text colour after the
// text, the placeholder in its own colour while another object holds the focus, the password mask, the selection
// fill, and the multi-line height warning.
#include "tests/base/LogCapture.h"
#include "tests/ui/TextWindow.h"
#include "text/Font.h"
#include "ui/Dataset.h"
#include "ui/widgets/EditBox.h"

namespace
{

using lumenui::EditBox;

class BoxDataset : public lumenui::Dataset
{
public:
    BoxDataset() : Dataset("", "boxes") { loaded = true; }
};

const char* const Block = "\xe2\x96\x88";

class EditBoxGLTest : public tarn::test::TextWindow
{
protected:
    void SetUp() override
    {
        TextWindow::SetUp();
        dataset = new BoxDataset();
        box = new EditBox("box");
        box->setRect(20, 10, 160, 60);
        box->setFont("sans");
        box->setProperty("background_border", "0");
        // The dataset owns the box; the root only shows it.
        dataset->registerObjects(box);
        root->addChild(box);
        other = new EditBox("other");
        dataset->registerObjects(other);
    }

    // Pixels whose colour the test accepts.
    int count(bool (*accepts)(const lumen::Color&)) const { return countPixels(accepts); }

    static bool isGreen(const lumen::Color& c) { return c.g > 150 && c.r < 100 && c.b < 100; }
    static bool isRed(const lumen::Color& c) { return c.r > 150 && c.g < 100 && c.b < 100; }
    static bool isBlue(const lumen::Color& c) { return c.b > 150 && c.r < 100 && c.g < 100; }
    static bool isBright(const lumen::Color& c) { return c.r > 100 || c.g > 100 || c.b > 100; }

    BoxDataset* dataset = nullptr;
    EditBox* box = nullptr;
    EditBox* other = nullptr;
};

TEST_F(EditBoxGLTest, CaretIsALineInTheTextColourAfterTheTextWhileFocusedAndInItsVisibleHalf)
{
    box->setText("Wm");
    box->setCaretIndex(2);
    box->setTextColor(lumen::Color(0, 255, 0, 255));
    dataset->focus(box);
    box->update(0.0f);
    draw();
    const std::unique_ptr<lumen::Image> shown(screen.release());
    box->update(0.3f);
    ASSERT_FALSE(box->isCaretBlinkVisible());
    draw();
    // The caret is what the second frame lacks: one column of green, one line height tall, at the text's end.
    int left = Width, right = -1, rows = 0;
    for (int y = 0; y < Height; ++y)
    {
        bool row = false;
        for (int x = 0; x < Width; ++x)
        {
            const unsigned char* p = shown->data + (y * Width + x) * 4;
            const lumen::Color before(p[0], p[1], p[2]);
            if (isGreen(before) && !isGreen(pixel(x, y)))
            {
                left = std::min(left, x), right = std::max(right, x);
                row = true;
            }
        }
        rows += row ? 1 : 0;
    }
    const float textEnd = 20.0f + scrib::mainRenderer->getTextWidth("sans", "Wm");
    EXPECT_NEAR(left, textEnd, 1.5f);
    EXPECT_LE(right - left, 1);
    EXPECT_NEAR(rows, box->getCaretRect().h, 2.0f);

    // Without the focus there is no caret at all.
    dataset->focus(other);
    box->update(0.0f);
    draw();
    const int unfocused = count(isGreen);
    box->setFocused(true);
    box->update(0.0f);
    draw();
    EXPECT_GT(count(isGreen), unfocused + 20);
}

TEST_F(EditBoxGLTest, PlaceholderShowsInItsColourWhileAnotherObjectHoldsTheFocus)
{
    box->setEmptyText(Block);
    box->setProperty("empty_text_color", "FF0000");
    dataset->focus(other);
    box->update(0.0f);
    draw();
    EXPECT_GT(count(isRed), 100);
    dataset->focus(box);
    box->update(0.0f);
    draw();
    EXPECT_EQ(count(isRed), 0);
    // A text replaces the placeholder.
    dataset->focus(other);
    box->setText("a");
    draw();
    EXPECT_EQ(count(isRed), 0);
}

TEST_F(EditBoxGLTest, PasswordBoxDrawsOneMaskCharacterPerCharacter)
{
    box->setText(stratum::String(Block) + Block + Block);
    draw();
    const int plain = count(isBright);
    box->setProperty("password_char", ".");
    draw();
    const int masked = count(isBright);
    EXPECT_GT(masked, 0);
    EXPECT_LT(masked * 10, plain);
    EXPECT_EQ(box->getText(), stratum::String(Block) + Block + Block);
}

TEST_F(EditBoxGLTest, SelectionIsFilledInTheSelectionColourBehindTheText)
{
    box->setProperty("selectable", "1");
    box->setProperty("selection_color", "0000FF");
    box->setText("Wm");
    box->update(0.0f);
    draw();
    EXPECT_EQ(count(isBlue), 0);
    box->setCaretIndex(2);
    box->setSelectionCount(-2);
    box->update(0.0f);
    draw();
    const float width = scrib::mainRenderer->getTextWidth("sans", "Wm");
    EXPECT_GT(count(isBlue), static_cast<int>(width * box->getCaretRect().h * 0.5f));
    // Half the alpha of the object halves the selection's.
    box->setAlpha(128);
    draw();
    auto flatBlue = [](int low, int high)
    { return [=](const lumen::Color& c) { return c.r < 30 && c.g < 30 && c.b > low && c.b < high; }; };
    EXPECT_EQ(countPixels(flatBlue(200, 256)), 0);
    EXPECT_GT(countPixels(flatBlue(100, 150)), 100);
}

TEST_F(EditBoxGLTest, MultiLineBoxTooLowForALineWarnsOnce)
{
    box->setMultiLine(true);
    box->setHeight(20);
    scrib::Font* font = scrib::mainRenderer->getFont("sans");
    const int needed = static_cast<int>(font->getLineHeight() + font->getLineOffset());
    tarn::test::LogCapture log;
    draw();
    draw();
    EXPECT_EQ(log.lines(), harray<stratum::String>({stratum::format(
                               "[lumenui] WARNING: EditBox 'box' height (20) is smaller than the minimum needed line "
                               "height (%d) for the given font 'sans' when using multi-line!",
                               needed)}));
}

} // namespace
