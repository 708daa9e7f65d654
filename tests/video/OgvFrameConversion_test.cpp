/*
 * Checks that a decoded video frame is turned into each output layout byte for byte. One test
 * encodes a small clip, decodes it once to bare planes and once through the clip class in every
 * mode, and compares the clip's frame with one built here from the planes. The other two call the
 * conversion directly on a hand-written 8 x 2 picture whose results can be worked out on paper. In
 * layouts with alpha the left half of the picture is the colour and the right half the mask, so
 * the output is half as wide as the source.
 */
#include "tests/video/VideoTestSupport.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvOutputMode.h"
#include "video/OgvVideoFrame.h"
#include "video/Theora/OgvVideoClip_Theora.h"

#include <libyuv/convert_argb.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using tarn::test::Bytes;
using YuvFunction = int (*)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, uint8_t*, int, int, int);

// Maps video range luma, 16 to 235, onto 0 to 255 and clamps what lies outside. The division drops
// the fraction: 125 gives 109 * 255 / 219 = 126.9, so 126, and 234 gives 253, not 254. A
// conversion that rounds would fail the comparisons.
int expectedAlpha(int luma)
{
    return luma <= 16 ? 0 : luma >= 235 ? 255 : (luma - 16) * 255 / 219;
}

// Describes one output mode for expectedFrame(). When yuv is set it writes the colour bytes, and
// colourOffset and yuvColour are not used.
struct ModeCase
{
    int mode;
    int bytes;
    YuvFunction yuv;   // the libyuv conversion the RGB layouts must equal, or null
    int colourOffset;  // grey and YUV layouts: where the three colour bytes start
    bool yuvColour;    // Y U V rather than Y Y Y
    int alphaOffset;   // -1: none
};

// libyuv names its four-byte formats by the value of a little-endian word, so the names read
// backwards against memory order: I420ToABGR writes R, G, B, A and is the match for TH_RGBA.
// Likewise RAW is R, G, B in memory and RGB24 is B, G, R.
const ModeCase modeCases[] = {
    {TH_RGB, 3, libyuv::I420ToRAW, 0, false, -1},     {TH_RGBA, 4, libyuv::I420ToABGR, 0, false, 3},
    {TH_RGBX, 4, libyuv::I420ToABGR, 0, false, -1},   {TH_ARGB, 4, libyuv::I420ToBGRA, 0, false, 0},
    {TH_XRGB, 4, libyuv::I420ToBGRA, 0, false, -1},   {TH_BGR, 3, libyuv::I420ToRGB24, 0, false, -1},
    {TH_BGRA, 4, libyuv::I420ToARGB, 0, false, 3},    {TH_BGRX, 4, libyuv::I420ToARGB, 0, false, -1},
    {TH_ABGR, 4, libyuv::I420ToRGBA, 0, false, 0},    {TH_XBGR, 4, libyuv::I420ToRGBA, 0, false, -1},
    {TH_GREY, 1, nullptr, 0, false, -1},              {TH_GREY3, 3, nullptr, 0, false, -1},
    {TH_GREY3A, 4, nullptr, 0, false, 3},             {TH_GREY3X, 4, nullptr, 0, false, -1},
    {TH_AGREY3, 4, nullptr, 1, false, 0},             {TH_XGREY3, 4, nullptr, 1, false, -1},
    {TH_YUV, 3, nullptr, 0, true, -1},                {TH_YUVA, 4, nullptr, 0, true, 3},
    {TH_YUVX, 4, nullptr, 0, true, -1},               {TH_AYUV, 4, nullptr, 1, true, 0},
    {TH_XYUV, 4, nullptr, 1, true, -1},
};

