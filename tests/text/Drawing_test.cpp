// Glyph textures from a real font and drawing through the render system on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DeviceFixture.h"
#include "tests/base/LogCapture.h"
#include "tests/TestPaths.h"
#include "TestFont.h"
#include "platform/Texture.h"
#include "tests/text/ReferenceFace.h"
#include "tests/text/SystemFonts.h"
#include "text/GlyphPages.h"
#include "text/ttf/FontTtf.h"
#include "text/ttf/GlyphBitmap.h"

using tarn::test::LogCapture;

using scrib::Horizontal;
using scrib::Vertical;

namespace
{

// Total coverage of a glyph rendered by FreeType directly, at the size the font requests.
long freeTypeCoverage(unsigned int code, int pixels)
{
    const ReferenceFace face;
    harray<unsigned char> coverage;
    scribttf::copyGlyphCoverage(face.render(code, pixels)->bitmap, coverage);
    long sum = 0;
    for (unsigned char value : coverage)
    {
        sum += value;
    }
    return sum;
}

// Sum of a texture's bytes over a cell (one byte per texel).
long cellCoverage(lumen::Texture* texture, const planar::Rectangle& cell)
{
    const unsigned char* data = texture->getData();
    long sum = 0;
    for (int y = static_cast<int>(cell.y); y < static_cast<int>(cell.y + cell.h); ++y)
    {
        for (int x = static_cast<int>(cell.x); x < static_cast<int>(cell.x + cell.w); ++x)
        {
            sum += data[y * texture->getWidth() + x];
        }
    }
    return sum;
}

class Drawing : public DeviceFixture
{
protected:
    scribttf::FontTtf* font = nullptr;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        renderer = new scrib::Renderer();
        font = new scribttf::FontTtf(dejaVuSans, "sans", 32.0f, 1.0f, 0.0f);
        renderer->registerFont(font, true);
        takeDraws();
    }
};

class PixelGrid : public DeviceFixture
{
protected:
    TestFont* font = nullptr;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        renderer = new scrib::Renderer();
        font = new TestFont("f");
        font->addAscii();
        font->setMargins('a', 1.0f, 1.0f);
        renderer->registerFont(font, true);
        rs->setOrthoProjection(planar::Rectangle(0, 0, 1024, 768));
        ASSERT_TRUE(rs->mapsUnitsToPixels());
    }

    scrib::RenderText build(const stratum::String& text, const planar::Rectangle& rect)
    {
        stratum::String plain = text;
        const harray<scrib::FormatTag> tags = renderer->prepareFormatting(plain, "f", lumen::Color());
        const harray<scrib::RenderLine> lines =
            renderer->createRenderLines(plain, tags, Horizontal::Left, Vertical::Top, rect, planar::Vector2());
        return renderer->createRenderSequences(text, lines, tags, rect);
    }
};

} // namespace

TEST_F(Drawing, GlyphTexturesHoldTheRenderedCoverage)
{
    EXPECT_EQ(0, font->getTextureContainers().size()) << "glyphs go into a page when drawn";
    renderer->drawText("sans", "H g@", Horizontal::Left, Vertical::Top, lumen::Color(), planar::Rectangle(0, 0, 400, 100));
    ASSERT_EQ(1, font->getTextureContainers().size());
    lumen::Texture* texture = font->getTextureContainers()[0]->texture;
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(lumen::Image::FORMAT_ALPHA, texture->getFormat());
    EXPECT_EQ(1024, texture->getWidth());
    EXPECT_EQ(1024, texture->getHeight());
    ASSERT_NE(nullptr, texture->getData());
    // Glyphs drawn together and one written alone afterwards.
    for (unsigned int code : {unsigned('H'), unsigned('g'), unsigned('@'), 0xE4u})
    {
        ASSERT_EQ(texture, font->getTexture(code)) << code;
        const planar::Rectangle& cell = font->getCharacters().at(code).rect;
        const long expected = freeTypeCoverage(code, 32);
        EXPECT_GT(expected, 0) << code;
        EXPECT_EQ(expected, cellCoverage(texture, cell)) << code;
        // The two-texel margin stays empty.
        EXPECT_EQ(0, cellCoverage(texture, planar::Rectangle(cell.x, cell.y + cell.h - 2, cell.w, 2))) << code;
        EXPECT_EQ(0, cellCoverage(texture, planar::Rectangle(cell.x + cell.w - 2, cell.y, 2, cell.h))) << code;
    }
    EXPECT_EQ(nullptr, font->getPage(' ')) << "a space has no pixels";
}

