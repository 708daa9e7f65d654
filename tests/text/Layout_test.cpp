// Word and line breaking, alignment, justification, culling, fitting lines and measuring, with a font of
// fixed metrics: printable ASCII 10 px wide, CJK 20 px, height 20, line height 24, line offset 4, descender 5.
#include <gtest/gtest.h>

#include "tests/base/LogCapture.h"
#include "TestFont.h"
#include "text/Renderer.h"

using tarn::test::LogCapture;

using scrib::Horizontal;
using scrib::RenderLine;
using scrib::RenderWord;
using scrib::Vertical;

namespace
{

class Layout : public ::testing::Test
{
protected:
    scrib::Renderer renderer;
    TestFont* font = nullptr;

    void SetUp() override
    {
        font = new TestFont("f");
        font->addAscii();
        for (unsigned int code : {0x4E2Du, 0x6587u, 0x5B57u, 0x3002u, 0xFF0Cu})
        {
            font->addCharacter(code, 20.0f);
        }
        renderer.registerFont(font, true);
        TestFont* big = new TestFont("big");
        big->addAscii(30.0f);
        renderer.registerFont(big, false);
    }

    harray<RenderWord> words(const stratum::String& text, float maxWidth = 1000.0f)
    {
        stratum::String plain = text;
        const harray<scrib::FormatTag> tags = renderer.prepareFormatting(plain, "f", lumen::Color());
        return renderer.createWords(plain, tags, 0.0f, 0.0f, maxWidth);
    }

    std::vector<std::string> wordTexts(const stratum::String& text, float maxWidth = 1000.0f)
    {
        std::vector<std::string> result;
        for (const RenderWord& each : words(text, maxWidth))
        {
            result.push_back(each.text);
        }
        return result;
    }

    harray<RenderLine> layout(const stratum::String& text, Horizontal horizontal, Vertical vertical,
                              const planar::Rectangle& rect, const planar::Vector2& offset = planar::Vector2())
    {
        stratum::String plain = text;
        const harray<scrib::FormatTag> tags = renderer.prepareFormatting(plain, "f", lumen::Color());
        return renderer.createRenderLines(plain, tags, horizontal, vertical, rect, offset);
    }

