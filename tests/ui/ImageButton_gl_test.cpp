// An image button in an offscreen window on the GL device, driven by input queued on the window, read back
// pixel by pixel in each state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Image.h"
#include "platform/MouseDelegate.h"
#include "platform/Texture.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "tests/ui/TestColors.h"
#include "tests/ui/UiGLWindow.h"
#include "ui/Dataset.h"
#include "ui/Image.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageButton.h"

namespace
{

using namespace lumenui_test::colors;

// Sets the dataset's own members directly: it counts as loaded without reading a file, and its
// root is whatever object the test hands over.
class WindowDataset : public lumenui::Dataset
{
public:
    WindowDataset() : Dataset("", "window") { loaded = true; }
    void setRoot(lumenui::Object* object) { root = object; }
};

// Routes the window's mouse input into the UI tree as the engine does.
class ButtonGLTest : public ::testing::Test, public lumen::MouseDelegate
{
protected:
    void SetUp() override
    {
        // A fatal failure inside create would only leave create itself; the macro ends SetUp too,
        // before the window and render system pointers are used.
        ASSERT_NO_FATAL_FAILURE(gl.create(80, 60, "button test"));
        window = gl.window.get();
        rs = gl.rs.get();
        // The mouse callbacks use root, which is still null here. Input is delivered when frame()
        // drains the queue, and by then SetUp has finished.
        window->setMouseDelegate(this);

        // 4 x 4 texels in 2 x 2 quadrants: red, green over blue, and one more blue.
        std::vector<unsigned char> texels(4 * 4 * 4);
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                const lumen::Color c = y < 2 ? (x < 2 ? Red : Green) : Blue;
                // Four bytes a texel, row after row: texel (2, 1) starts at byte (1 * 4 + 2) * 4 =
                // 24.
                unsigned char* p = &texels[(y * 4 + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
            }
        }
        lumen::Texture* platform = rs->newTexture(false);
        ASSERT_TRUE(platform->create(4, 4, texels.data(), lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED));
        texture = new lumenui::Texture("quadrants", platform, false);
        // A 2 x 2 quadrant is stretched over 40 x 20 pixels. Nearest filtering keeps the
        // neighbouring quadrants' colours from blending into it.
        texture->setFilter(lumen::Texture::FILTER_NEAREST);
        dataset = new WindowDataset();
        dataset->registerTexture(texture);
        // Each rectangle picks one quadrant, so the colour read back tells which image was drawn:
        // red normal, green hover, blue pushed.
        dataset->registerImage(new lumenui::Image(texture, "normal", planar::Rectangle(0, 0, 2, 2)));
        dataset->registerImage(new lumenui::Image(texture, "hover", planar::Rectangle(2, 0, 2, 2)));
        dataset->registerImage(new lumenui::Image(texture, "pushed", planar::Rectangle(0, 2, 2, 2)));
        root = new lumenui::Object("root");
        root->setRect(0, 0, 80, 60);
        button = new lumenui::ImageButton("button");
        button->setRect(20, 20, 40, 20);
        root->addChild(button);
        dataset->registerObjects(root);
        dataset->setRoot(root);
        // The names are looked up in the button's dataset, so the images and the button must be
        // registered first.
        button->setProperty("image", "normal");
        button->setProperty("hover_image", "hover");
    }

    // The parameter is the mouse button's number and hides the member of the same name.
    void onMouseDown(int button) override { root->onMouseDown(button); }
    void onMouseUp(int button) override { root->onMouseUp(button); }
    void onMouseMove() override
    {
        // The cursor position is set before the tree hears of the move, since hovering is judged
        // by that position. It is converted from window to UI coordinates first.
        lumenui::setCursorPosition(lumenui::transformWindowPoint(window->getCursorPosition()));
        root->onMouseMove();
    }

    // Drains the queued input, updates and draws one frame, and returns the pixel at (x, y).
    lumen::Color frame(int x = 40, int y = 30)
    {
        window->checkEvents();
        lumenui::update(0.0f);
        lumenui::processEvents();
        rs->clear(false, planar::Rectangle(0, 0, 80, 60), Black);
        root->draw();
        std::unique_ptr<lumen::Image> screen(rs->takeScreenshot(lumen::Image::FORMAT_RGBA));
        if (screen == nullptr)
        {
            ADD_FAILURE() << "no screenshot";
            // The failure is already recorded, so the test fails even where black is the expected
            // colour.
            return Black;
        }
        // With a screenshot 80 wide, pixel (40, 30) starts at byte (30 * 80 + 40) * 4 = 9760.
        const unsigned char* pixel = screen->data + (y * screen->width + x) * 4;
        return lumen::Color(pixel[0], pixel[1], pixel[2]);
    }

    // A difference of 2 per channel is allowed for rounding in tinting and blending.
    static void expectColor(const lumen::Color& actual, const lumen::Color& expected, const char* state)
    {
        EXPECT_NEAR(actual.r, expected.r, 2) << state;
        EXPECT_NEAR(actual.g, expected.g, 2) << state;
        EXPECT_NEAR(actual.b, expected.b, 2) << state;
    }

    lumenui_test::UiGLWindow gl;
    lumen::Win32_Window* window = nullptr;
    lumen::DirectX9_RenderSystem* rs = nullptr;
    lumenui::Texture* texture = nullptr;
    WindowDataset* dataset = nullptr;
    lumenui::Object* root = nullptr;
    lumenui::ImageButton* button = nullptr;
};

TEST_F(ButtonGLTest, EachStateShowsItsPixels)
{
    window->queueMouseEvent(lumen::MouseEventType::MOUSE_MOVE, 5, 5, 0);
    expectColor(frame(), Red, "normal");
    // Nothing is queued for this second frame; it draws the same state and reads a pixel outside
    // the button, where the clear colour remains.
    expectColor(frame(5, 5), Black, "outside the button");

    window->queueMouseEvent(lumen::MouseEventType::MOUSE_MOVE, 40, 30, 0);
    expectColor(frame(), Green, "hovered");
    EXPECT_TRUE(button->isHovered());

    // Pressed without a pushed image: the hover image is not shown, the normal one is darkened to 3/4.
    window->queueMouseEvent(lumen::MouseEventType::MOUSE_DOWN, 40, 30, 1);
    // Three quarters of 255 is 191.25, which gives 191.
    expectColor(frame(), lumen::Color(191, 0, 0), "pushed, darkened");
    EXPECT_TRUE(button->isPushed());

    button->setProperty("pushed_image", "pushed");
    // The button is still held from the step before, so the new image replaces the darkened one at
    // once.
    expectColor(frame(), Blue, "pushed image");

    window->queueMouseEvent(lumen::MouseEventType::MOUSE_UP, 40, 30, 1);
    expectColor(frame(), Green, "released over the button");
    EXPECT_FALSE(button->isPushed());

    // Without a hover image, hovering adds a quarter-strength additive highlight of the normal image.
    button->setProperty("hover_image", "");
    // Red is already full, so the added quarter is clipped at 255 and cannot be seen; the grey
    // tint that follows leaves room for it.
    expectColor(frame(), lumen::Color(255, 0, 0), "highlighted");
    button->setColor(lumen::Color(128, 128, 128, 255));
    // The tinted image gives 128, and the highlight adds a quarter of that: 128 + 32 = 160.
    expectColor(frame(), lumen::Color(160, 0, 0), "highlight over a grey tint");

    button->setEnabled(false);
    // The tint's 128 at half alpha over the black background leaves 64, with no highlight although
    // the pointer is still over the button.
    expectColor(frame(), lumen::Color(64, 0, 0), "disabled at half alpha");
}

} // namespace
