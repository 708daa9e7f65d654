// TrueType fonts from files, memory and the system list, with DejaVu; glyph placement without a device.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>

#include "tests/base/LogCapture.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hstream.h"
#include "host/sys/Environment.h"
#include "tests/TestPaths.h"
#include "tests/text/ReferenceFace.h"
#include "tests/text/SystemFonts.h"
#include "text/GlyphPages.h"
#include "text/Renderer.h"
#include "text/ttf/FontTtf.h"
#include "text/ttf/scribttf.h"

using tarn::test::LogCapture;

namespace
{

// The system font table is read once per process: point fontconfig at the fixture before anything asks.
const bool fontConfigSet = host::sys::setEnvironmentVariable("FONTCONFIG_FILE", testpaths::fixtures() + "/fonts.conf");

class FontTtf : public ::testing::Test
{
protected:
    void SetUp() override { scribttf::init(); }
    void TearDown() override { scribttf::destroy(); }
};

// Pixel advance of a character as FreeType gives it at a pixel height.
int freeTypeAdvance(unsigned int code, int pixels)
{
    return static_cast<int>((ReferenceFace().render(code, pixels)->metrics.horiAdvance + 63) >> 6);
}

// The bitmap FreeType renders for a character at a pixel height: its width and rows.
std::pair<int, int> freeTypeBitmapSize(unsigned int code, int pixels)
{
    const ReferenceFace face;
    const FT_Bitmap& bitmap = face.render(code, pixels)->bitmap;
    return {static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows)};
}

} // namespace

// A font knows the metrics of printable ASCII from the start and places a glyph in a page only when it is drawn.
TEST_F(FontTtf, LoadsAFileWithAsciiMetricsAndPlacesGlyphsWhenDrawn)
{
    ASSERT_TRUE(fontConfigSet);
    scribttf::FontTtf font(dejaVuSans, "sans", 16.0f, 1.0f, 0.0f);
    ASSERT_TRUE(font.isLoaded());
    EXPECT_FLOAT_EQ(16.0f, font.getLineHeight());
    EXPECT_GT(font.getDescender(), 0.0f);
    EXPECT_FLOAT_EQ(font.getDescender(), font.getLineOffset());
    const auto& characters = font.getCharacters();
    for (unsigned int code = 32; code < 127; ++code)
    {
        EXPECT_TRUE(characters.count(code) == 1) << code;
    }
    EXPECT_FLOAT_EQ(static_cast<float>(freeTypeAdvance('W', 16)), characters.at('W').advance);
    EXPECT_EQ(0u, font.getTextureContainers().size());

    ASSERT_NE(nullptr, font.getPage('A'));
    ASSERT_NE(nullptr, font.getPage('B'));
    EXPECT_EQ(nullptr, font.getPage(' ')) << "a space has no pixels";
    // Cells never overlap and keep their margins.
    const auto& a = characters.at('A').rect;
    const auto& b = characters.at('B').rect;
    EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y);
    EXPECT_EQ(1u, font.getTextureContainers().size());
}

// Cells are sized from the metrics before anything is rendered: they must hold the bitmap rendering makes.
TEST_F(FontTtf, CellsSizedFromMetricsHoldTheRenderedBitmap)
{
    for (int pixels : {9, 16, 33, 200})
    {
        scribttf::FontTtf font(dejaVuSans, "sans", static_cast<float>(pixels), 1.0f, 0.0f);
        for (unsigned int code : {unsigned('W'), unsigned('g'), unsigned('@'), unsigned('j'), 0xE4u, 0x416u})
        {
            ASSERT_TRUE(font.hasChar(code)) << code;
            const planar::Rectangle& cell = font.getCharacters().at(code).rect;
            const std::pair<int, int> rendered = freeTypeBitmapSize(code, pixels);
            EXPECT_EQ(rendered.first + 4, static_cast<int>(cell.w)) << pixels << " " << code;
            EXPECT_EQ(rendered.second + 4, static_cast<int>(cell.h)) << pixels << " " << code;
        }
    }
}