TEST_F(Drawing, TextIsBuiltOnceAndDrawnWithTheCallersAlpha)
{
    const planar::Rectangle rect(0, 0, 400, 100);
    renderer->drawText("sans", "Hello", Horizontal::Left, Vertical::Top, lumen::Color(255, 255, 255, 255), rect);
    std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(20, draws[0].stride); // white text goes without a colour
    EXPECT_EQ(30, vertexCount(draws[0]));
    EXPECT_EQ(10, draws[0].primitiveCount);

    renderer->drawText("sans", "Hello", Horizontal::Left, Vertical::Top, lumen::Color(255, 255, 255, 128), rect);
    draws = takeDraws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(0x80FFFFFFu, vertexColor(draws[0], 0));

    LogCapture log;
    renderer->clearCache();
    const auto lines = log.texts(LogCapture::Plain);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::string("Clearing 1 text cache entries..."), std::string(lines[0]));
}

TEST_F(Drawing, ShadowComesBeforeTheText)
{
    renderer->drawText("sans", "[s]H", Horizontal::Left, Vertical::Top, lumen::Color(255, 0, 0, 255),
                       planar::Rectangle(0, 0, 400, 100));
    const std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(0xFF000000u, vertexColor(draws[0], 0));
    EXPECT_EQ(0xFFFF0000u, vertexColor(draws[1], 0));
    EXPECT_FLOAT_EQ(vertexX(draws[1], 0) + 1.0f, vertexX(draws[0], 0));
}

TEST_F(Drawing, EffectAlphasFollowTheDrawAlpha)
{
    const planar::Rectangle rect(0, 0, 400, 100);
    renderer->drawText("sans", "[b]H", Horizontal::Left, Vertical::Top, lumen::Color(255, 255, 255, 128), rect);
    std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(48, vertexCount(draws[0]));
    // trunc(255 * 0.5019608 * 0.5019608) = 64
    EXPECT_EQ(0x40000000u, vertexColor(draws[0], 0));
    EXPECT_EQ(0x80FFFFFFu, vertexColor(draws[1], 0));

    renderer->drawText("sans", "[s]H", Horizontal::Left, Vertical::Top, lumen::Color(255, 255, 255, 128), rect);
    draws = takeDraws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(0x80000000u, vertexColor(draws[0], 0));

    // Nothing is drawn at alpha 0.
    renderer->drawText("sans", "[s]H", Horizontal::Left, Vertical::Top, lumen::Color(255, 255, 255, 0), rect);
    EXPECT_TRUE(takeDraws().empty());
}

TEST_F(Drawing, UnloadedTexturesRebuildTheText)
{
    const planar::Rectangle rect(0, 0, 400, 100);
    renderer->drawText("sans", "Hi", Horizontal::Left, Vertical::Top, lumen::Color(), rect);
    takeDraws();
    font->getTextureContainers()[0]->texture->unload();
    LogCapture log;
    renderer->drawText("sans", "Hi", Horizontal::Left, Vertical::Top, lumen::Color(), rect);
    const auto lines = log.texts(LogCapture::Plain);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::string("Clearing 1 text cache entries..."), std::string(lines[0]));
    const std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(12, vertexCount(draws[0]));
    EXPECT_TRUE(font->getTextureContainers()[0]->texture->isLoaded());
}