// What the first frame must look like in the case's layout, built from libtheora's own planes.
Bytes expectedFrame(const ModeCase& c, const tarn::test::Planes& p)
{
    // With alpha, a 64 wide picture gives a 32 wide frame. The strides passed on below stay those
    // of the full planes, so only the left half is taken as colour.
    int w = c.alphaOffset >= 0 ? p.width / 2 : p.width;
    int h = p.height;
    int cw = p.width / 2;
    // Filled with 255 because the unused byte of the X layouts is never written for grey and YUV.
    // The clip's frame must hold 255 there as well.
    Bytes out(static_cast<size_t>(w) * h * c.bytes, 0xFF);
    if (c.yuv != nullptr)
    {
        c.yuv(p.y.data(), p.width, p.cb.data(), cw, p.cr.data(), cw, out.data(), w * c.bytes, w, h);
    }
    for (int row = 0; row < h; ++row)
    {
        for (int x = 0; x < w; ++x)
        {
            unsigned char* pixel = out.data() + (static_cast<size_t>(row) * w + x) * c.bytes;
            unsigned char luma = p.y[static_cast<size_t>(row) * p.width + x];
            if (c.yuv == nullptr && c.bytes == 1)
            {
                pixel[0] = luma;
            }
            else if (c.yuv == nullptr)
            {
                // Chroma has half the resolution both ways, so pixels (2, 0), (3, 0), (2, 1) and
                // (3, 1) all read chroma sample 1 of row 0.
                size_t chroma = static_cast<size_t>(row / 2) * cw + x / 2;
                pixel[c.colourOffset] = luma;
                pixel[c.colourOffset + 1] = c.yuvColour ? p.cb[chroma] : luma;
                pixel[c.colourOffset + 2] = c.yuvColour ? p.cr[chroma] : luma;
            }
            if (c.alphaOffset >= 0)
            {
                // The mask value for column x sits w columns further right in the same luma row.
                // It replaces the 255 that libyuv put into the alpha byte.
                pixel[c.alphaOffset] =
                    static_cast<unsigned char>(expectedAlpha(p.y[static_cast<size_t>(row) * p.width + w + x]));
            }
        }
    }
    return out;
}

TEST(OgvFrameConversion, EveryOutputModeMatchesTheReferenceConversion)
{
    tarn::test::ClipSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.frames = 2;
    // The right half is a mask running through the whole luma range, so the alpha pass sees every case.
    spec.luma = [](int x, int y, int) { return x < 32 ? 16 + (x * 5 + y * 3) % 220 : (x - 32) * 8 + y; };
    Bytes clipBytes = tarn::test::encodeClip(spec);
    // Theora is lossy, so the decoded luma is not exactly what spec.luma asked for. The expected
    // frames are therefore built from the same bytes decoded a second way, not from the formula.
    std::vector<tarn::test::Planes> reference = tarn::test::decodeBare(clipBytes);
    ASSERT_EQ(reference.size(), 2u);
    for (const ModeCase& c : modeCases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        auto clip = tarn::test::loadClip(clipBytes, c.mode, 2);
        EXPECT_EQ(clip->getUseAlpha(), c.alphaOffset >= 0);
        EXPECT_EQ(clip->getWidth(), c.alphaOffset >= 0 ? 32 : 64);
        ASSERT_TRUE(clip->decodeNextFrame());
        OgvVideoFrame* frame = clip->getNextFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frameNumber, 0);
        EXPECT_EQ(frame->getBytesPerPixel(), c.bytes);
        Bytes expected = expectedFrame(c, reference[0]);
        // Must hold before the copy below, which reads expected.size() bytes from the frame's
        // buffer.
        ASSERT_EQ(frame->getBufferSize(), expected.size());
        Bytes actual(frame->getBuffer(), frame->getBuffer() + expected.size());
        // Looks for the first differing byte instead of comparing the vectors, so a failure names
        // one position rather than printing thousands of bytes.
        size_t mismatch = 0;
        while (mismatch < expected.size() && expected[mismatch] == actual[mismatch])
        {
            ++mismatch;
        }
        EXPECT_EQ(mismatch, expected.size()) << "first difference at byte " << mismatch;
    }
}

// Two rows of four output pixels; the mask is the right half of the luma plane.
struct HandPlanes
{
    unsigned char y[2][8] = {{10, 20, 30, 40, 0, 16, 125, 235}, {50, 60, 70, 80, 17, 234, 255, 100}};
    // Four output pixels need two chroma samples; the two zeros belong to the mask half, and
    // seeing them in an output would mean the conversion read too far right.
    unsigned char cb[1][4] = {{101, 102, 0, 0}};
    unsigned char cr[1][4] = {{201, 202, 0, 0}};

    // The pointers lead into this object, so it has to outlive the conversion. The strides cover
    // all 8 luma columns while outputWidth is 4, which leaves the mask 4 columns to the right.
    OgvConversionParams params(unsigned char* output) const
    {
        OgvConversionParams p;
        p.y = &y[0][0];
        p.cb = &cb[0][0];
        p.cr = &cr[0][0];
        p.yStride = 8;
        p.cbStride = 4;
        p.crStride = 4;
        p.output = output;
        p.outputWidth = 4;
        p.outputHeight = 2;
        return p;
    }
};

