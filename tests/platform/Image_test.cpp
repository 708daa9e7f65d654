// lumen::Image: pixel formats, conversions, clipped and scaled writes, fills and created images.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/base/LogCapture.h"
#include "platform/Image.h"

using tarn::test::LogCapture;

using lumen::Color;
using lumen::Image;
using Bytes = std::vector<unsigned char>;

namespace
{

// Runs convertToFormat on a row of pixels and returns the bytes for easy comparison. The null out
// pointer asks for a new buffer, which the caller owns and must release with delete[]. The final
// false lets equal formats through as a plain copy. EXPECT_TRUE is used because gtest's ASSERT
// macros can't appear in a function that returns a value.
Bytes convert(const Bytes& src, Image::Format from, Image::Format to, int pixels = 1)
{
    unsigned char* out = nullptr;
    EXPECT_TRUE(Image::convertToFormat(pixels, 1, src.data(), from, &out, to, false));
    Bytes result(out, out + pixels * Image::getFormatBpp(to));
    delete[] out;
    return result;
}

} // namespace

TEST(Image, BytesPerPixel)
{
    // The index is the numeric value of the format, so this table also fixes the order of the
    // enum: a format inserted in the middle shifts the entries after it. Values with 0 bytes have
    // no pixel layout to convert.
    const int expected[] = {0, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 1, 1, 0, 0};
    for (int format = 0; format <= 14; ++format)
    {
        EXPECT_EQ(Image::getFormatBpp((Image::Format)format), expected[format]) << format;
    }
}

TEST(Image, ConversionsPlaceChannelsByName)
{
    // R=0x11, G=0x22, B=0x33 and the special byte (alpha or X) 0x44 in each source.
    struct Case
    {
        Image::Format from;
        Bytes src;
        Image::Format to;
        Bytes expected;
    };
    // The fourth byte follows its own rules. It is carried over from alpha to alpha, alpha to X
    // and X to X, but X to alpha gives 0xFF, as does a source without a fourth byte. One-byte
    // targets take red (0x11) with no weighting of the colours, and that holds for FORMAT_ALPHA
    // too, which ignores the source's alpha. One-byte sources are repeated into red, green and
    // blue, so 0x80 becomes 0x80, 0x80, 0x80, 0xFF in RGBA.
    const Case cases[] = {
        {Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0x44}, Image::FORMAT_BGRA, {0x33, 0x22, 0x11, 0x44}},
        {Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0x44}, Image::FORMAT_ARGB, {0x44, 0x11, 0x22, 0x33}},
        {Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0x44}, Image::FORMAT_ABGR, {0x44, 0x33, 0x22, 0x11}},
        {Image::FORMAT_ABGR, {0x44, 0x33, 0x22, 0x11}, Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0x44}},
        {Image::FORMAT_ARGB, {0x44, 0x11, 0x22, 0x33}, Image::FORMAT_BGRA, {0x33, 0x22, 0x11, 0x44}},
        {Image::FORMAT_RGBX, {0x11, 0x22, 0x33, 0x44}, Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0xFF}},
        {Image::FORMAT_XRGB, {0x44, 0x11, 0x22, 0x33}, Image::FORMAT_BGRA, {0x33, 0x22, 0x11, 0xFF}},
        {Image::FORMAT_BGRX, {0x33, 0x22, 0x11, 0x44}, Image::FORMAT_XBGR, {0x44, 0x33, 0x22, 0x11}},
        {Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0x44}, Image::FORMAT_XRGB, {0x44, 0x11, 0x22, 0x33}},
        {Image::FORMAT_RGB, {0x11, 0x22, 0x33}, Image::FORMAT_BGR, {0x33, 0x22, 0x11}},
        {Image::FORMAT_BGR, {0x33, 0x22, 0x11}, Image::FORMAT_RGB, {0x11, 0x22, 0x33}},
        {Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0x44}, Image::FORMAT_RGB, {0x11, 0x22, 0x33}},
        {Image::FORMAT_ARGB, {0x44, 0x11, 0x22, 0x33}, Image::FORMAT_BGR, {0x33, 0x22, 0x11}},
        {Image::FORMAT_RGB, {0x11, 0x22, 0x33}, Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0xFF}},
        {Image::FORMAT_RGB, {0x11, 0x22, 0x33}, Image::FORMAT_XBGR, {0xFF, 0x33, 0x22, 0x11}},
        {Image::FORMAT_BGR, {0x33, 0x22, 0x11}, Image::FORMAT_ARGB, {0xFF, 0x11, 0x22, 0x33}},
        {Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0x44}, Image::FORMAT_GRAYSCALE, {0x11}},
        {Image::FORMAT_BGRA, {0x33, 0x22, 0x11, 0x44}, Image::FORMAT_ALPHA, {0x11}},
        {Image::FORMAT_XRGB, {0x44, 0x11, 0x22, 0x33}, Image::FORMAT_ALPHA, {0x11}},
        {Image::FORMAT_BGR, {0x33, 0x22, 0x11}, Image::FORMAT_GRAYSCALE, {0x11}},
        {Image::FORMAT_ALPHA, {0x80}, Image::FORMAT_RGBA, {0x80, 0x80, 0x80, 0xFF}},
        {Image::FORMAT_GRAYSCALE, {0x80}, Image::FORMAT_ARGB, {0xFF, 0x80, 0x80, 0x80}},
        {Image::FORMAT_GRAYSCALE, {0x80}, Image::FORMAT_BGR, {0x80, 0x80, 0x80}},
        {Image::FORMAT_ALPHA, {0x80}, Image::FORMAT_GRAYSCALE, {0x80}},
        {Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0x44}, Image::FORMAT_RGBA, {0x11, 0x22, 0x33, 0x44}},
    };
    for (const Case& c : cases)
    {
        // Names the format pair on failure, including a failure of the check inside convert.
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(convert(c.src, c.from, c.to), c.expected);
    }
}