    static std::vector<std::string> lineTexts(const harray<RenderLine>& lines)
    {
        std::vector<std::string> result;
        for (const RenderLine& each : lines)
        {
            result.push_back(each.text);
        }
        return result;
    }
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(Layout, SplitsIntoSpaceRunsWordsAndLineFeeds)
{
    const std::vector<std::pair<const char*, Texts>> cases = {
        {"Hello world", {"Hello", " ", "world"}},
        {" a", {" ", "a"}},
        {"a\nb", {"a", "\n", "b"}},
        {"a  b ", {"a", "  ", "b", " "}},
        {"\n\n", {"\n", "\n"}},
        {"[c:red]ab[/c] c", {"ab", " ", "c"}},
        // Closing punctuation ends a run of two or more characters, not a run it starts.
        {"ab\xEF\xBC\x8C"
         "cd",
         {"ab\xEF\xBC\x8C", "cd"}},
        {"\xEF\xBC\x8C"
         "ab",
         {"\xEF\xBC\x8C"
          "ab"}},
        {"a\xEF\xBC\x8C"
         "b",
         {"a\xEF\xBC\x8C", "b"}},
        // Without the switch ideographs stay together.
        {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"}},
    };
    for (const auto& [text, expected] : cases)
    {
        EXPECT_EQ(expected, wordTexts(text)) << text;
    }
}

TEST_F(Layout, IdeographsBreakAsWordsWhenSwitchedOn)
{
    renderer.setUseIdeographWords(true);
    // Three ideographs and an ideographic full stop: the stop joins the last one.
    EXPECT_EQ((Texts{"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE5\xAD\x97\xE3\x80\x82"}),
              wordTexts("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE3\x80\x82"));
    // Latin letters still run together; punctuation after them ends the run.
    EXPECT_EQ((Texts{"ab\xEF\xBC\x8C", "cd"}), wordTexts("ab\xEF\xBC\x8C"
                                                         "cd"));
    EXPECT_EQ((Texts{"a\xEF\xBC\x8C", "b"}), wordTexts("a\xEF\xBC\x8C"
                                                       "b"));
}

TEST_F(Layout, WordFields)
{
    const harray<RenderWord> list = words("Hi \xE4\xB8\xAD");
    ASSERT_EQ(3, list.size());
    EXPECT_EQ(0, list[0].start);
    EXPECT_EQ(2, list[0].count);
    EXPECT_EQ(0, list[0].spaces);
    EXPECT_FLOAT_EQ(20.0f, list[0].rect.w);
    EXPECT_FLOAT_EQ(20.0f, list[0].fullWidth);
    EXPECT_EQ((harray<float>{10.0f, 10.0f}), list[0].charWidths);
    EXPECT_EQ(2, list[1].start);
    EXPECT_EQ(1, list[1].spaces);
    EXPECT_EQ(3, list[2].start);
    EXPECT_EQ(3, list[2].count);
    EXPECT_FLOAT_EQ(20.0f, list[2].rect.w);
}

TEST_F(Layout, MeasuresBearingsAndMissingCharacters)
{
    // A negative bearing at the start of a word widens the advance; a positive one widens the glyph.
    font->addCharacter('j', 10.0f, -3.0f, 8.0f);
    font->addCharacter('W', 10.0f, 4.0f, 12.0f);
    harray<RenderWord> list = words("j");
    ASSERT_EQ(1, list.size());
    EXPECT_FLOAT_EQ(11.0f, list[0].rect.w);
    EXPECT_FLOAT_EQ(11.0f, list[0].fullWidth);
    list = words("aW");
    ASSERT_EQ(1, list.size());
    EXPECT_FLOAT_EQ(22.0f, list[0].rect.w);
    EXPECT_FLOAT_EQ(24.0f, list[0].fullWidth); // 10 + (10 + 4)
    // A character the font lacks is half the font's height wide and advances like the last known one.
    list = words("W\xE2\x98\x83");
    ASSERT_EQ(1, list.size());
    EXPECT_EQ((harray<float>{12.0f, 12.0f}), list[0].charWidths);
    EXPECT_FLOAT_EQ(22.0f, list[0].fullWidth);
}

TEST_F(Layout, ScaleTagsAndFontTagsChangeWidths)
{
    harray<RenderWord> list = words("[x:2]ab[/x]c");
    ASSERT_EQ(1, list.size());
    EXPECT_EQ((harray<float>{20.0f, 20.0f, 10.0f}), list[0].charWidths);
    list = words("a[f:big]b[/f]c");
    ASSERT_EQ(1, list.size());
    EXPECT_EQ((harray<float>{10.0f, 30.0f, 10.0f}), list[0].charWidths);
    list = words("a[f:big:0.5]b");
    ASSERT_EQ(1, list.size());
    EXPECT_EQ((harray<float>{10.0f, 15.0f}), list[0].charWidths);
}

TEST_F(Layout, AFontReplacedUnderTheSameNameIsMeasuredAfresh)
{
    // Measuring remembers ASCII characters per font; a new font (perhaps at the old one's address) and one
    // given more characters must not be measured from what was remembered.
    EXPECT_EQ((harray<float>{10.0f, 10.0f}), words("ab")[0].charWidths);
    renderer.destroyFont(font);
    TestFont* wide = new TestFont("f");
    wide->addAscii(40.0f);
    renderer.registerFont(wide, true);
    EXPECT_EQ((harray<float>{40.0f, 40.0f}), words("ab")[0].charWidths);
    EXPECT_EQ((harray<float>{40.0f, 30.0f, 40.0f}), words("a[f:big]b[/f]a")[0].charWidths);
    // A character the font gains later is measured once it is there.
    const float missing = words("\x7F")[0].charWidths[0];
    wide->addCharacter(0x7F, 25.0f);
    EXPECT_NE(25.0f, missing);
    EXPECT_EQ((harray<float>{25.0f}), words("\x7F")[0].charWidths);
}

TEST_F(Layout, UnknownFontTagWarnsAndKeepsMeasuring)
{
    LogCapture log;
    const harray<RenderWord> list = words("a[f:nosuch]bc");
    ASSERT_EQ(1, list.size());
    // Without a font the line's half text height is used.
    EXPECT_EQ((harray<float>{10.0f, 10.0f, 10.0f}), list[0].charWidths);
    const auto warnings = log.texts(LogCapture::Warning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(std::string("Font 'nosuch' does not exist!"), std::string(warnings[0]));
}

TEST_F(Layout, CutsWordsThatDoNotFit)
{
    EXPECT_EQ((Texts{"ab", "cd", "ef"}), wordTexts("abcdef", 25.0f));
    LogCapture log;
    EXPECT_TRUE(wordTexts("abc", 5.0f).empty());
    EXPECT_TRUE(wordTexts(" a", 5.0f).empty());
    const auto warnings = log.texts(LogCapture::Warning);
    ASSERT_EQ(2u, warnings.size());
    EXPECT_EQ(std::string("String does not fit in rect: abc"), std::string(warnings[0]));
}

TEST_F(Layout, StopsAtAZeroByte)
{
    LogCapture log;
    EXPECT_EQ((Texts{"ab"}), wordTexts(stratum::String("ab\0cd", 5)));
    const auto warnings = log.texts(LogCapture::Warning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(std::string("Text 'ab' has \\0 character before the actual end!"), std::string(warnings[0]));
}

TEST_F(Layout, WrapsAtWordsAndTrimsSpaces)
{
    const harray<RenderLine> lines =
        layout("Hello world", Horizontal::LeftWrapped, Vertical::Top, planar::Rectangle(0, 0, 65, 100));
    ASSERT_EQ((Texts{"Hello", "world"}), lineTexts(lines));
    EXPECT_FLOAT_EQ(50.0f, lines[0].rect.w);
    EXPECT_FLOAT_EQ(0.0f, lines[0].rect.y);
    EXPECT_FLOAT_EQ(24.0f, lines[1].rect.y);
    EXPECT_FLOAT_EQ(24.0f, lines[1].words[0].rect.y);
    EXPECT_FLOAT_EQ(20.0f, lines[0].rect.h);
    EXPECT_EQ(0, lines[0].start);
    EXPECT_EQ(6, lines[0].count); // the trimmed space still counts
    EXPECT_EQ(0, lines[0].spaces);
    EXPECT_FALSE(lines[0].terminated);
    EXPECT_EQ(6, lines[1].start);

    // Unwrapped alignments break only at line feeds, however wide the line.
    EXPECT_EQ((Texts{"Hello world"}),
              lineTexts(layout("Hello world", Horizontal::Left, Vertical::Top, planar::Rectangle(0, 0, 55, 100))));
    // A word wider than the line is cut into words of their own, each on its line.
    EXPECT_EQ((Texts{"abcde", "fgh"}),
              lineTexts(layout("abcdefgh", Horizontal::LeftWrapped, Vertical::Top, planar::Rectangle(0, 0, 55, 100))));
}

TEST_F(Layout, LineFeedsTerminateLines)
{
    harray<RenderLine> lines = layout("a\nb", Horizontal::Left, Vertical::Top, planar::Rectangle(0, 0, 100, 100));
    ASSERT_EQ((Texts{"a", "b"}), lineTexts(lines));
    EXPECT_TRUE(lines[0].terminated);
    EXPECT_FALSE(lines[1].terminated);

    lines = layout("a\n\nb", Horizontal::Left, Vertical::Top, planar::Rectangle(0, 0, 100, 100));
    ASSERT_EQ((Texts{"a", "", "b"}), lineTexts(lines));
    EXPECT_FLOAT_EQ(0.0f, lines[1].rect.w);
    EXPECT_FLOAT_EQ(48.0f, lines[2].rect.y);
}

TEST_F(Layout, EveryAlignment)
{
    const planar::Rectangle rect(10, 20, 100, 50);
    const planar::Vector2 offset(2, 3);
    struct Case
    {
        Horizontal horizontal;
        Vertical vertical;
        float x;
        float y;
    };
    const std::vector<Case> cases = {
        {Horizontal::Left, Vertical::Top, 8, 17},
        {Horizontal::LeftWrapped, Vertical::Top, 8, 17},
        {Horizontal::Center, Vertical::Top, 43, 17},
        {Horizontal::CenterWrapped, Vertical::Top, 43, 17},
        {Horizontal::Right, Vertical::Top, 78, 17},
        {Horizontal::RightWrapped, Vertical::Top, 78, 17},
        // Centre: (1 * 24 - 50 + 4) / 2 + 3 = -8; bottom: 24 - 50 + 5 + 3 = -18.
        {Horizontal::Left, Vertical::Center, 8, 28},
        {Horizontal::Left, Vertical::Bottom, 8, 38},
        // A single justified line is the last one: left, without the offset.
        {Horizontal::Justified, Vertical::Top, 10, 17},
    };
    for (const Case& item : cases)
    {
        const harray<RenderLine> lines = layout("abc", item.horizontal, item.vertical, rect, offset);
        ASSERT_EQ(1, lines.size());
        EXPECT_FLOAT_EQ(item.x, lines[0].rect.x) << scrib::horizontalName(item.horizontal);
        EXPECT_FLOAT_EQ(item.x, lines[0].words[0].rect.x) << scrib::horizontalName(item.horizontal);
        EXPECT_FLOAT_EQ(item.y, lines[0].rect.y) << scrib::verticalName(item.vertical);
        EXPECT_FLOAT_EQ(item.y, lines[0].words[0].rect.y) << scrib::verticalName(item.vertical);
    }
}

TEST_F(Layout, TrailingLineFeedCountsForVerticalCentring)
{
    // Two lines are counted: (2 * 24 - 50 + 4) / 2 = 1.
    const harray<RenderLine> lines =
        layout("abc\n", Horizontal::Left, Vertical::Center, planar::Rectangle(0, 20, 100, 50));
    ASSERT_EQ(1, lines.size());
    EXPECT_FLOAT_EQ(19.0f, lines[0].rect.y);
}

TEST_F(Layout, Justification)
{
    const planar::Vector2 offset(7, 0);
    harray<RenderLine> lines =
        layout("aa bb cc dd ee", Horizontal::Justified, Vertical::Top, planar::Rectangle(0, 0, 100, 100), offset);
    ASSERT_EQ((Texts{"aa bb cc", "dd ee"}), lineTexts(lines));
    // Space words go; the gaps share the free width and the last word ends at the right edge.
    ASSERT_EQ(3, lines[0].words.size());
    EXPECT_FLOAT_EQ(0.0f, lines[0].words[0].rect.x);
    EXPECT_FLOAT_EQ(40.0f, lines[0].words[1].rect.x);
    EXPECT_FLOAT_EQ(80.0f, lines[0].words[2].rect.x);
    EXPECT_FLOAT_EQ(80.0f, lines[0].rect.w);
    EXPECT_FLOAT_EQ(0.0f, lines[0].rect.x);
    // The last line stays left, without the offset, and keeps its space word.
    ASSERT_EQ(3, lines[1].words.size());
    EXPECT_FLOAT_EQ(0.0f, lines[1].rect.x);
    EXPECT_FLOAT_EQ(30.0f, lines[1].words[2].rect.x);

    // A run of two spaces becomes two gaps.
    lines = layout("aa  bb cc", Horizontal::Justified, Vertical::Top, planar::Rectangle(0, 0, 70, 100));
    ASSERT_EQ((Texts{"aa  bb", "cc"}), lineTexts(lines));
    ASSERT_EQ(2, lines[0].words.size());
    EXPECT_FLOAT_EQ(50.0f, lines[0].words[1].rect.x);

    // Gaps are rounded to whole pixels.
    lines = layout("a b c d", Horizontal::Justified, Vertical::Top, planar::Rectangle(0, 0, 55, 100));
    ASSERT_EQ((Texts{"a b c", "d"}), lineTexts(lines));
    // perSpace = (55 - 30) / 2 = 12.5: shifts 2.5 -> 3 and 5.
    EXPECT_FLOAT_EQ(23.0f, lines[0].words[1].rect.x);
    EXPECT_FLOAT_EQ(45.0f, lines[0].words[2].rect.x);

    // A line without spaces is centred; a line ended by a line feed is left alone.
    lines = layout("abcdefghij klm\nab cd\nx", Horizontal::Justified, Vertical::Top, planar::Rectangle(0, 0, 105, 100),
                   offset);
    ASSERT_EQ((Texts{"abcdefghij", "klm", "ab cd", "x"}), lineTexts(lines));
    EXPECT_FLOAT_EQ(-4.5f, lines[0].rect.x);
    EXPECT_FLOAT_EQ(0.0f, lines[1].rect.x);
    EXPECT_FLOAT_EQ(30.0f, lines[2].words[2].rect.x);
}

TEST_F(Layout, CullsLinesOutsideTheRectangle)
{
    harray<RenderLine> lines = layout("a\nb\nc", Horizontal::Left, Vertical::Top, planar::Rectangle(0, 0, 100, 30));
    EXPECT_EQ((Texts{"a", "b"}), lineTexts(lines));
    lines =
        layout("a\nb\nc", Horizontal::Left, Vertical::Top, planar::Rectangle(0, 0, 100, 30), planar::Vector2(0, 24));
    EXPECT_EQ((Texts{"b", "c"}), lineTexts(lines));
    // Empty lines have no width and are never culled.
    lines = layout("a\n\n\n\nb", Horizontal::Left, Vertical::Top, planar::Rectangle(0, 0, 100, 30));
    EXPECT_EQ((Texts{"a", "", "", ""}), lineTexts(lines));
}

TEST_F(Layout, FittingLine)
{
    harray<scrib::FormatTag> tags;
    stratum::String plain = renderer.prepareMeasuring("f", "abcdef\nxyz", tags);
    RenderLine line = renderer.calculateFittingLine(plain, tags, planar::Rectangle(0, 0, 35, 1));
    EXPECT_EQ(std::string("abc"), std::string(line.text));
    EXPECT_FLOAT_EQ(30.0f, line.rect.w);
    line = renderer.calculateFittingLine(plain, tags, planar::Rectangle(0, 0, 1000, 1));
    EXPECT_EQ(std::string("abcdef"), std::string(line.text));
    EXPECT_FLOAT_EQ(60.0f, line.rect.w);

    tags.clear();
    plain = renderer.prepareMeasuring("f", "a[x:2]bc", tags);
    line = renderer.calculateFittingLine(plain, tags, planar::Rectangle(0, 0, 35, 1));
    EXPECT_EQ(std::string("ab"), std::string(line.text));
    EXPECT_FLOAT_EQ(30.0f, line.rect.w);
}

TEST_F(Layout, TextWidth)
{
    EXPECT_FLOAT_EQ(0.0f, renderer.getTextWidth("f", ""));
    EXPECT_FLOAT_EQ(0.0f, renderer.getTextWidth("f", "[c:red][/c]"));
    EXPECT_FLOAT_EQ(30.0f, renderer.getTextWidth("f", "ab\ncde"));
    EXPECT_FLOAT_EQ(30.0f, renderer.getTextWidth("f", "ab\n\ncde\n"));
    EXPECT_FLOAT_EQ(60.0f, renderer.getTextWidth("f:2", "ab\ncde"));
    EXPECT_FLOAT_EQ(30.0f, renderer.getTextWidth("big", "a"));
    // Tags of later parts apply at their own positions.
    EXPECT_FLOAT_EQ(40.0f, renderer.getTextWidth("f", "abc\n[x:2]de"));
    EXPECT_FLOAT_EQ(30.0f, renderer.getTextWidth("f", "[x:2]a[/x]\nabc"));
}

TEST_F(Layout, CachedWidthsKeepTheirTags)
{
    EXPECT_FLOAT_EQ(20.0f, renderer.getTextWidth("f", "ab"));
    EXPECT_FLOAT_EQ(40.0f, renderer.getTextWidth("f", "[x:2]ab"));
    EXPECT_FLOAT_EQ(20.0f, renderer.getTextWidth("f", "ab"));
    EXPECT_FLOAT_EQ(60.0f, renderer.getTextWidth("f", "[f:big]ab"));
}

TEST_F(Layout, TextHeight)
{
    EXPECT_FLOAT_EQ(0.0f, renderer.getTextHeight("f", "", 100));
    EXPECT_FLOAT_EQ(0.0f, renderer.getTextHeight("f", "abc", 0));
    EXPECT_FLOAT_EQ(0.0f, renderer.getTextHeight("nosuch", "abc", 100));
    EXPECT_FLOAT_EQ(29.0f, renderer.getTextHeight("f", "abc", 100));
    EXPECT_FLOAT_EQ(53.0f, renderer.getTextHeight("f", "Hello world", 55));
    EXPECT_FLOAT_EQ(58.0f, renderer.getTextHeight("f:2", "abc", 100));
    EXPECT_FLOAT_EQ(2.0f, font->getScale()); // the lookup leaves the shared scale at 2
}

TEST_F(Layout, RenderLinesAreCachedWithoutAlpha)
{
    const planar::Rectangle rect(0, 0, 55, 100);
    harray<RenderLine> first = renderer.makeRenderLines("f", "Hello world", Horizontal::LeftWrapped, Vertical::Top,
                                                        lumen::Color(1, 2, 3, 255), rect);
    ASSERT_EQ(2, first.size());
    // A font change reaches only new layouts, so a changed font shows whether the cache answered.
    font->addCharacter('H', 40.0f);
    harray<RenderLine> again = renderer.makeRenderLines("f", "Hello world", Horizontal::LeftWrapped, Vertical::Top,
                                                        lumen::Color(1, 2, 3, 7), rect);
    ASSERT_EQ(2, again.size());
    EXPECT_FLOAT_EQ(50.0f, again[0].rect.w);
    harray<RenderLine> other = renderer.makeRenderLines("f", "Hello world", Horizontal::LeftWrapped, Vertical::Top,
                                                        lumen::Color(1, 2, 4, 255), rect);
    ASSERT_EQ(3, other.size());
    // The unformatted form draws the brackets.
    harray<RenderLine> raw =
        renderer.makeRenderLinesUnformatted("f", "[x:2]a", Horizontal::Left, Vertical::Top, lumen::Color(), rect);
    ASSERT_EQ(1, raw.size());
    EXPECT_EQ(std::string("[x:2]a"), std::string(raw[0].text));
}

namespace
{

// Every field of the lines and their words, to compare layouts.
std::string describe(const harray<RenderLine>& lines)
{
    std::string result;
    for (const RenderLine& each : lines)
    {
        result += stratum::format("[%s] %g %g %g %g %d %d %d %d:", each.text.c_str(), each.rect.x, each.rect.y,
                                  each.rect.w, each.rect.h, each.start, each.count, each.spaces, each.terminated);
        for (const RenderWord& part : each.words)
        {
            result += stratum::format(" (%s %g %g %g %d %d %d %g", part.text.c_str(), part.rect.x, part.rect.y,
                                      part.rect.w, part.start, part.count, part.spaces, part.fullWidth);
            for (float width : part.charWidths)
            {
                result += stratum::format(" %g", width);
            }
            result += ")";
        }
        result += "\n";
    }
    return result;
}

} // namespace

TEST_F(Layout, LayoutsInReusedBuffersMatchFreshOnes)
{
    struct Case
    {
        const char* text;
        Horizontal horizontal;
        planar::Rectangle rect;
    };
    const std::vector<Case> cases = {
        {"aaa bbb  ccc dddd e ff ggg", Horizontal::LeftWrapped, planar::Rectangle(0, 0, 75, 500)},
        {"aa  bb cc\ndd ee ffff gg hh", Horizontal::Justified, planar::Rectangle(5, 5, 90, 500)},
        {"one two three four five six seven", Horizontal::CenterWrapped, planar::Rectangle(0, 30, 60, 50)},
        {"  lead and trail  ", Horizontal::RightWrapped, planar::Rectangle(0, 0, 1000, 100)},
        {"x", Horizontal::Left, planar::Rectangle(0, 0, 100, 100)},
        {"longerwordthanfits and more", Horizontal::LeftWrapped, planar::Rectangle(0, 0, 80, 500)},
    };
    std::vector<std::string> fresh;
    for (const Case& each : cases)
    {
        scrib::Renderer other;
        TestFont* otherFont = new TestFont("f");
        otherFont->addAscii();
        other.registerFont(otherFont, true);
        stratum::String plain = each.text;
        const harray<scrib::FormatTag> tags = other.prepareFormatting(plain, "f", lumen::Color());
        fresh.push_back(describe(other.createRenderLines(plain, tags, each.horizontal, Vertical::Top, each.rect,
                                                         planar::Vector2())));
    }
    // One renderer lays every case out three times over, in turn, reusing what earlier layouts left behind.
    for (int round = 0; round < 3; ++round)
    {
        for (size_t i = 0; i < cases.size(); ++i)
        {
            EXPECT_EQ(fresh[i], describe(layout(cases[i].text, cases[i].horizontal, Vertical::Top, cases[i].rect)))
                << round << " " << cases[i].text;
        }
    }
}

// Each character 10 wide: a line that does not fit ends with "...", cut after its last whole word unless that
// drops more than half of what fits, and never inside a tag.
TEST_F(Layout, FittedLinesEndWithAnEllipsisAndKeepWholeWordsAndTags)
{
    struct Case
    {
        const char* text;
        float width;
        const char* fitted;
    };
    const Case cases[] = {
        {"short", 100.0f, "short"},
        {"abcdefghij", 100.0f, "abcdefghij"},
        {"lake/shore (3 / 600 s) (1.8 MB)", 280.0f, "lake/shore (3 / 600 s)..."},
        {"chapters/lake/textures/background.png", 100.0f, "chapter..."},
        {"a verylongname", 100.0f, "a veryl..."},
        {"[c:00FFFF]scrib/caption[/c] (1.0 MB)", 100.0f, "[c:00FFFF]scrib/c..."},
        {"ab[c:FF0000]cdefgh[/c]", 60.0f, "ab[c:FF0000]c..."},
        {"abcdef", 20.0f, ""},
        {"", -1.0f, ""},
    };
    for (const Case& c : cases)
    {
        const stratum::String fitted = renderer.fitLine("f", c.text, c.width);
        EXPECT_EQ(fitted, c.fitted) << c.text;
        if (c.width >= 0.0f)
        {
            EXPECT_LE(renderer.getTextWidth("f", fitted), c.width) << c.text;
        }
    }
}
