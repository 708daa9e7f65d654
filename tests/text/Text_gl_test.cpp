// Text drawn by the real device in an offscreen window and read back from a render target.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/hlog.h"
#include "host/sys/Environment.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "tests/text/ReferenceFace.h"
#include "tests/text/SystemFonts.h"
#include "text/Renderer.h"
#include "text/ttf/FontTtf.h"
#include "text/ttf/scribttf.h"

namespace
{

// Width and height of the pixels of a glyph covered more than half, as FreeType renders it.
void freeTypeExtent(unsigned int code, int pixels, int& width, int& height)
{
    const ReferenceFace face;
    const FT_Bitmap& bitmap = face.render(code, pixels)->bitmap;
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y)
    {
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x)
        {
            if (bitmap.buffer[y * bitmap.pitch + x] > 127)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    width = right - left + 1;
    height = bottom - top + 1;
}

class TextOffscreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::sys::setEnvironmentVariable("SDL_VIDEODRIVER", "offscreen");
        window = new lumen::Win32_Window();
        lumen::mainWindow = window;
        ASSERT_TRUE(window->create(256, 128, false, "text", lumen::Window::Options()));
        rs = new lumen::DirectX9_RenderSystem();
        lumen::mainRenderSystem = rs;
        ASSERT_TRUE(rs->create(lumen::RenderSystem::Options()));
        rs->assignWindow(window);
        scribttf::init();
    }

    void TearDown() override
    {
        scribttf::destroy();
        delete rs;
        lumen::mainRenderSystem = nullptr;
        if (window != nullptr)
        {
            window->destroy();
        }
        delete window;
        lumen::mainWindow = nullptr;
    }

    // A render target of the size, cleared to black, drawn into with alpha blending under a projection of its
    // size; null when it cannot be made.
    lumen::Texture* startDrawing(int width, int height)
    {
        lumen::Texture* target = rs->newTexture(false);
        if (!target->create(width, height, lumen::Color::Clear, lumen::Image::FORMAT_RGBA,
                            lumen::Texture::TYPE_RENDER_TARGET))
        {
            delete target;
            return nullptr;
        }
        rs->setRenderTarget(target);
        rs->setViewport(planar::Rectangle(0, 0, width, height));
        rs->setOrthoProjection(planar::Rectangle(0, 0, width, height));
        rs->clear(false, planar::Rectangle(0, 0, width, height), lumen::Color(0, 0, 0, 255));
        rs->setTextureBlendMode(lumen::BlendMode::Alpha);
        return target;
    }

    lumen::Win32_Window* window = nullptr;
    lumen::DirectX9_RenderSystem* rs = nullptr;
};

// The sum of the green channel over the target's width x height pixels: how much coverage was drawn.
bool greenOf(lumen::Texture* target, int width, int height, long& sum)
{
    lumen::Texture::Lock lock = target->tryLockSystem(0, 0, width, height);
    if (lock.failed)
    {
        return false;
    }
    const int bpp = lumen::Image::getFormatBpp(lock.format);
    sum = 0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            sum += lock.data[(static_cast<std::size_t>(y) * lock.dataWidth + x) * bpp + 1];
        }
    }
    target->unlockSystem(lock, false);
    return true;
}

// The sum of the coverage texels of the characters' cells on their glyph page: what drawing them must put down.
long coverageOfCells(const scribttf::FontTtf& font, lumen::Texture* page, const std::string& characters)
{
    long sum = 0;
    for (const char character : characters)
    {
        const planar::Rectangle& cell = font.getCharacters().at(static_cast<unsigned char>(character)).rect;
        for (int y = static_cast<int>(cell.y); y < static_cast<int>(cell.y + cell.h); ++y)
        {
            for (int x = static_cast<int>(cell.x); x < static_cast<int>(cell.x + cell.w); ++x)
            {
                sum += page->getData()[y * page->getWidth() + x];
            }
        }
    }
    return sum;
}

} // namespace

