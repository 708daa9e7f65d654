// An offscreen window on the GL device with the UI framework, the text renderer and a system sans font
// registered as "sans" (the default font), for drawing text widgets and reading back their pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Image.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"
#include "text/ttf/scribttf.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"
#include "tests/ui/UiGLWindow.h"

namespace tarn::test
{

class TextWindow : public ::testing::Test
{
protected:
    static constexpr int Width = 200;
    static constexpr int Height = 80;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(gl.create(Width, Height, "text widgets"));
        rs = gl.rs.get();
        scribttf::init();
        scrib::init();
        const stratum::String file = scribttf::findSystemFontFile("DejaVu Sans");
        ASSERT_NE(file, "") << "the DejaVu fonts are installed by scripts/setup";
        scrib::mainRenderer->registerFont(new scribttf::FontTtf(file, "sans", 32.0f, 1.0f, 0.0f), true);
        root = new lumenui::Object("root");
        root->setRect(0, 0, Width, Height);
    }

    void TearDown() override
    {
        root->_orphanChildren();
        children.clear();
        delete root;
        scrib::destroy();
        scribttf::destroy();
        gl.destroy();
    }

    // Attaches the object to the root; the fixture deletes it.
    template <typename T> T* add(T* object)
    {
        children.emplace_back(object);
        root->addChild(object);
        return object;
    }

    // Draws the tree on black and keeps the screen for the pixel reads.
    void draw()
    {
        rs->clear(false, planar::Rectangle(0, 0, Width, Height), lumen::Color(0, 0, 0, 255));
        root->draw();
        screen.reset(rs->takeScreenshot(lumen::Image::FORMAT_RGBA));
        ASSERT_NE(screen, nullptr);
    }

    lumen::Color pixel(int x, int y) const
    {
        const unsigned char* p = screen->data + (y * screen->width + x) * 4;
        return lumen::Color(p[0], p[1], p[2]);
    }

    // The box around every pixel brighter than the threshold in any channel; w 0 when there is none.
    planar::Rectangle ink(int threshold = 100) const
    {
        int left = Width, right = -1, top = Height, bottom = -1;
        for (int y = 0; y < Height; ++y)
        {
            for (int x = 0; x < Width; ++x)
            {
                const lumen::Color c = pixel(x, y);
                if (c.r > threshold || c.g > threshold || c.b > threshold)
                {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        }
        return right < 0 ? planar::Rectangle() : planar::Rectangle(left, top, right - left + 1, bottom - top + 1);
    }

    // How many pixels of the screen the test accepts.
    template <typename Test> int countPixels(Test accepts) const
    {
        int count = 0;
        for (int y = 0; y < Height; ++y)
        {
            for (int x = 0; x < Width; ++x)
            {
                count += accepts(pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    static void expectColor(const lumen::Color& actual, const lumen::Color& expected, int tolerance = 3)
    {
        EXPECT_NEAR(actual.r, expected.r, tolerance);
        EXPECT_NEAR(actual.g, expected.g, tolerance);
        EXPECT_NEAR(actual.b, expected.b, tolerance);
    }

    lumenui_test::UiGLWindow gl;
    lumen::DirectX9_RenderSystem* rs = nullptr;
    lumenui::Object* root = nullptr;
    std::vector<std::unique_ptr<lumenui::Object>> children;
    std::unique_ptr<lumen::Image> screen;
};

} // namespace tarn::test
