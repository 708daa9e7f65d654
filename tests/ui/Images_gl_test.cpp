// Every image kind drawn into an offscreen window on the GL device, checked pixel by pixel.
#include "platform/Image.h"
#include "platform/Texture.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "tests/ui/TestColors.h"
#include "ui/CompositeImage.h"
#include "ui/Image.h"
#include "ui/SkinImage.h"
#include "ui/Texture.h"
#include "ui/TileImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using Rect = planar::Rectangle;

using namespace lumenui_test::colors;

class ImagesGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = new lumen::Win32_Window();
        lumen::mainWindow = window;
        ASSERT_TRUE(window->create(80, 60, false, "image test", lumen::Window::Options()));
        rs = new lumen::DirectX9_RenderSystem();
        lumen::mainRenderSystem = rs;
        ASSERT_TRUE(rs->create(lumen::RenderSystem::Options()));
        rs->assignWindow(window);
        rs->setOrthoProjection(Rect(0, 0, 80, 60));
        // 4 x 4 texels in 2 x 2 quadrants: red, green over blue, white.
        std::vector<unsigned char> texels(4 * 4 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const lumen::Color c = y < 2 ? (x < 2 ? Red : Green) : (x < 2 ? Blue : White);
                unsigned char* p = &texels[(y * 4 + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 255;
            }
        lumen::Texture* platform = rs->newTexture(false);
        ASSERT_TRUE(platform->create(4, 4, texels.data(), lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED));
        texture = std::make_unique<lumenui::Texture>("quadrants", platform, false);
        texture->setFilter(lumen::Texture::FILTER_NEAREST);
    }

    void TearDown() override
    {
        texture.reset();
        delete rs;
        lumen::mainRenderSystem = nullptr;
        window->destroy();
        delete window;
        lumen::mainWindow = nullptr;
    }

    lumen::Win32_Window* window = nullptr;
    lumen::DirectX9_RenderSystem* rs = nullptr;
    std::unique_ptr<lumenui::Texture> texture;
};

TEST_F(ImagesGLTest, EachImageKindLandsOnTheExpectedPixels)
{
    rs->clear(false, Rect(0, 0, 80, 60), Black);

    // The whole texture four times enlarged in the top-left corner.
    lumenui::Image whole(texture.get(), "whole", Rect(0, 0, 4, 4));
    whole.draw(Rect(0, 0, 16, 16), lumen::Color::White);
    // The top half (red, green) mirrored: green, red.
    lumenui::Image mirrored(texture.get(), "mirrored", Rect(0, 0, 4, 2));
    mirrored.setInvertX(true);
    mirrored.draw(Rect(20, 0, 16, 8), lumen::Color::White);
    // The top half tiled in 8 x 4 tiles across 24 x 4 pixels: red, green, red, green, ...
    lumenui::TileImage tiles(texture.get(), "tiles", Rect(0, 0, 4, 2));
    tiles.setTile(planar::Vector2(8, 4));
    tiles.draw(Rect(40, 0, 24, 4), lumen::Color::White);
    // The whole texture as a nine-patch with one-texel borders stretched to 20 x 20.
    lumenui::SkinImage skin(texture.get(), "skin", Rect(0, 0, 4, 4));
    skin.setSkinRect(Rect(1, 1, 2, 2));
    skin.draw(Rect(0, 20, 20, 20), lumen::Color::White);
    // Red and white parts side by side on a 20 x 10 canvas, drawn at twice the size and clipped to 15 x 10.
    lumenui::Image red(texture.get(), "red", Rect(0, 0, 2, 2));
    lumenui::Image white(texture.get(), "white", Rect(2, 2, 2, 2));
    lumenui::CompositeImage composite("composite", planar::Vector2(20, 10));
    composite.addImageRef(&red, Rect(0, 0, 10, 10));
    composite.addImageRef(&white, Rect(10, 0, 10, 10));
    composite.setClipRect(Rect(0, 0, 15, 10));
    composite.draw(Rect(40, 20, 40, 20), lumen::Color::White);
    // A tinted half-transparent draw of the whole texture blends with the black background.
    whole.setColor(lumen::Color(255, 255, 255, 128));
    whole.draw(Rect(20, 44, 16, 16), lumen::Color::White);

    struct Probe
    {
        const char* label;
        int x, y;
        lumen::Color expected;
    };
    const lumen::Color halfWhite(128, 128, 128);
    const Probe probes[] = {
        {"image top-left", 4, 4, Red},
        {"image top-right", 12, 4, Green},
        {"image bottom-left", 4, 12, Blue},
        {"image bottom-right", 12, 12, White},
        {"mirrored left", 24, 4, Green},
        {"mirrored right", 32, 4, Red},
        {"tile 1 left", 41, 2, Red},
        {"tile 1 right", 45, 2, Green},
        {"tile 2 left", 49, 2, Red},
        {"tile 3 right", 61, 2, Green},
        {"beyond the tiles", 66, 2, Black},
        {"skin corner top-left", 0, 20, Red},
        {"skin corner top-right", 19, 20, Green},
        {"skin corner bottom-left", 0, 39, Blue},
        {"skin corner bottom-right", 19, 39, White},
        {"skin centre, upper left", 5, 25, Red},
        {"skin centre, lower right", 15, 35, White},
        {"skin right border", 19, 25, Green},
        {"composite first part", 45, 30, Red},
        {"composite second part", 65, 30, White},
        {"composite clipped away", 75, 30, Black},
        {"half transparent", 24, 48, lumen::Color(128, 0, 0)},
        {"half transparent white", 32, 56, halfWhite},
    };
    lumen::Image* screen = rs->takeScreenshot(lumen::Image::FORMAT_RGBA);
    ASSERT_NE(screen, nullptr);
    for (const Probe& p : probes)
    {
        const unsigned char* pixel = screen->data + (p.y * screen->width + p.x) * 4;
        EXPECT_NEAR(pixel[0], p.expected.r, 2) << p.label;
        EXPECT_NEAR(pixel[1], p.expected.g, 2) << p.label;
        EXPECT_NEAR(pixel[2], p.expected.b, 2) << p.label;
    }
    delete screen;
}

} // namespace