TEST_F(FontTtf, LineOffsetGivenIsKept)
{
    scribttf::FontTtf font(dejaVuSans, "sans", 16.0f, 2.0f, 20.0f, 7.0f);
    EXPECT_FLOAT_EQ(7.0f, font.getLineOffset());
    EXPECT_FLOAT_EQ(20.0f, font.getLineHeight());
    EXPECT_FLOAT_EQ(2.0f, font.getScale());
    EXPECT_FLOAT_EQ(2.0f, font.getBaseScale());
}

TEST_F(FontTtf, RendersEachCharacterOnceAndMapsNoBreakSpace)
{
    scribttf::FontTtf font(dejaVuSans, "sans", 16.0f, 1.0f, 0.0f);
    scrib::GlyphPages& pages = scrib::GlyphPages::instance();
    const uint64_t rasterised = pages.rasterisedGlyphs();
    EXPECT_TRUE(font.hasChar(0xE4));
    EXPECT_EQ(0u, font.getTextureContainers().size()) << "knowing a character renders nothing";
    EXPECT_EQ(rasterised, pages.rasterisedGlyphs());
    ASSERT_NE(nullptr, font.getPage(0xE4));
    ASSERT_NE(nullptr, font.getPage(0xE4));
    EXPECT_EQ(rasterised + 1, pages.rasterisedGlyphs());
    int placed = 0;
    for (unsigned int code : font.getTextureContainers()[0]->characters)
    {
        placed += code == 0xE4 ? 1 : 0;
    }
    EXPECT_EQ(1, placed);
    ASSERT_TRUE(font.hasChar(0xA0));
    EXPECT_FLOAT_EQ(font.getCharacters().at(' ').advance, font.getCharacters().at(0xA0).advance);
    // DejaVu Sans has no CJK ideographs.
    EXPECT_FALSE(font.hasChar(0x4E2D));
    EXPECT_EQ(nullptr, font.getPage(0x4E2D));
}

