// Quads of the text, its shadow and its border, sequence switching by colour and merging.
#include <gtest/gtest.h>

#include "tests/base/LogCapture.h"
#include "TestFont.h"
#include "text/Renderer.h"

using tarn::test::LogCapture;

using scrib::Horizontal;
using scrib::Vertical;

namespace
{

// Runs short formatted texts through the renderer's stages and checks the vertices and colours
// that come out. The fixture registers a font whose printable ASCII characters are all 10 wide and
// 20 high, so positions can be worked out by hand. build() takes a text through tag parsing, line
// layout and sequence creation, each stage using the result of the one before. The last test skips
// these stages and gives hand-made sequences straight to the merging step.
class RenderSequences : public ::testing::Test
{
protected:
    scrib::Renderer renderer;
    TestFont* font = nullptr;

    void SetUp() override
    {
        font = new TestFont("f");
        font->addAscii();
        // The renderer owns the font from here on and deletes it with itself, so the fixture has
        // no teardown.
        renderer.registerFont(font, true);
    }

    scrib::RenderText build(const stratum::String& text, const lumen::Color& color = lumen::Color(),
                            const planar::Rectangle& rect = planar::Rectangle(0, 0, 200, 100))
    {
        stratum::String plain = text;
        const harray<scrib::FormatTag> tags = renderer.prepareFormatting(plain, "f", color);
        const harray<scrib::RenderLine> lines =
            renderer.createRenderLines(plain, tags, Horizontal::Left, Vertical::Top, rect, planar::Vector2());
        return renderer.createRenderSequences(text, lines, tags, rect);
    }

    static std::string colorOf(const scrib::RenderSequence& sequence) { return sequence.color.hex(); }
};

} // namespace

TEST_F(RenderSequences, OneQuadPerCharacter)
{
    const scrib::RenderText result = build("ab");
    ASSERT_EQ(1, result.textSequences.size());
    EXPECT_TRUE(result.shadowSequences.empty());
    EXPECT_TRUE(result.borderSequences.empty());
    const harray<lumen::TexturedVertex>& v = result.textSequences[0].vertices;
    // Each character is two triangles of three vertices, so 'a' fills 0 to 5 and 'b' fills 6 to
    // 11.
    ASSERT_EQ(12, v.size());
    // 'b' starts at the pen, 2 px down: half of line height minus text height.
    const float expected[6][2] = {{10, 2}, {20, 2}, {10, 22}, {20, 2}, {20, 22}, {10, 22}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i][0], v[6 + i].x) << i;
        EXPECT_FLOAT_EQ(expected[i][1], v[6 + i].y) << i;
        EXPECT_FLOAT_EQ(0.0f, v[6 + i].z);
    }
}

TEST_F(RenderSequences, ShadowCopiesAreOffsetByTheScaledShadowOffset)
{
    renderer.setShadowOffset(planar::Vector2(2, 3));
    // The [x:2] scale applies to the shadow's distance too: an offset of (2, 3) becomes (4, 6).
    const scrib::RenderText result = build("[x:2][s:red]a[/s]b");
    ASSERT_EQ(1, result.shadowSequences.size());
    EXPECT_EQ("FF0000FF", colorOf(result.shadowSequences[0]));
    const harray<lumen::TexturedVertex>& text = result.textSequences[0].vertices;
    const harray<lumen::TexturedVertex>& shadow = result.shadowSequences[0].vertices;
    ASSERT_EQ(12, text.size());
    // Only 'a' stands inside [s], so the shadow has one quad against the text's two.
    ASSERT_EQ(6, shadow.size());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(text[i].x + 4.0f, shadow[i].x);
        EXPECT_FLOAT_EQ(text[i].y + 6.0f, shadow[i].y);
        // The shadow samples the same part of the glyph texture as the text; only its position and
        // colour differ.
        EXPECT_FLOAT_EQ(text[i].u, shadow[i].u);
    }
}