TEST_F(Drawing, CharacterRectanglesAreClipped)
{
    // The test font's cells sit at (0, 0); give 'a' a texture and a cell at (100, 200).
    lumen::Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(1024, 1024, lumen::Color(0, 0, 0, 0), lumen::Image::FORMAT_ALPHA));
    struct Access : TestFont
    {
        using TestFont::TestFont;
        void place(lumen::Texture* texture)
        {
            characters['a'].rect = planar::Rectangle(100, 200, 20, 40);
            scrib::TextureContainer* container = new scrib::TextureContainer();
            container->texture = texture;
            container->characters.add('a');
            textureContainers.add(container);
        }
    };
    Access font("access");
    font.addCharacter('a', 20.0f);
    font.place(texture);

    const planar::Rectangle glyph(100, 10, 20, 40);
    // Half outside on the right: the left halves of quad and cell remain.
    scrib::RenderRectangle right = font.getCharacterRect(planar::Rectangle(0, 0, 110, 100), 'a', glyph);
    EXPECT_FLOAT_EQ(100.0f, right.dest.x);
    EXPECT_FLOAT_EQ(10.0f, right.dest.w);
    EXPECT_FLOAT_EQ(100.0f / 1024.0f, right.src.x);
    EXPECT_FLOAT_EQ(10.0f / 1024.0f, right.src.w);
    EXPECT_FLOAT_EQ(40.0f / 1024.0f, right.src.h);
    // Half outside at the top: the lower halves remain.
    scrib::RenderRectangle top = font.getCharacterRect(planar::Rectangle(0, 30, 500, 500), 'a', glyph);
    EXPECT_FLOAT_EQ(30.0f, top.dest.y);
    EXPECT_FLOAT_EQ(20.0f, top.dest.h);
    EXPECT_FLOAT_EQ(220.0f / 1024.0f, top.src.y);
    EXPECT_FLOAT_EQ(20.0f / 1024.0f, top.src.h);
    // Touching edges do not overlap: the quad stays whole with an empty texture cell.
    scrib::RenderRectangle outside = font.getCharacterRect(planar::Rectangle(0, 0, 100, 100), 'a', glyph);
    EXPECT_FLOAT_EQ(20.0f, outside.dest.w);
    EXPECT_FLOAT_EQ(0.0f, outside.src.w);
    EXPECT_FLOAT_EQ(0.0f, outside.src.h);
}

// A cell of 10 x 20 texels with one blank texel always left out and one kept only for filtering.
TEST_F(PixelGrid, FilterMarginIsLeftOutOnlyWhereTexelsMeetPixelsOneToOne)
{
    struct Case
    {
        const char* text;
        float left;             // x of the text's rectangle
        planar::Vector2 shadow; // the renderer's shadow offset
        float border;           // the renderer's border offset
        float x, y, w, h;       // the text quad
    };
    const Case cases[] = {
        {"a", 0.0f, {2, 3}, 1.0f, 2, 4, 6, 16},        // whole pixels: both blank texels left out
        {"a", 0.5f, {2, 3}, 1.0f, 1.5f, 3, 8, 18},     // fractional position: the filter texel stays
        {"[x:2]a", 0.0f, {2, 3}, 1.0f, 2, -8, 16, 36}, // scaled: stays (doubled, centred on the line)
        {"[s]a", 0.0f, {2, 3}, 1.0f, 2, 4, 6, 16},     // a shadow on whole pixels too
        {"[s]a", 0.0f, {1.5f, 1}, 1.0f, 1, 3, 8, 18},  // a shadow between pixels
        {"[b]a", 0.0f, {2, 3}, 1.0f, 2, 4, 6, 16},     // a border on whole pixels
        {"[b]a", 0.0f, {2, 3}, 0.5f, 1, 3, 8, 18},     // a border between pixels
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.left) + " shadow " + std::to_string(c.shadow.x) +
                     " border " + std::to_string(c.border));
        renderer->setShadowOffset(c.shadow);
        renderer->setBorderOffset(c.border);
        const scrib::RenderText result = build(c.text, planar::Rectangle(c.left, 0, 200, 100));
        EXPECT_TRUE(result.onPixelGrid);
        ASSERT_EQ(1, result.textSequences.size());
        const harray<lumen::TexturedVertex>& v = result.textSequences[0].vertices;
        ASSERT_EQ(6, v.size());
        EXPECT_FLOAT_EQ(c.x, v[0].x);
        EXPECT_FLOAT_EQ(c.y, v[0].y);
        EXPECT_FLOAT_EQ(c.w, v[4].x - v[0].x);
        EXPECT_FLOAT_EQ(c.h, v[4].y - v[0].y);
        // The copies keep the text quad's size.
        for (const harray<scrib::RenderSequence>* copies : {&result.shadowSequences, &result.borderSequences})
        {
            for (const scrib::RenderSequence& copy : *copies)
            {
                EXPECT_FLOAT_EQ(c.w, copy.vertices[4].x - copy.vertices[0].x);
            }
        }
    }
}

