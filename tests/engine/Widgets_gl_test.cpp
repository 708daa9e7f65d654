// A poly image, a progress circle, a filled rectangle and a toggled button drawn on the GL device in an offscreen
// window, compared pixel by pixel with a reference image painted from the same geometry on the CPU.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/objects/PolyImage.h"
#include "engine/objects/PolyObject.h"
#include "platform/Image.h"
#include "platform/Texture.h"
#include "tests/ui/TestColors.h"
#include "tests/ui/UiGLWindow.h"
#include "tests/ui/WidgetScene.h"
#include "ui/Dataset.h"
#include "ui/Image.h"
#include "ui/Texture.h"
#include "ui/widgets/FilledRect.h"
#include "ui/widgets/ProgressCircle.h"
#include "ui/widgets/ToggleButton.h"

namespace
{

// The window and the reference image share this side length, so pixel (x, y) has the index y *
// Size + x in the reference arrays. Four widgets of 40 × 40 tile the square exactly.
const int Size = 80;
using namespace lumenui_test::colors;

// One expected area of the reference image.
struct Area
{
    // In pixels from the upper left corner; the right and lower bounds are exclusive, so x = 40
    // with w = 20 covers columns 40 to 59.
    int x, y, w, h;
    lumen::Color color;
};

class WidgetsGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed window creation must end the set-up here, since the steps below go through
        // gl.rs.
        ASSERT_NO_FATAL_FAILURE(gl.create(Size, Size, "widgets test"));
        dataset = new tarn::test::SceneDataset("window");
        // Each colour becomes a flat 8 × 8 texture and an image of the same name, which is how the
        // test's "image" properties refer to it.
        for (const auto& [name, color] :
             {std::pair<const char*, lumen::Color>{"red", Red}, {"green", Green}, {"blue", Blue}, {"grey", Grey}})
        {
            lumen::Texture* platform = gl.rs->newTexture(false);
            ASSERT_TRUE(platform->create(8, 8, color, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED));
            auto* texture = new lumenui::Texture(name, platform, false);
            texture->setFilter(lumen::Texture::FILTER_NEAREST);
            dataset->registerTexture(texture);
            dataset->registerImage(new lumenui::Image(texture, name, planar::Rectangle(0, 0, 8, 8)));
        }
        root = new lumenui::Object("root");
        root->setRect(0, 0, Size, Size);
        dataset->registerObjects(root);
        dataset->setRoot(root);
    }

    // The pivot is reset so that x and y line up with the corner of the widget's area in the
    // reference. The concrete type is returned so that a caller can chain its own setters, as the
    // filled rectangle does with setColor.
    template <typename T> T* place(T* object, float x, float y)
    {
        object->setRect(x, y, 40, 40);
        object->setPivot(planar::Vector2());
        root->registerChild(object);
        return object;
    }

    // The drawn frame as RGBA rows.
    std::unique_ptr<lumen::Image> frame()
    {
        // A step of zero updates the widgets without moving time on. The clear to black gives
        // uncovered pixels the colour the reference expects there. The screenshot may be null,
        // which the caller has to check.
        root->update(0.0f);
        gl.rs->clear(false, planar::Rectangle(0, 0, Size, Size), Black);
        root->draw();
        return std::unique_ptr<lumen::Image>(gl.rs->takeScreenshot(lumen::Image::FORMAT_RGBA));
    }

    lumenui_test::UiGLWindow gl;
    tarn::test::SceneDataset* dataset = nullptr;
    lumenui::Object* root = nullptr;
};

TEST_F(WidgetsGLTest, FourWidgetsMatchTheReferenceImage)
{
    place(new lumenui::FilledRect("fill"), 0, 0)->setColor(Yellow);

    auto* toggle = place(new lumenui::ToggleButton("toggle"), 40, 0);
    toggle->setProperty("image", "grey");
    toggle->setProperty("toggled_image", "blue");
    // The off image is grey and appears nowhere in the reference, so a button that ignored its
    // state would fail the comparison.
    toggle->turnOn();

    auto* circle = place(new lumenui::ProgressCircle("circle"), 0, 40);
    circle->setProperty("progress_image", "green");
    circle->setProperty("progress", "0.5");

    auto* poly = place(new PolyObject("poly"), 40, 40);
    poly->setProperty("image", "red");
    auto quad = std::make_unique<PolyImage>();
    // The quad stretches the whole 8 × 8 image over 20 × 40 pixels, half of the object's square:
    // columns 40 to 59 turn red and 60 to 79 stay black.
    quad->w = 20, quad->h = 40, quad->uw = 8, quad->vh = 8;
    poly->addPolyImage(std::move(quad));

    // Clockwise from the right edge's middle, half a turn covers the lower half of the circle's square.
    const Area reference[] = {{0, 0, 40, 40, Yellow}, {40, 0, 40, 40, Blue}, {0, 40, 40, 20, Black},
                              {0, 60, 40, 20, Green}, {40, 40, 20, 40, Red}, {60, 40, 20, 40, Black}};
    std::vector<lumen::Color> expected(Size * Size, Black);
    std::vector<bool> edge(Size * Size, false);
    for (const Area& area : reference)
    {
        for (int y = area.y; y < area.y + area.h; ++y)
        {
            for (int x = area.x; x < area.x + area.w; ++x)
            {
                // Each area's one-pixel rim is exempt, which leaves a 38 × 38 core to compare in a
                // 40 × 40 area.
                expected[y * Size + x] = area.color;
                // Rasterisation may round either way on a border.
                edge[y * Size + x] = x == area.x || y == area.y || x == area.x + area.w - 1 || y == area.y + area.h - 1;
            }
        }
    }
    std::unique_ptr<lumen::Image> screen = frame();
    ASSERT_NE(screen, nullptr);
    int mismatches = 0;
    for (int y = 0; y < Size; ++y)
    {
        for (int x = 0; x < Size; ++x)
        {
            // Rows are addressed by the screenshot's own width, at four bytes per pixel; alpha is
            // not compared.
            const unsigned char* p = screen->data + (y * screen->width + x) * 4;
            const lumen::Color& want = expected[y * Size + x];
            const bool same =
                std::abs(p[0] - want.r) <= 2 && std::abs(p[1] - want.g) <= 2 && std::abs(p[2] - want.b) <= 2;
            if (!same && !edge[y * Size + x])
            {
                // Every mismatch is counted but just the first five are described, so a wholly
                // wrong picture does not flood the output with thousands of lines.
                if (++mismatches <= 5)
                {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << ","
                                  << int(p[2]) << " instead of " << want.hex();
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
