// The inventory pane drawn on the GL device in an offscreen window: each item's picture fills its slot.
#include <gtest/gtest.h>

#include <memory>

#include "engine/VariableDictionary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/InventoryPane.h"
#include "platform/Image.h"
#include "platform/Texture.h"
#include "tests/ui/TestColors.h"
#include "tests/ui/UiGLWindow.h"
#include "tests/ui/WidgetScene.h"
#include "ui/Image.h"
#include "ui/Texture.h"

namespace
{

const int Width = 160;
const int Height = 80;
using namespace lumenui_test::colors;

class InventoryPaneGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper returns only from that helper; this wrapper also ends
        // SetUp, so nothing below runs without a window.
        ASSERT_NO_FATAL_FAILURE(gl.create(Width, Height, "inventory pane test"));
        LuaInterface::init();
        tarn::variables = VariableDictionary();
        // The variable must exist before the test body fetches it by name, and the fresh
        // dictionary drops values left by an earlier test.
        tarn::variables.create("items", "", false);
        dataset = new tarn::test::SceneDataset("window");
        for (const auto& [name, color] :
             {std::pair<const char*, lumen::Color>{"red", Red}, {"green", Green}, {"blue", Blue}})
        {
            lumen::Texture* platform = gl.rs->newTexture(false);
            ASSERT_TRUE(platform->create(8, 8, color, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED));
            auto* texture = new lumenui::Texture(name, platform, false);
            // Each 8 by 8 picture is stretched to a 40 by 40 slot; nearest filtering keeps its
            // texels unblended, which the exact colour comparison relies on.
            texture->setFilter(lumen::Texture::FILTER_NEAREST);
            dataset->registerTexture(texture);
            // The pane finds a picture by the item's name behind "items/", so the item "red" needs
            // the image "items/red".
            dataset->registerImage(
                new lumenui::Image(texture, stratum::String("items/") + name, planar::Rectangle(0, 0, 8, 8)));
        }
        root = new lumenui::Object("root");
        root->setRect(0, 0, Width, Height);
        dataset->registerObjects(root);
        dataset->setRoot(root);
    }

    void TearDown() override
    {
        gl.destroy();
        LuaInterface::destroy();
        tarn::variables = VariableDictionary();
    }

    lumenui_test::UiGLWindow gl;
    tarn::test::SceneDataset* dataset = nullptr;
    lumenui::Object* root = nullptr;
};

TEST_F(InventoryPaneGLTest, EachSlotShowsItsItemsPictureInStripOrder)
{
    // Three and a half slots of 40: the page holds three, centred, so the strip starts at x 10.
    auto* pane = new InventoryPane("inv");
    pane->setRect(0, 20, 140, 40);
    dataset->registerObjects(pane);
    root->addChild(pane);
    // The second green adds a copy to the first slot instead of a slot of its own, leaving green,
    // red, blue.
    tarn::variables.get("items").setValue("green,red,green,blue", false);

    root->update(0.0f);
    gl.rs->clear(false, planar::Rectangle(0, 0, Width, Height), Black);
    root->draw();
    std::unique_ptr<lumen::Image> screen(gl.rs->takeScreenshot(lumen::Image::FORMAT_RGBA));
    ASSERT_NE(screen, nullptr);
    auto pixel = [&screen](int x, int y)
    {
        // Four bytes per pixel in rows without padding: (30, 40) starts at byte (40 * 160 + 30) *
        // 4 = 25720. Alpha is ignored.
        const unsigned char* p = screen->data + (y * Width + x) * 4;
        return lumen::Color(p[0], p[1], p[2]);
    };
    // Slots span x 10 to 50, 50 to 90 and 90 to 130, at y 20 to 60. The points are the slot
    // centres, two outer corners, and black background on each side. Green's points stay above y
    // 44, where its count label would begin.
    const struct
    {
        int x, y;
        lumen::Color color;
    } expected[] = {{30, 40, Green}, {70, 40, Red},    {110, 40, Blue}, {11, 21, Green}, {128, 58, Blue},
                    {5, 40, Black},  {145, 40, Black}, {70, 10, Black}, {70, 70, Black}};
    for (const auto& e : expected)
    {
        EXPECT_EQ(pixel(e.x, e.y).hex(), e.color.hex()) << e.x << ", " << e.y;
    }
}

} // namespace