TEST_F(PixelGrid, FilterMarginStaysWhereUnitsAreNotPixels)
{
    struct Case
    {
        const char* name;
        void (*change)(lumen::RenderSystem* rs);
    };
    const Case cases[] = {
        {"a projection of half the window",
         [](lumen::RenderSystem* rs) { rs->setOrthoProjection(planar::Rectangle(0, 0, 512, 384)); }},
        {"a modelview moving by half a unit",
         [](lumen::RenderSystem* rs)
         {
             planar::Matrix4x4 moved;
             moved.translate(0.5f, 0.0f, 0.0f);
             rs->setModelviewMatrix(moved);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rs->setOrthoProjection(planar::Rectangle(0, 0, 1024, 768));
        rs->setModelviewMatrix(planar::Matrix4x4());
        c.change(rs);
        const scrib::RenderText result = build("a", planar::Rectangle(0, 0, 200, 100));
        EXPECT_FALSE(result.onPixelGrid);
        ASSERT_EQ(1, result.textSequences.size());
        EXPECT_FLOAT_EQ(1.0f, result.textSequences[0].vertices[0].x);
        EXPECT_FLOAT_EQ(8.0f, result.textSequences[0].vertices[4].x - result.textSequences[0].vertices[0].x);
    }
}

// Cached text built on the pixel grid is built again, with the filter texels, when drawn where units are not
// pixels, and the other way round.
TEST_F(Drawing, CachedTextFollowsWhetherUnitsArePixels)
{
    const planar::Rectangle rect(0, 0, 400, 100);
    // Past the bearing, the quad leaves out one blank texel, and on the grid the filter texel too: on the grid, off
    // it, on it, on it (from the cache).
    const float expectedLeft[] = {2.0f, 1.0f, 2.0f, 2.0f};
    for (int pass = 0; pass < 4; ++pass)
    {
        SCOPED_TRACE(pass);
        const bool onGrid = pass != 1;
        rs->setOrthoProjection(onGrid ? planar::Rectangle(0, 0, 1024, 768) : planar::Rectangle(0, 0, 512, 384));
        ASSERT_EQ(onGrid, rs->mapsUnitsToPixels());
        renderer->drawText("sans", "H", Horizontal::Left, Vertical::Top, lumen::Color(255, 255, 255, 255), rect);
        const std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
        ASSERT_EQ(1u, draws.size());
        EXPECT_FLOAT_EQ(font->getCharacters().at('H').bearingX + expectedLeft[pass], vertexX(draws[0], 0));
    }
}

namespace
{

// The first count characters from first on that DejaVu Sans has.
std::vector<unsigned int> dejaVuCharacters(unsigned int first, int count)
{
    const ReferenceFace face;
    std::vector<unsigned int> codes;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face.get(), &index); index != 0 && static_cast<int>(codes.size()) < count;
         code = FT_Get_Next_Char(face.get(), code, &index))
    {
        if (code >= first)
        {
            codes.push_back(static_cast<unsigned int>(code));
        }
    }
    return codes;
}

// The pixels of every texture the render system holds: the fonts' glyph pages, in these tests.
int64_t texturePixelBytes(lumen::RenderSystem* system)
{
    int64_t bytes = 0;
    for (lumen::Texture* texture : system->getTextures())
    {
        bytes += texture->getByteSize();
    }
    return bytes;
}

// The glyphs the quads of the draws show, six vertices each.
int quadsOf(const std::vector<host::gfx::CallLog::Draw>& draws)
{
    int quads = 0;
    for (const host::gfx::CallLog::Draw& draw : draws)
    {
        quads += (draw.stride > 0 ? static_cast<int>(draw.vertices.size()) / draw.stride : 0) / 6;
    }
    return quads;
}

// The u texture coordinate of a vertex, in texels of a 1024-texel page.
float texelU(const host::gfx::CallLog::Draw& draw, int index)
{
    float u = 0.0f;
    std::memcpy(&u, draw.vertices.data() + index * draw.stride + draw.stride - 8, sizeof(float));
    return u * 1024.0f;
}

// Glyphs of the characters placed on the font's pages now.
int placedGlyphs(scrib::Font* font, const harray<unsigned int>& codes)
{
    int placed = 0;
    for (scrib::TextureContainer* page : font->getTextureContainers())
    {
        for (unsigned int code : page->characters)
        {
            placed += codes.contains(code) ? 1 : 0;
        }
    }
    return placed;
}

} // namespace