TEST(Image, ConvertToFormatFillsAGivenBufferOrAllocatesOne)
{
    const Bytes src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Three pixels show that both the source and the target advance by a whole pixel each time,
    // which the single-pixel cases above can't tell.
    EXPECT_EQ(convert(src, Image::FORMAT_RGBA, Image::FORMAT_BGRA, 3), (Bytes{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12}));
    // Two BGR pixels need exactly 6 bytes. The 0xEE filler makes any byte left unwritten show up
    // in the comparison.
    Bytes given(6, 0xEE);
    unsigned char* out = given.data();
    // A non-null out pointer is used as the target and stays unchanged, so the caller must size
    // the buffer and keeps ownership. The X bytes 4 and 8 are dropped, and source bytes 9 to 12
    // lie beyond the two pixels asked for.
    ASSERT_TRUE(Image::convertToFormat(2, 1, src.data(), Image::FORMAT_RGBX, &out, Image::FORMAT_BGR, true));
    EXPECT_EQ(out, given.data());
    EXPECT_EQ(given, (Bytes{3, 2, 1, 7, 6, 5}));
}

TEST(Image, ConvertToFormatRefusesSameFormatsAndUnsupportedPairs)
{
    const Bytes src = {1, 2, 3, 4};
    {
        LogCapture log;
        unsigned char* out = nullptr;
        // With true as the last argument, equal formats are refused with a warning, and nothing is
        // allocated.
        EXPECT_FALSE(Image::convertToFormat(1, 1, src.data(), Image::FORMAT_RGBA, &out, Image::FORMAT_RGBA, true));
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(log.contains("lumen", "WARNING: The source's and destination's formats are the same!"))
            << log.all();
    }
    struct Case
    {
        Image::Format from;
        Image::Format to;
        const char* message;
    };
    // The messages name byte counts rather than formats, so different pairs can give the same
    // text. The value 77 lies outside the table of formats and counts as 0 bytes per pixel.
    const Case cases[] = {
        {Image::FORMAT_RGBA, Image::FORMAT_PASSTHROUGH, "ERROR: Conversion from 4 BPP to 0 BPP is not supported!"},
        {Image::FORMAT_PASSTHROUGH, Image::FORMAT_RGB, "ERROR: Conversion from 0 BPP to 3 BPP is not supported!"},
        {Image::FORMAT_ALPHA, Image::FORMAT_INVALID, "ERROR: Conversion from 1 BPP to 0 BPP is not supported!"},
        {(Image::Format)77, Image::FORMAT_RGBA, "ERROR: Conversion from 0 BPP to 4 BPP is not supported!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        unsigned char* out = nullptr;
        EXPECT_FALSE(Image::convertToFormat(1, 1, src.data(), c.from, &out, c.to, false));
        // A refused conversion must leave the pointer null, since nothing in this loop would free
        // a buffer.
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(log.contains("lumen", c.message)) << log.all();
    }
    unsigned char* out = nullptr;
    // Equal formats succeed when the last argument is false, even for a format of 0 bytes per
    // pixel. It is the pairing of 0 with another size that is refused above.
    EXPECT_TRUE(
        Image::convertToFormat(1, 1, src.data(), Image::FORMAT_PASSTHROUGH, &out, Image::FORMAT_PASSTHROUGH, false));
    delete[] out;
}

TEST(Image, NeedsConversion)
{
    struct Case
    {
        Image::Format from;
        Image::Format to;
        bool needed;
    };
    // The answer depends on direction. RGBA to RGBX needs no work because the alpha byte can stay
    // where X is ignored, but RGBX to RGBA does, since the X byte has to become 255. The two
    // one-byte formats are interchangeable, while a different channel order calls for a conversion
    // even at equal size.
    const Case cases[] = {
        {Image::FORMAT_RGBA, Image::FORMAT_RGBA, false},       {Image::FORMAT_RGBA, Image::FORMAT_RGBX, false},
        {Image::FORMAT_BGRA, Image::FORMAT_BGRX, false},       {Image::FORMAT_ARGB, Image::FORMAT_XRGB, false},
        {Image::FORMAT_RGBX, Image::FORMAT_RGBA, true},        {Image::FORMAT_RGBA, Image::FORMAT_BGRA, true},
        {Image::FORMAT_RGBA, Image::FORMAT_ARGB, true},        {Image::FORMAT_XBGR, Image::FORMAT_BGRX, true},
        {Image::FORMAT_RGBA, Image::FORMAT_RGB, true},         {Image::FORMAT_ALPHA, Image::FORMAT_RGBA, true},
        {Image::FORMAT_ALPHA, Image::FORMAT_GRAYSCALE, false}, {Image::FORMAT_RGB, Image::FORMAT_BGR, true},
        {Image::FORMAT_BGR, Image::FORMAT_BGR, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Image::needsConversion(c.from, c.to), c.needed) << c.from << " -> " << c.to;
    }
}

TEST(Image, WriteClipsToBothImages)
{
    // 2 x 2 RGB source with distinct pixels a b / c d, into a 3 x 3 RGB target of zeros.
    const Bytes src = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    struct Case
    {
        int dx, dy;
        bool result;
        Bytes firstBytesOfRows; // the red byte of every target pixel, row by row
    };
    // A negative target position drops source columns or rows instead of moving the picture. At
    // (-1, 0) the column a, c is lost, and b and d land in column 0, giving 2 and 4 at the start
    // of the first two rows. At (1, -1) the row a, b is lost, so c and d fill the top row from
    // column 1. With no overlap at all, as at x = 3 or x = -2, the result is false and the target
    // stays zero.
    const Case cases[] = {
        {0, 0, true, {1, 2, 0, 3, 4, 0, 0, 0, 0}},   {2, 2, true, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {-1, 0, true, {2, 0, 0, 4, 0, 0, 0, 0, 0}},  {1, -1, true, {0, 3, 4, 0, 0, 0, 0, 0, 0}},
        {3, 0, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},  {0, 3, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-2, 0, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        Bytes dst(27, 0);
        EXPECT_EQ(Image::write(0, 0, 2, 2, c.dx, c.dy, src.data(), 2, 2, Image::FORMAT_RGB, dst.data(), 3, 3,
                               Image::FORMAT_RGB),
                  c.result);
        Bytes reds;
        // The three bytes of each source pixel are equal, so one byte per target pixel is enough
        // to tell which pixel arrived.
        for (size_t i = 0; i < dst.size(); i += 3)
        {
            reds.push_back(dst[i]);
        }
        EXPECT_EQ(reds, c.firstBytesOfRows);
    }
    Bytes dst(27, 0);
    // Here the source rectangle lies wholly outside the 2 x 2 source, first at x = 2, just past
    // the last column, then in the row above it. Both count as nothing to write, although the
    // target position is valid.
    EXPECT_FALSE(
        Image::write(2, 0, 1, 1, 0, 0, src.data(), 2, 2, Image::FORMAT_RGB, dst.data(), 3, 3, Image::FORMAT_RGB));
    EXPECT_FALSE(
        Image::write(0, -1, 1, 1, 0, 0, src.data(), 2, 2, Image::FORMAT_RGB, dst.data(), 3, 3, Image::FORMAT_RGB));
}

TEST(Image, WriteConvertsRowByRowIntoAPartOfTheTarget)
{
    const Bytes src = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    Bytes dst(3 * 2 * 4, 0);
    // Source rows are 6 bytes long and target rows 12, so each row needs its own start. Writing
    // begins at column 1, which is byte 4 of a target row. Column 0 keeps its zeros, and the added
    // alpha is 255.
    ASSERT_TRUE(
        Image::write(0, 0, 2, 2, 1, 0, src.data(), 2, 2, Image::FORMAT_RGB, dst.data(), 3, 2, Image::FORMAT_BGRA));
    EXPECT_EQ(dst,
              (Bytes{0, 0, 0, 0, 30, 20, 10, 255, 60, 50, 40, 255, 0, 0, 0, 0, 90, 80, 70, 255, 120, 110, 100, 255}));
}

TEST(Image, AlphaSourceChangesOnlyTheAlphaOfFourByteTargets)
{
    // In write, an ALPHA source acts as a mask for the target's alpha, unlike in convertToFormat,
    // where it is spread over the colours. For RGBA the 4 becomes 7, and the last byte is 8 before
    // and after.
    const Bytes mask = {7, 8};
    Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(
        Image::write(0, 0, 2, 1, 0, 0, mask.data(), 2, 1, Image::FORMAT_ALPHA, rgba.data(), 2, 1, Image::FORMAT_RGBA));
    EXPECT_EQ(rgba, (Bytes{1, 2, 3, 7, 5, 6, 7, 8}));
    // The alpha byte comes first in ARGB, so bytes 0 and 4 change here.
    Bytes argb = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(
        Image::write(0, 0, 2, 1, 0, 0, mask.data(), 2, 1, Image::FORMAT_ALPHA, argb.data(), 2, 1, Image::FORMAT_ARGB));
    EXPECT_EQ(argb, (Bytes{7, 2, 3, 4, 8, 6, 7, 8}));
    // An X byte is no alpha: the call succeeds but changes nothing.
    Bytes rgbx = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(
        Image::write(0, 0, 2, 1, 0, 0, mask.data(), 2, 1, Image::FORMAT_ALPHA, rgbx.data(), 2, 1, Image::FORMAT_RGBX));
    EXPECT_EQ(rgbx, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // A three-byte target has no place for alpha, so the write is refused and the colours stay as
    // they were.
    Bytes rgb = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(
        Image::write(0, 0, 2, 1, 0, 0, mask.data(), 2, 1, Image::FORMAT_ALPHA, rgb.data(), 2, 1, Image::FORMAT_RGB));
    EXPECT_EQ(rgb, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(Image, WriteWithAnUnsupportedConversionFailsAndSaysSo)
{
    const Bytes src = {1, 2, 3, 4};
    Bytes dst(4, 0);
    LogCapture log;
    // The rectangle itself is valid, so the failure comes from the format pair, and the target
    // must stay untouched.
    EXPECT_FALSE(Image::write(0, 0, 1, 1, 0, 0, src.data(), 1, 1, Image::FORMAT_RGBA, dst.data(), 1, 1,
                              Image::FORMAT_PASSTHROUGH));
    EXPECT_TRUE(log.contains("lumen", "ERROR: Conversion from 4 BPP to 0 BPP is not supported!")) << log.all();
    EXPECT_EQ(dst, Bytes(4, 0));
    // Passthrough on both sides succeeds even with null data and images of size 0 x 0, where a 1 x
    // 1 rectangle could not fit. Callers can't take true as a sign that pixels were copied.
    EXPECT_TRUE(Image::write(0, 0, 1, 1, 0, 0, nullptr, 0, 0, Image::FORMAT_PASSTHROUGH, nullptr, 0, 0,
                             Image::FORMAT_PASSTHROUGH));
}

TEST(Image, WriteStretchSamplesBilinearly)
{
    const Bytes src = {0, 255};
    // The 9 is a value the stretch can't produce here, as the results are 0, 128 and 255, so a
    // skipped pixel would be noticed.
    Bytes dst(4, 9);
    ASSERT_TRUE(Image::writeStretch(0, 0, 2, 1, 0, 0, 4, 1, src.data(), 2, 1, Image::FORMAT_GRAYSCALE, dst.data(), 4, 1,
                                    Image::FORMAT_GRAYSCALE));
    // Source positions 0, 0.5, 1, 1.5; the right neighbour is clamped to the last column.
    EXPECT_EQ(dst, (Bytes{0, 128, 255, 255}));

    // 2 x 2 down to 1 x 1 samples the top-left; a conversion happens first.
    const Bytes quad = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    Bytes one(4, 0);
    // Scaling down doesn't average the area: the one target pixel has source position (0, 0), so
    // (10, 20, 30) alone decides the result.
    ASSERT_TRUE(Image::writeStretch(0, 0, 2, 2, 0, 0, 1, 1, quad.data(), 2, 2, Image::FORMAT_RGB, one.data(), 1, 1,
                                    Image::FORMAT_BGRA));
    EXPECT_EQ(one, (Bytes{30, 20, 10, 255}));
}

TEST(Image, WriteStretchStaysInsideTheTarget)
{
    const Bytes src = {0, 100, 200, 250};
    Bytes dst(3 * 3, 7);
    // Target area 4 x 4 at (1, 1) of a 3 x 3 image: only the 2 x 2 overlap is written.
    ASSERT_TRUE(Image::writeStretch(0, 0, 2, 2, 1, 1, 4, 4, src.data(), 2, 2, Image::FORMAT_ALPHA, dst.data(), 3, 3,
                                    Image::FORMAT_ALPHA));
    EXPECT_EQ(dst, (Bytes{7, 7, 7, 7, 0, 50, 7, 100, 138}));
    // Column 3 is just past the target's last column, so nothing overlaps and the result is false,
    // as with write.
    EXPECT_FALSE(Image::writeStretch(0, 0, 2, 2, 3, 0, 4, 4, src.data(), 2, 2, Image::FORMAT_ALPHA, dst.data(), 3, 3,
                                     Image::FORMAT_ALPHA));
    // Equal sizes are a plain write.
    Bytes copy(4, 0);
    ASSERT_TRUE(Image::writeStretch(0, 0, 2, 2, 0, 0, 2, 2, src.data(), 2, 2, Image::FORMAT_ALPHA, copy.data(), 2, 2,
                                    Image::FORMAT_ALPHA));
    EXPECT_EQ(copy, src);
}

TEST(Image, FillRectClipsAndConvertsTheColourOnce)
{
    Bytes rgba(3 * 2 * 4, 0);
    // Columns -1 to 1 are clipped to 0 and 1, and rows 1 to 5 to row 1, so two pixels are filled.
    // The colour's alpha 4 is stored as it is, with no blending into the target.
    ASSERT_TRUE(Image::fillRect(-1, 1, 3, 5, Color(1, 2, 3, 4), rgba.data(), 3, 2, Image::FORMAT_BGRA));
    EXPECT_EQ(rgba, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 1, 4, 3, 2, 1, 4, 0, 0, 0, 0}));

    Bytes rgb(5 * 3, 0);
    // The colour's alpha 6 has no place in RGB. Five pixels make 15 bytes, so a fill working in
    // four-byte steps would not end evenly.
    ASSERT_TRUE(Image::fillRect(0, 0, 5, 1, Color(9, 8, 7, 6), rgb.data(), 5, 1, Image::FORMAT_RGB));
    EXPECT_EQ(rgb, (Bytes{9, 8, 7, 9, 8, 7, 9, 8, 7, 9, 8, 7, 9, 8, 7}));

    Bytes grey(4, 0);
    // Grey takes the red value 200 and ignores the other channels. The 9 x 9 size is cut to column
    // 1 of both rows.
    ASSERT_TRUE(Image::fillRect(1, 0, 9, 9, Color(200, 1, 1, 1), grey.data(), 2, 2, Image::FORMAT_GRAYSCALE));
    EXPECT_EQ(grey, (Bytes{0, 200, 0, 200}));

    Bytes white(8, 0);
    // The X byte is written as well and receives the alpha of white, which is 255.
    ASSERT_TRUE(Image::fillRect(0, 0, 2, 1, Color::White, white.data(), 2, 1, Image::FORMAT_RGBX));
    EXPECT_EQ(white, Bytes(8, 255));

    EXPECT_FALSE(Image::fillRect(2, 0, 1, 1, Color::Red, grey.data(), 2, 2, Image::FORMAT_GRAYSCALE));
    EXPECT_FALSE(Image::fillRect(0, 2, 1, 1, Color::Red, grey.data(), 2, 2, Image::FORMAT_GRAYSCALE));
    // This rectangle covers columns -3 and -2 and so ends before the image begins. The comparison
    // after it shows that the three refused fills left the earlier result alone.
    EXPECT_FALSE(Image::fillRect(-3, 0, 2, 1, Color::Red, grey.data(), 2, 2, Image::FORMAT_GRAYSCALE));
    EXPECT_EQ(grey, (Bytes{0, 200, 0, 200}));
}

TEST(Image, SetPixel)
{
    Bytes argb(2 * 2 * 4, 0);
    EXPECT_TRUE(Image::setPixel(1, 1, Color(1, 2, 3, 4), argb.data(), 2, 2, Image::FORMAT_ARGB));
    // Pixel (1, 1) is number 1 * 2 + 1 = 3 in a 2 x 2 image, so its four bytes start at 12, with
    // alpha first in ARGB.
    EXPECT_EQ(Bytes(argb.begin() + 12, argb.end()), (Bytes{4, 1, 2, 3}));
    EXPECT_EQ(Bytes(argb.begin(), argb.begin() + 12), Bytes(12, 0));
    // Valid coordinates run from 0 to the size minus 1. A pixel outside is refused, not moved to
    // the nearest edge.
    EXPECT_FALSE(Image::setPixel(2, 0, Color::Red, argb.data(), 2, 2, Image::FORMAT_ARGB));
    EXPECT_FALSE(Image::setPixel(0, -1, Color::Red, argb.data(), 2, 2, Image::FORMAT_ARGB));
}

TEST(Image, CreateCopiesOrFills)
{
    const Bytes pixels = {1, 2, 3, 4, 5, 6};
    // The caller owns the image that create returns. The image has a buffer of its own, so the
    // given pixels may change or go away afterwards.
    std::unique_ptr<Image> copy(Image::create(2, 1, pixels.data(), Image::FORMAT_RGB));
    ASSERT_NE(copy->data, nullptr);
    EXPECT_NE((const unsigned char*)copy->data, pixels.data());
    EXPECT_EQ(Bytes(copy->data, copy->data + 6), pixels);
    // Both fields are zero for an image made from raw pixels.
    EXPECT_EQ(copy->dataFormat, 0);
    EXPECT_EQ(copy->compressedSize, 0);

    // Null pixels give an image with a size but no buffer, so data has to be checked before it is
    // read.
    std::unique_ptr<Image> empty(Image::create(4, 4, nullptr, Image::FORMAT_RGBA));
    EXPECT_EQ(empty->data, nullptr);
    EXPECT_EQ(empty->width, 4);

    // No format is passed with a colour, and the image comes out as RGBA, with the bytes in the
    // order of the Color arguments.
    std::unique_ptr<Image> filled(Image::create(2, 1, Color(5, 6, 7, 8)));
    EXPECT_EQ(filled->format, Image::FORMAT_RGBA);
    EXPECT_EQ(Bytes(filled->data, filled->data + 8), (Bytes{5, 6, 7, 8, 5, 6, 7, 8}));

    // The member write puts a whole image into this one.
    std::unique_ptr<Image> target(Image::create(3, 1, Color(0, 0, 0, 0)));
    // The RGB pixels are converted to the target's RGBA on the way and get alpha 255, while pixel
    // 0 keeps its zeros. The pointer is only lent: copy still owns the source image.
    EXPECT_TRUE(target->write(1, 0, copy.get()));
    EXPECT_EQ(Bytes(target->data, target->data + 12), (Bytes{0, 0, 0, 0, 1, 2, 3, 255, 4, 5, 6, 255}));
}