TEST_F(RenderSequences, BorderHasEightCopiesInOrder)
{
    renderer.setBorderOffset(1.5f);
    const scrib::RenderText result = build("[b]a");
    ASSERT_EQ(1, result.borderSequences.size());
    // A [b] without a colour gives a black border, and it needs no closing tag.
    EXPECT_EQ("000000FF", colorOf(result.borderSequences[0]));
    const harray<lumen::TexturedVertex>& text = result.textSequences[0].vertices;
    const harray<lumen::TexturedVertex>& border = result.borderSequences[0].vertices;
    // Eight copies of one quad, six vertices each.
    ASSERT_EQ(48, border.size());
    // The diagonal copies come first, then the straight ones. With an offset of 1.5 the first copy
    // lies at (-1.5, -1.5) from the text.
    const float directions[8][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    for (int copy = 0; copy < 8; ++copy)
    {
        EXPECT_FLOAT_EQ(text[0].x + 1.5f * directions[copy][0], border[copy * 6].x) << copy;
        EXPECT_FLOAT_EQ(text[0].y + 1.5f * directions[copy][1], border[copy * 6].y) << copy;
    }
}

TEST_F(RenderSequences, EffectsNestAndRestore)
{
    // Shadow, then a border inside it, then back to the shadow, then nothing.
    const scrib::RenderText result = build("[s]a[b:blue]b[/b]c[/s]d");
    // All four characters keep their own text quad, whatever effect surrounds them.
    EXPECT_EQ(24, result.textSequences[0].vertices.size());
    ASSERT_EQ(1, result.borderSequences.size());
    EXPECT_EQ(48, result.borderSequences[0].vertices.size());
    EXPECT_EQ("0000FFFF", colorOf(result.borderSequences[0]));
    ASSERT_EQ(1, result.shadowSequences.size());
    // Only 'a' and 'c' cast a shadow: the border replaces the shadow for 'b' instead of adding to
    // it.
    EXPECT_EQ(12, result.shadowSequences[0].vertices.size());
    EXPECT_FLOAT_EQ(1.0f, result.shadowSequences[0].vertices[0].x);
    // 'c' is the third character, so its pen is at 20, and the default shadow offset adds 1.
    EXPECT_FLOAT_EQ(21.0f, result.shadowSequences[0].vertices[6].x);
    // [n] switches effects off until it closes.
    const scrib::RenderText plain = build("[b]a[n]b[/n]c");
    // 'a' and 'c' have 48 border vertices each, 'b' has none.
    EXPECT_EQ(96, plain.borderSequences[0].vertices.size());
}

TEST_F(RenderSequences, ColoursSwitchAndMergeIgnoringAlpha)
{
    LogCapture log;
    // 'a' opens the red sequence and 'b' the green one in the base colour. 'c' is red with another
    // alpha and still joins 'a'. The unknown name leaves 'd' in the base colour, so it joins 'b'.
    const scrib::RenderText result = build("[c:FF000080]a[/c]b[c:red]c[/c][c:nosuch]d", lumen::Color(0, 255, 0, 200));
    ASSERT_EQ(2, result.textSequences.size());
    // The first appearance keeps its colour, alpha included.
    EXPECT_EQ("FF000080", colorOf(result.textSequences[0]));
    EXPECT_EQ(12, result.textSequences[0].vertices.size());
    // The base alpha of 200 is C8 in hexadecimal.
    EXPECT_EQ("00FF00C8", colorOf(result.textSequences[1]));
    EXPECT_EQ(12, result.textSequences[1].vertices.size());
    const auto warnings = log.texts(LogCapture::Warning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(std::string("Color 'nosuch' does not exist!"), std::string(warnings[0]));
}

TEST_F(RenderSequences, ColourTextForms)
{
    LogCapture log;
    // Six digits get full alpha, eight carry their own, and names are looked up. A 0x prefix or
    // three digits are not accepted, and the text then stays in the default white.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"[c:FF0000]a", "FF0000FF"},   {"[c:FF000080]a", "FF000080"}, {"[c:light_grey]a", "BFBFBFFF"},
        {"[c:0xFF0000]a", "FFFFFFFF"}, {"[c:F00]a", "FFFFFFFF"},
    };
    for (const auto& [text, hex] : cases)
    {
        const scrib::RenderText result = build(text);
        ASSERT_EQ(1, result.textSequences.size()) << text;
        EXPECT_EQ(hex, colorOf(result.textSequences[0])) << text;
    }
    // One warning for each of the two refused forms; the other three log nothing.
    EXPECT_EQ(2u, log.texts(LogCapture::Warning).size());
}

TEST_F(RenderSequences, CharactersWithoutGlyphsTakeNoQuad)
{
    // The literal is split because 'b' is a hexadecimal digit and would otherwise be read as part
    // of the last escape.
    const scrib::RenderText result = build("a\xE2\x98\x83"
                                           "b");
    ASSERT_EQ(1, result.textSequences.size());
    EXPECT_EQ(12, result.textSequences[0].vertices.size());
    // The pen did not move for the missing character while drawing.
    EXPECT_FLOAT_EQ(10.0f, result.textSequences[0].vertices[6].x);
}

TEST_F(RenderSequences, OptimizeMergesByTextureAndRgb)
{
    harray<scrib::RenderSequence> list(4);
    list[0].color = lumen::Color(1, 2, 3, 255);
    list[1].color = lumen::Color(9, 9, 9, 255);
    // Same RGB as the first entry and only the alpha differs, so these two must merge although
    // another entry stands between them.
    list[2].color = lumen::Color(1, 2, 3, 10);
    list[3].color = lumen::Color(9, 9, 9, 255);
    lumen::Texture* other = reinterpret_cast<lumen::Texture*>(&list); // compared, never used
    // Same colour as the second entry but another texture, which must keep the two apart.
    list[3].texture = other;
    for (int i = 0; i < 4; ++i)
    {
        list[i].vertices.resize(6);
        // The x of the first vertex records which entry the vertices came from.
        list[i].vertices[0].x = static_cast<float>(i);
    }
    const harray<scrib::RenderSequence> merged = renderer.optimizeSequences(list);
    ASSERT_EQ(3, merged.size());
    EXPECT_EQ(12, merged[0].vertices.size());
    // The vertices of entry 2 are appended after the six of entry 0.
    EXPECT_FLOAT_EQ(2.0f, merged[0].vertices[6].x);
    EXPECT_EQ(255, merged[0].color.a);
    EXPECT_EQ(nullptr, merged[1].texture);
    EXPECT_EQ(other, merged[2].texture);
}