// One font at the largest height showing 800 characters, a text each frame, as a game in a large script does: the
// glyph pages of all fonts stay within their budget, the least recently drawn dropped, and every character is
// drawn. Text whose pages went is drawn again from pixels written anew, never from its cached quads.
TEST_F(Drawing, GlyphPagesOfAllFontsStayWithinTheirBudget)
{
    const planar::Rectangle rect(0, 0, 1024, 768);
    renderer->drawText("sans", "Hi", Horizontal::Left, Vertical::Top, lumen::Color(), rect);
    std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
    ASSERT_EQ(1u, draws.size());
    const float firstU = texelU(draws[0], 0);
    auto* big = new scribttf::FontTtf(dejaVuSans, "big", 512.0f, 1.0f, 0.0f);
    renderer->registerFont(big, false);
    int64_t most = 0;
    int drawn = 0;
    int withPixels = 0;
    for (unsigned int code : dejaVuCharacters(0x100, 800))
    {
        renderer->drawText("big", stratum::String::fromCodePoint(code), Horizontal::Left, Vertical::Top,
                           lumen::Color(), rect);
        drawn += quadsOf(takeDraws());
        rs->presentFrame();
        withPixels += big->getCharacters().at(code).rect.w > 4.0f && big->getCharacters().at(code).rect.h > 4.0f;
        most = std::max(most, texturePixelBytes(rs));
    }
    EXPECT_LE(most, scrib::kMaxGlyphPageBytes);
    EXPECT_EQ(scrib::GlyphPages::instance().bytes(), texturePixelBytes(rs));
    EXPECT_GT(withPixels, 750);
    EXPECT_EQ(drawn, withPixels);
    EXPECT_EQ(0, font->getTextureContainers().size()) << "the small font's page was the least recently drawn";

    // Another glyph takes the new page's origin, so the cell of H moves and cached quads would show the wrong one.
    ASSERT_NE(nullptr, font->getPage('W'));
    renderer->drawText("sans", "Hi", Horizontal::Left, Vertical::Top, lumen::Color(), rect);
    draws = takeDraws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(12, vertexCount(draws[0]));
    for (unsigned int code : {unsigned('H'), unsigned('i')})
    {
        scrib::TextureContainer* page = font->getPage(code);
        ASSERT_NE(nullptr, page) << code;
        EXPECT_EQ(freeTypeCoverage(code, 32), cellCoverage(page->texture, font->getCharacters().at(code).rect))
            << code;
    }
    const float cellX = font->getCharacters().at('H').rect.x;
    EXPECT_NEAR(cellX + 1.5f, texelU(draws[0], 0), 0.5f) << "the quad samples the new cell";
    EXPECT_NE(firstU, texelU(draws[0], 0));
    EXPECT_LE(texturePixelBytes(rs), scrib::kMaxGlyphPageBytes);
}

