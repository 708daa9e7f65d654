// lumen::Color: hexadecimal text, packing and saturating arithmetic.
#include <gtest/gtest.h>

#include "base/hexception.h"
#include "platform/Color.h"

using lumen::Color;

namespace
{

// Uses EXPECT for each channel, so one failure still reports the others; callers that loop add a
// SCOPED_TRACE to name the case.
void expectColor(const Color& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

const char* const kFormatMessage = "Color format must be either 0xRRGGBBAA or 0xRRGGBB (with or without 0x prefix)";

} // namespace

TEST(Color, ParsesSixAndEightDigitsWithOrWithoutPrefix)
{
    struct Case
    {
        const char* text;
        int r, g, b, a;
    };
    // Six digits imply alpha 255. With eight, the last pair is alpha: in 80FF00AA, 0x80 is 128 and
    // 0xAA is 170. Digits may mix case.
    const Case cases[] = {
        {"FF0000", 255, 0, 0, 255},       {"0xFF0000", 255, 0, 0, 255}, {"80FF00AA", 128, 255, 0, 170},
        {"0x80ff00aa", 128, 255, 0, 170}, {"0a0B0c", 10, 11, 12, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        expectColor(Color(c.text), c.r, c.g, c.b, c.a);
    }
}

TEST(Color, RejectsMalformedTextAndKeepsItsValue)
{
    // Covers a capital X in the prefix, wrong digit counts (4, 7, 10 and none), a non-hex digit
    // and a leading space.
    const char* const bad[] = {"0XFF0000", "FFFF", "FF00GG", "FF0000A", "", "0x", "0xFF0000FF00", " FF0000"};
    for (const char* text : bad)
    {
        SCOPED_TRACE(text);
        Color c(1, 2, 3, 4);
        try
        {
            c.set(stratum::String(text));
            FAIL() << "no exception";
        }
        catch (const stratum::_Exception& e)
        {
            const stratum::String message = e.getMessage();
            EXPECT_TRUE(message.endsWith((stratum::String("] ") + kFormatMessage).c_str())) << message;
            EXPECT_TRUE(message.startsWith("[Color.cpp:")) << message;
        }
        // The colour must be untouched after a throw, even for "FF00GG", whose first two channels
        // are valid, so no channel may be stored before the whole text is accepted.
        expectColor(c, 1, 2, 3, 4);
    }
    EXPECT_THROW(Color("12345"), stratum::_Exception);
}

TEST(Color, HexAndUIntForms)
{
    const Color c(1, 2, 3, 4);
    EXPECT_EQ(c.hex(), "01020304");
    EXPECT_EQ(c.hex(true), "010203");
    EXPECT_EQ(Color(0xAB, 0xCD, 0xEF, 0x10).hex(), "ABCDEF10");
    // Red sits in the highest byte and alpha in the lowest, the same order as the hex text.
    EXPECT_EQ(c.toUInt(), 0x01020304u);
    EXPECT_EQ(Color(255, 254, 253, 252).toUInt(), 0xFFFEFDFCu);
    expectColor(Color(Color(9, 8, 7, 6).hex().c_str()), 9, 8, 7, 6);
}

TEST(Color, AdditionSaturates)
{
    // Red would be 300 and alpha 355; both stop at 255 instead of wrapping.
    expectColor(Color(200, 100, 0, 255) + Color(100, 100, 100, 100), 255, 200, 100, 255);
    Color c(10, 20, 30, 40);
    c += Color(1, 2, 3, 4);
    expectColor(c, 11, 22, 33, 44);
}

TEST(Color, ModulationTruncates)
{
    // Channels multiply as fractions of 255: 128 * 128 / 255 is 64.25, stored as 64. A factor of
    // 255 leaves the other side unchanged.
    expectColor(Color(255, 128, 0, 255) * Color(128, 128, 128, 128), 128, 64, 0, 128);
    expectColor(Color(255, 255, 255, 255) * Color(7, 200, 255, 0), 7, 200, 255, 0);
}

TEST(Color, ScalingClampsEveryChannelIncludingAlpha)
{
    const Color c(100, 100, 100, 100);
    expectColor(c * 2.6f, 255, 255, 255, 255);
    expectColor(c * 0.5f, 50, 50, 50, 50);
    expectColor(c * -1.0f, 0, 0, 0, 0);
    // Halves are cut, not rounded: 1.5 becomes 1 and 4.5 becomes 4.
    expectColor(Color(3, 5, 7, 9) * 0.5f, 1, 2, 3, 4);
}

TEST(Color, NamedConstants)
{
    expectColor(Color::Orange, 0xFF, 0x7F, 0x00, 0xFF);
    expectColor(Color::LightPurple, 0xBF, 0x7F, 0xFF, 0xFF);
    expectColor(Color::DarkAqua, 0x00, 0x3F, 0x7F, 0xFF);
    // Clear is white with zero alpha, not black.
    expectColor(Color::Clear, 0xFF, 0xFF, 0xFF, 0x00);
    EXPECT_TRUE(Color::Grey == Color(127, 127, 127, 255));
    EXPECT_FALSE(Color::Grey == Color(127, 127, 127, 254));
}