TEST_F(TextOffscreen, GlyphsReachTheScreen)
{
    {
        scrib::Renderer renderer;
        renderer.registerFont(new scribttf::FontTtf(dejaVuSans, "sans", 32.0f, 1.0f, 0.0f), true);
        const int width = 64;
        const int height = 48;
        lumen::Texture* target = startDrawing(width, height);
        ASSERT_NE(nullptr, target);
        renderer.drawText("sans", "H", scrib::Horizontal::Left, scrib::Vertical::Top, lumen::Color(255, 0, 0, 255),
                          planar::Rectangle(4, 4, 56, 40));
        rs->setRenderTarget(nullptr);

        lumen::Texture::Lock lock = target->tryLockSystem(0, 0, width, height);
        ASSERT_FALSE(lock.failed);
        const int bpp = lumen::Image::getFormatBpp(lock.format);
        ASSERT_EQ(4, bpp);
        // Red coverage per column and row, whatever the channel order of the read-back.
        auto red = [&](int x, int y)
        {
            const unsigned char* p = lock.data + (static_cast<std::size_t>(y) * lock.dataWidth + x) * bpp;
            const bool bgr = lock.format == lumen::Image::FORMAT_BGRA || lock.format == lumen::Image::FORMAT_BGRX;
            return static_cast<int>(p[bgr ? 2 : 0]);
        };
        auto blueOrGreen = [&](int x, int y)
        {
            const unsigned char* p = lock.data + (static_cast<std::size_t>(y) * lock.dataWidth + x) * bpp;
            return static_cast<int>(p[1]);
        };
        int left = width;
        int right = -1;
        int top = height;
        int bottom = -1;
        long total = 0;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                EXPECT_EQ(0, blueOrGreen(x, y));
                if (red(x, y) > 127)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
                total += red(x, y);
            }
        }
        target->unlockSystem(lock, false);
        // The 'H' arrives whole, at the glyph's own size, inside the rectangle, in the text colour only.
        int glyphWidth = 0;
        int glyphHeight = 0;
        freeTypeExtent('H', 32, glyphWidth, glyphHeight);
        ASSERT_GE(right, left);
        EXPECT_GE(left, 4);
        EXPECT_GE(top, 4);
        EXPECT_EQ(glyphWidth, right - left + 1);
        EXPECT_EQ(glyphHeight, bottom - top + 1);
        EXPECT_GT(total, 255L * glyphHeight * 4);
        delete target;
    }
}

// At scale 1 on whole pixels the glyph quads leave out the blank texels kept for filtering: every texel of
// coverage must still reach its own pixel, so white text on black sums to exactly the coverage of its cells.
TEST_F(TextOffscreen, GlyphsOnWholePixelsDrawTheirWholeCoverageTexelForPixel)
{
    scrib::Renderer renderer;
    auto* font = new scribttf::FontTtf(dejaVuSans, "sans", 32.0f, 1.0f, 0.0f);
    renderer.registerFont(font, true);
    // The window's size, so that the projection maps units to pixels.
    const int width = 256;
    const int height = 128;
    lumen::Texture* target = startDrawing(width, height);
    ASSERT_NE(nullptr, target);
    ASSERT_TRUE(rs->mapsUnitsToPixels());
    renderer.drawText("sans", "Hgj", scrib::Horizontal::Left, scrib::Vertical::Top, lumen::Color(255, 255, 255, 255),
                      planar::Rectangle(4, 3, 88, 44));
    rs->setRenderTarget(nullptr);

    ASSERT_EQ(1, font->getTextureContainers().size());
    lumen::Texture* glyphs = font->getTextureContainers()[0]->texture;
    ASSERT_NE(nullptr, glyphs->getData());
    const long expected = coverageOfCells(*font, glyphs, "Hgj");
    long drawn = 0;
    ASSERT_TRUE(greenOf(target, width, height, drawn));
    EXPECT_GT(expected, 0);
    EXPECT_EQ(expected, drawn);
    delete target;
}

// Quads handed to the device earlier in the frame reach the target whole even when their glyph page goes before the
// frame ends, with its font: the device draws what it holds before it lets a texture go.
TEST_F(TextOffscreen, TextDrawnBeforeItsGlyphPageGoesReachesTheTarget)
{
    scrib::Renderer renderer;
    auto* font = new scribttf::FontTtf(dejaVuSans, "sans", 32.0f, 1.0f, 0.0f);
    renderer.registerFont(font, true);
    const int width = 256;
    const int height = 128;
    lumen::Texture* target = startDrawing(width, height);
    ASSERT_NE(nullptr, target);
    ASSERT_TRUE(rs->mapsUnitsToPixels());
    renderer.drawText("sans", "Hgj", scrib::Horizontal::Left, scrib::Vertical::Top, lumen::Color(255, 255, 255, 255),
                      planar::Rectangle(4, 3, 88, 44));
    ASSERT_EQ(1, font->getTextureContainers().size());
    lumen::Texture* glyphs = font->getTextureContainers()[0]->texture;
    const long expected = coverageOfCells(*font, glyphs, "Hgj");
    const int textures = rs->getTextures().size();
    renderer.destroyFont(font);
    EXPECT_EQ(textures - 1, rs->getTextures().size()) << "the page went";
    rs->setRenderTarget(nullptr);

    long drawn = 0;
    ASSERT_TRUE(greenOf(target, width, height, drawn));
    EXPECT_GT(expected, 0);
    EXPECT_EQ(expected, drawn);
    delete target;
}