TEST_F(FontTtf, HalfPixelSizesRoundUp)
{
    scribttf::FontTtf half(dejaVuSans, "half", 44.5f, 1.0f, 0.0f);
    scribttf::FontTtf whole(dejaVuSans, "whole", 45.0f, 1.0f, 0.0f);
    scribttf::FontTtf below(dejaVuSans, "below", 44.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(whole.getCharacters().at('W').advance, half.getCharacters().at('W').advance);
    EXPECT_EQ(freeTypeAdvance('W', 45), static_cast<int>(half.getCharacters().at('W').advance));
    EXPECT_NE(below.getCharacters().at('m').rect.w + below.getCharacters().at('W').advance,
              half.getCharacters().at('m').rect.w + half.getCharacters().at('W').advance);
}

TEST_F(FontTtf, FullTextureStartsANewOneAtTheOrigin)
{
    scribttf::FontTtf font(dejaVuSans, "huge", 200.0f, 1.0f, 0.0f);
    for (unsigned int code = 33; code < 127; ++code)
    {
        font.getPage(code);
    }
    ASSERT_GE(font.getTextureContainers().size(), 2);
    const scrib::TextureContainer* second = font.getTextureContainers()[1];
    ASSERT_FALSE(second->characters.empty());
    const auto& first = font.getCharacters().at(second->characters[0]).rect;
    EXPECT_FLOAT_EQ(0.0f, first.x);
    EXPECT_FLOAT_EQ(0.0f, first.y);
    // Every cell of the first texture lies inside it.
    for (unsigned int code : font.getTextureContainers()[0]->characters)
    {
        const auto& rect = font.getCharacters().at(code).rect;
        EXPECT_LE(rect.x + rect.w, 1024.0f) << code;
        EXPECT_LE(rect.y + rect.h, 1024.0f) << code;
    }
}

TEST_F(FontTtf, LoadsFromMemory)
{
    stratum::File file;
    file.open(dejaVuSans);
    stratum::Stream data;
    data.writeValue(static_cast<uint32_t>(0xDEADBEEF)); // skipped: only the bytes after the position count
    const int64_t start = data.position();
    data.writeFrom(file);
    data.seek(start, stratum::StreamBase::START);
    scribttf::FontTtf font(data, "memory", 16.0f, 1.0f, 0.0f, 3.0f);
    ASSERT_TRUE(font.isLoaded());
    EXPECT_EQ(std::string(""), std::string(font.getFontFile()));
    EXPECT_FLOAT_EQ(static_cast<float>(freeTypeAdvance('W', 16)), font.getCharacters().at('W').advance);
}

TEST_F(FontTtf, FailuresLeaveAnEmptyFont)
{
    LogCapture log;
    {
        scribttf::FontTtf missing("/nonexistent/font.ttf", "missing", 16.0f, 1.0f, 0.0f);
        EXPECT_FALSE(missing.isLoaded());
        EXPECT_FALSE(missing.hasChar('a'));
        EXPECT_EQ(nullptr, missing.getTexture('a'));
        scribttf::FontTtf garbage(testpaths::fixtures() + "/not-a-font.ttf", "garbage", 16.0f, 1.0f, 0.0f);
        EXPECT_FALSE(garbage.isLoaded());
        EXPECT_FALSE(garbage.isReadAsFont());
        // A font cut short after its header is recognised but cannot be read.
        stratum::File whole;
        whole.open(dejaVuSans);
        stratum::Stream head;
        head.writeFrom(whole, 64);
        head.rewind();
        scribttf::FontTtf cut(head, "cut", 16.0f, 1.0f, 0.0f, 0.0f);
        EXPECT_FALSE(cut.isLoaded());
        EXPECT_FALSE(cut.isReadAsFont());
        EXPECT_FALSE(cut.hasChar('a'));
    }
    const auto errors = log.texts(LogCapture::Error);
    ASSERT_EQ(3u, errors.size());
    EXPECT_EQ(std::string("Could not find: /nonexistent/font.ttf"), std::string(errors[0]));
    EXPECT_EQ("Format not supported in: " + testpaths::fixtures() + "/not-a-font.ttf", std::string(errors[1]));
    EXPECT_TRUE(errors[2].startsWith("Could not read face 0 in: ; Error code: ")) << errors[2];
    EXPECT_EQ(std::string("scribttf"), std::string(log.entries()[0].tag));
}

// A size the font cannot take leaves it empty, and its one error line tells the file, the height and why: FreeType's
// error for a size it refuses (a bitmap font holds only its own sizes), or a range check before FreeType for a
// height from a script that is not a number or lies beyond FreeType's 26.6 range.
TEST_F(FontTtf, SizesTheFontCannotTakeLeaveAnEmptyFontAndSayWhy)
{
    const std::string fixed = testpaths::fixtures() + "/fixed-8px.bdf";
    const struct
    {
        std::string file;
        float size;
        std::string cause;
    } cases[] = {
        {fixed, 16.0f, "; Height: 16 pixels; Error code: 23 (invalid pixel size)"},
        {fixed, 0.0f, "; Height: 0 pixels; Error code: 23 (invalid pixel size)"},
        {dejaVuSans, 100000.0f, "; Height: 100000 pixels; Error code: 23 (invalid pixel size)"},
        {dejaVuSans, std::numeric_limits<float>::quiet_NaN(), "; Height: nan is out of range"},
        {dejaVuSans, std::numeric_limits<float>::infinity(), "; Height: inf is out of range"},
        {dejaVuSans, 1.0e30f, "; Height: 1e+30 is out of range"},
        {dejaVuSans, -1.0e30f, "; Height: -1e+30 is out of range"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file + " at " + std::to_string(c.size));
        LogCapture log;
        {
            scribttf::FontTtf font(c.file.c_str(), "odd", c.size, 1.0f, 0.0f);
            EXPECT_FALSE(font.isLoaded());
            EXPECT_TRUE(font.isReadAsFont()) << "the file is a font, the size is what fails";
            EXPECT_FALSE(font.hasChar('A'));
        }
        const auto errors = log.texts(LogCapture::Error);
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ("Could not set font size in: " + c.file + c.cause, std::string(errors[0]));
    }
    // The size the bitmap font holds is taken.
    scribttf::FontTtf eight(fixed.c_str(), "eight", 8.0f, 1.0f, 0.0f);
    EXPECT_TRUE(eight.isLoaded());
    EXPECT_TRUE(eight.hasChar('A'));
}

TEST_F(FontTtf, SystemFontsByName)
{
    const harray<stratum::String> names = scribttf::getSystemFonts();
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), stratum::String("DejaVu Sans Mono")));
    const stratum::String path = scribttf::findSystemFontFile("DejaVu Sans Mono");
    EXPECT_EQ(std::string("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"), std::string(path));
    EXPECT_EQ(std::string(""), std::string(scribttf::findSystemFontFile("No Such Font")));

    scribttf::FontTtf mono("", "DejaVu Sans Mono", 16.0f, 1.0f, 0.0f);
    ASSERT_TRUE(mono.isLoaded());
    EXPECT_EQ(std::string(path), std::string(mono.getFontFile()));
    // Monospaced: every printable character advances alike.
    EXPECT_FLOAT_EQ(mono.getCharacters().at('i').advance, mono.getCharacters().at('W').advance);

    // A name that is no installed font leaves the font empty without a message.
    LogCapture log;
    scribttf::FontTtf none("", "No Such Font", 16.0f, 1.0f, 0.0f);
    EXPECT_FALSE(none.isLoaded());
    EXPECT_TRUE(log.texts(LogCapture::Error).empty());
}