// A text whose characters alone need more pages than the budget is left out whole, told once. The glyphs it
// placed stay while it is drawn every frame, so later frames render none of them again, and a text shown in the
// frame before keeps its page and is drawn beside it.
TEST_F(Drawing, ATextNeedingMoreThanTheBudgetIsLeftOutAndRendersNothingAgain)
{
    auto* big = new scribttf::FontTtf(dejaVuSans, "big", 512.0f, 1.0f, 0.0f);
    renderer->registerFont(big, false);
    const planar::Rectangle everywhere(0, 0, 1e6f, 1e6f);
    renderer->drawText("big", "Hi", Horizontal::Left, Vertical::Top, lumen::Color(), everywhere);
    ASSERT_EQ(2, quadsOf(takeDraws()));
    rs->presentFrame();
    const std::vector<unsigned int> codes = dejaVuCharacters(0x100, 1200);
    const stratum::String text = stratum::String::fromCodePoints(harray<unsigned int>(codes.begin(), codes.end()));
    const scrib::GlyphPages& pages = scrib::GlyphPages::instance();
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
    {
        const uint64_t rasterised = pages.rasterisedGlyphs();
        renderer->drawText("big", text, Horizontal::Left, Vertical::Top, lumen::Color(), everywhere);
        EXPECT_EQ(0, quadsOf(takeDraws())) << frame;
        renderer->drawText("big", "Hi", Horizontal::Left, Vertical::Top, lumen::Color(), everywhere);
        EXPECT_EQ(2, quadsOf(takeDraws())) << frame;
        const int placed = placedGlyphs(big, harray<unsigned int>(codes.begin(), codes.end()));
        if (frame == 0)
        {
            EXPECT_GT(placed, 100);
            EXPECT_EQ(static_cast<uint64_t>(placed), pages.rasterisedGlyphs() - rasterised);
        }
        else
        {
            EXPECT_EQ(rasterised, pages.rasterisedGlyphs()) << frame;
        }
        EXPECT_LE(texturePixelBytes(rs), scrib::kMaxGlyphPageBytes) << frame;
        rs->presentFrame();
    }
    for (scrib::TextureContainer* page : big->getTextureContainers())
    {
        ASSERT_FALSE(page->characters.empty());
        for (unsigned int code : {page->characters[0], page->characters[-1]})
        {
            EXPECT_EQ(freeTypeCoverage(code, 512), cellCoverage(page->texture, big->getCharacters().at(code).rect))
                << code;
        }
    }
    const std::vector<stratum::String> warnings = log.texts(LogCapture::Warning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, std::string(warnings[0]).find("Font 'big': text with character 0x")) << warnings[0];
    EXPECT_NE(std::string::npos, std::string(warnings[0]).find("is not drawn: the glyph pages of all fonts hold at "
                                                               "most 64 MiB, all used by the text of this frame "
                                                               "and the last"));
}

// Several large fonts in one frame need more than the budget: the texts that fit are drawn whole every frame and
// the others left out, each font told once; memory stays within the budget, and after the first frame no glyph
// is rendered again.
TEST_F(Drawing, ManyLargeFontsInOneFrameKeepTheirPagesAndRenderOnce)
{
    // Eleven letters, ten glyphs: a page of one MiB a font at this height, so the budget holds 64 of them.
    const int fontCount = 80;
    const int letters = 11;
    const int glyphs = 10;
    std::vector<scribttf::FontTtf*> fonts;
    for (int i = 0; i < fontCount; ++i)
    {
        fonts.push_back(new scribttf::FontTtf(dejaVuSans, stratum::format("big%d", i), 512.0f, 1.0f, 0.0f));
        renderer->registerFont(fonts.back(), false);
    }
    const scrib::GlyphPages& pages = scrib::GlyphPages::instance();
    LogCapture log;
    std::vector<int> firstFrameQuads;
    for (int frame = 0; frame < 3; ++frame)
    {
        const uint64_t rasterised = pages.rasterisedGlyphs();
        std::vector<int> quads;
        for (int i = 0; i < fontCount; ++i)
        {
            renderer->drawText(stratum::format("big%d", i), "Wharfingers", Horizontal::Left, Vertical::Top,
                               lumen::Color(), planar::Rectangle(0, 0, 1e5f, 1e5f));
            quads.push_back(quadsOf(takeDraws()));
            EXPECT_TRUE(quads.back() == letters || quads.back() == 0) << "drawn whole or left out: " << quads.back();
            EXPECT_LE(pages.bytes(), scrib::kMaxGlyphPageBytes);
        }
        EXPECT_EQ(pages.bytes(), texturePixelBytes(rs));
        const uint64_t rendered = pages.rasterisedGlyphs() - rasterised;
        if (frame == 0)
        {
            firstFrameQuads = quads;
            const int drawn = static_cast<int>(std::count(quads.begin(), quads.end(), letters));
            EXPECT_GT(drawn, 4);
            EXPECT_LT(drawn, fontCount);
            EXPECT_LE(rendered, static_cast<uint64_t>(glyphs * (drawn + 1))) << "the drawn texts and part of the next";
        }
        else
        {
            EXPECT_EQ(0u, rendered) << frame;
            EXPECT_EQ(firstFrameQuads, quads) << frame;
        }
        rs->presentFrame();
    }
    for (int i = 0; i < fontCount; ++i)
    {
        if (firstFrameQuads[i] == letters)
        {
            scrib::TextureContainer* page = fonts[i]->getPage('H');
            ASSERT_NE(nullptr, page) << i;
            EXPECT_EQ(freeTypeCoverage('H', 512), cellCoverage(page->texture, fonts[i]->getCharacters().at('H').rect))
                << i;
        }
    }
    const int leftOut = static_cast<int>(std::count(firstFrameQuads.begin(), firstFrameQuads.end(), 0));
    EXPECT_EQ(static_cast<size_t>(leftOut), log.texts(LogCapture::Warning).size());
}