TEST(OgvFrameConversion, AlphaPassStretchesVideoRangeLuma)
{
    HandPlanes planes;
    struct Case
    {
        int mode;
        int alphaByte;
    };
    const Case cases[] = {{TH_RGBA, 3}, {TH_ARGB, 0}, {TH_BGRA, 3}, {TH_ABGR, 0},
                          {TH_GREY3A, 3}, {TH_AGREY3, 0}, {TH_YUVA, 3}, {TH_AYUV, 0}};
    // Mask luma 0, 16, 125, 235 / 17, 234, 255, 100.
    const int alpha[2][4] = {{0, 0, 126, 255}, {1, 253, 255, 97}};
    for (const Case& c : cases)
    {
        // Sized for 4 x 2 pixels of four bytes, which makes a row 16 bytes long in the index
        // below.
        unsigned char out[2 * 4 * 4];
        std::memset(out, 0xFF, sizeof(out));
        ogvConvertFrame(c.mode, planes.params(out));
        for (int row = 0; row < 2; ++row)
        {
            for (int x = 0; x < 4; ++x)
            {
                EXPECT_EQ(out[row * 16 + x * 4 + c.alphaByte], alpha[row][x])
                    << "mode " << c.mode << " pixel " << x << "," << row;
            }
        }
    }
}

TEST(OgvFrameConversion, GreyAndYuvLayoutsPlaceTheirBytes)
{
    HandPlanes planes;
    // Large enough for the four-byte layouts. The three-byte TH_YUV fills only 24 of the 32 bytes,
    // and the first one after them shows whether the conversion wrote too far.
    unsigned char out[2 * 4 * 4];

    // The four pixels of a 2 × 2 block share one U and one V.
    std::memset(out, 0xEE, sizeof(out));
    ogvConvertFrame(TH_YUV, planes.params(out));
    const unsigned char yuv[] = {10, 101, 201, 20, 101, 201, 30, 102, 202, 40, 102, 202,
                                 50, 101, 201, 60, 101, 201, 70, 102, 202, 80, 102, 202};
    EXPECT_EQ(0, std::memcmp(out, yuv, sizeof(yuv)));
    EXPECT_EQ(out[sizeof(yuv)], 0xEE) << "wrote past the packed rows";

    // The pad byte keeps what the buffer held; alpha layouts leave the colour bytes intact.
    struct Case
    {
        int mode;
        unsigned char firstPixel[4];
    };
    // The first pixel has luma 10, chroma 101 and 201, and mask luma 0. So an alpha byte becomes
    // 0, while a pad byte stays at the 0xFF the buffer is filled with before each case.
    const Case cases[] = {
        {TH_YUVX, {10, 101, 201, 0xFF}}, {TH_XYUV, {0xFF, 10, 101, 201}}, {TH_AYUV, {0, 10, 101, 201}},
        {TH_GREY3X, {10, 10, 10, 0xFF}}, {TH_AGREY3, {0, 10, 10, 10}},    {TH_XGREY3, {0xFF, 10, 10, 10}},
    };
    for (const Case& c : cases)
    {
        std::memset(out, 0xFF, sizeof(out));
        ogvConvertFrame(c.mode, planes.params(out));
        EXPECT_EQ(0, std::memcmp(out, c.firstPixel, 4)) << "mode " << c.mode;
        // Pixel (1, 1): luma 60, chroma of the first block.
        const unsigned char* pixel = out + 16 + 4;
        // Luma comes first in the layouts whose extra byte is last, and second in those that begin
        // with alpha or padding.
        EXPECT_EQ(pixel[c.mode == TH_YUVX || c.mode == TH_GREY3X ? 0 : 1], 60) << "mode " << c.mode;
    }

    // libyuv's four-byte layouts leave 255 in the unused byte.
    std::memset(out, 0, sizeof(out));
    // The buffer was zeroed this time, so a 255 can only have been written by the conversion
    // itself.
    ogvConvertFrame(TH_BGRX, planes.params(out));
    for (int i = 3; i < 32; i += 4)
    {
        EXPECT_EQ(out[i], 255) << "byte " << i;
    }
}

} // namespace