TEST_F(FontTtf, LaysOutWithRealMetrics)
{
    scrib::Renderer renderer;
    renderer.registerFont(new scribttf::FontTtf(dejaVuSans, "sans", 16.0f, 1.0f, 0.0f), true);
    int expected = 0;
    for (char c : std::string("Hello"))
    {
        expected += freeTypeAdvance(static_cast<unsigned char>(c), 16);
    }
    // The last character counts with its visible width, which for 'o' is at most its advance plus a margin.
    const float width = renderer.getTextWidth("sans", "Hello");
    EXPECT_GE(width, expected - freeTypeAdvance('o', 16));
    EXPECT_LE(width, expected + 4.0f);
    EXPECT_FLOAT_EQ(2.0f * width, renderer.getTextWidth("sans:2", "Hello"));
}

TEST(FontTtfModule, LibraryMustBeInitialised)
{
    EXPECT_THROW(scribttf::getLibrary(), stratum::_Exception);
    LogCapture log;
    scribttf::destroy();
    const auto errors = log.texts(LogCapture::Error);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(std::string("Could not finalize FreeType library!"), std::string(errors[0]));
}

// The engine stop releases the module before it deletes the fonts: a font whose face went with the module leaves
// quietly. A font that never got a face (its file is missing) still tells so when it is deleted.
TEST(FontTtfModule, FontsDeletedAfterTheModuleLeaveWithoutAWarning)
{
    struct Case
    {
        const char* file;
        bool moduleFirst;
        bool warned;
    };
    for (const Case& c :
         {Case{dejaVuSans, true, false}, Case{dejaVuSans, false, false}, Case{"/nonexistent/missing.ttf", false, true}})
    {
        SCOPED_TRACE(std::string(c.file) + (c.moduleFirst ? ", module first" : ", font first"));
        scribttf::init();
        auto font = std::make_unique<scribttf::FontTtf>(c.file, "sans", 16.0f, 1.0f, 0.0f);
        LogCapture log;
        if (c.moduleFirst)
        {
            scribttf::destroy();
        }
        font.reset();
        if (!c.moduleFirst)
        {
            scribttf::destroy();
        }
        const auto warnings = log.texts(LogCapture::Warning);
        EXPECT_EQ(c.warned ? 1u : 0u, warnings.size());
        if (c.warned && !warnings.empty())
        {
            EXPECT_EQ(std::string("No Face registered for Font: sans"), std::string(warnings[0]));
        }
    }
}