// Measuring takes the metrics alone: no glyph is rendered or placed in a page, and the results are those of the
// text once drawn.
TEST_F(Drawing, MeasuringPlacesNoGlyphs)
{
    auto* big = new scribttf::FontTtf(dejaVuSans, "big", 512.0f, 1.0f, 0.0f);
    renderer->registerFont(big, false);
    const std::vector<unsigned int> codes = dejaVuCharacters(0x100, 1200);
    const stratum::String text = stratum::String::fromCodePoints(harray<unsigned int>(codes.begin(), codes.end()));
    const scrib::GlyphPages& pages = scrib::GlyphPages::instance();
    const uint64_t rasterised = pages.rasterisedGlyphs();
    const int64_t bytes = pages.bytes();
    const float width = renderer->getTextWidth("big", text);
    const float height = renderer->getTextHeight("big", text, 4000.0f);
    EXPECT_EQ(rasterised, pages.rasterisedGlyphs());
    EXPECT_EQ(bytes, pages.bytes());
    EXPECT_EQ(0, big->getTextureContainers().size());
    EXPECT_GT(width, 50000.0f) << "the fitting line's 100,000 units at most";
    EXPECT_GT(height, 512.0f * 10);

    renderer->drawText("big", "Hi", Horizontal::Left, Vertical::Top, lumen::Color(), planar::Rectangle(0, 0, 2000, 2000));
    ASSERT_EQ(2, quadsOf(takeDraws()));
    renderer->clearCache();
    EXPECT_FLOAT_EQ(width, renderer->getTextWidth("big", text));
    EXPECT_FLOAT_EQ(height, renderer->getTextHeight("big", text, 4000.0f));
}

// A character the font lacks is drawn as nothing. With the log's debug lines on, each one is told once per font,
// however often its text is laid out again; a CJK font given for the language draws the same text whole.
TEST_F(Drawing, ACharacterTheFontLacksDrawsNothingAndIsToldOnceAtTheDebugLevel)
{
    struct DebugLines
    {
        DebugLines() { stratum::Log::setDebugMode(true); }
        ~DebugLines() { stratum::Log::setDebugMode(false); }
    } debugLines;
    LogCapture log;
    const stratum::String text = "\xE6\xB9\x96\xE3\x81\xB8 \xE6\xB9\x96"; // lake, "e", lake
    const planar::Rectangle rect(0, 0, 400, 100);
    for (int draw = 0; draw < 3; ++draw)
    {
        renderer->drawText("sans", text, Horizontal::Left, Vertical::Top, lumen::Color(), rect);
        EXPECT_EQ(0, quadsOf(takeDraws())) << draw;
        renderer->clearCache();
    }
    const std::string lacking = std::string("does not exist in: ") + dejaVuSans;
    EXPECT_EQ(1, log.count(("DEBUG: Character '0x6E56' " + lacking).c_str())) << log.all();
    EXPECT_EQ(1, log.count(("DEBUG: Character '0x3078' " + lacking).c_str())) << log.all();
    EXPECT_EQ(2, log.count("does not exist in:")) << log.all();

    const std::string cjk = std::string(testpaths::data) + "/cjk-font/DroidSansFallback-subset.ttf";
    renderer->registerFont(new scribttf::FontTtf(cjk, "cjk", 32.0f, 1.0f, 0.0f), false);
    renderer->drawText("cjk", text, Horizontal::Left, Vertical::Top, lumen::Color(), rect);
    EXPECT_EQ(3, quadsOf(takeDraws()));
    EXPECT_EQ(2, log.count("does not exist in:")) << log.all();
}
