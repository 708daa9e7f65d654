// Decoding of cursor and animated cursor files built byte by byte.
#include "host/window/Cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace host::window;
using Bytes = std::vector<std::uint8_t>;

namespace
{

void put16(Bytes& b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

void put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xFF);
}

void putTag(Bytes& b, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A bitmap entry: header, palette, colour rows bottom-up, mask rows bottom-up.
Bytes dib(int w, int h, int bpp, const Bytes& palette, const Bytes& rows, const Bytes& mask)
{
    Bytes b;
    put32(b, 40);
    put32(b, w);
    put32(b, h * 2);
    put16(b, 1);
    put16(b, bpp);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, static_cast<std::uint32_t>(palette.size() / 4));
    put32(b, 0);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), rows.begin(), rows.end());
    b.insert(b.end(), mask.begin(), mask.end());
    return b;
}

Bytes curFile(int type, int w, int h, int hotX, int hotY, const Bytes& image, std::uint32_t offsetShift = 0)
{
    Bytes b;
    put16(b, 0);
    put16(b, type);
    put16(b, 1);
    b.push_back(static_cast<std::uint8_t>(w));
    b.push_back(static_cast<std::uint8_t>(h));
    b.push_back(0);
    b.push_back(0);
    put16(b, hotX);
    put16(b, hotY);
    put32(b, static_cast<std::uint32_t>(image.size()));
    put32(b, 22 + offsetShift);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// 2x2, 32 bits: top-left red opaque, top-right green half, bottom row transparent blue.
Bytes rgbaCursor()
{
    Bytes rows = {
        255, 0, 0,   0,   255, 0,   0, 0,   // bottom row: blue, alpha 0
        0,   0, 255, 255, 0,   255, 0, 128, // top row: red, green
    };
    Bytes mask(8, 0);
    return curFile(2, 2, 2, 1, 0, dib(2, 2, 32, {}, rows, mask));
}

// 2x2, 1 bit: palette black/white, top row white, bottom row masked out.
Bytes monoCursor()
{
    Bytes palette = {0, 0, 0, 0, 255, 255, 255, 0};
    Bytes rows = {0x00, 0, 0, 0, 0xC0, 0, 0, 0}; // bottom: 00, top: 11
    Bytes mask = {0xC0, 0, 0, 0, 0x00, 0, 0, 0}; // bottom masked, top opaque
    return curFile(2, 2, 2, 0, 1, dib(2, 2, 1, palette, rows, mask));
}

Bytes chunk(const char* tag, const Bytes& body)
{
    Bytes b;
    putTag(b, tag);
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
    return b;
}

Bytes aniFile(std::uint32_t frames, std::uint32_t steps, std::uint32_t rate, const std::vector<Bytes>& icons,
              const std::vector<std::uint32_t>& rates, const std::vector<std::uint32_t>& seq)
{
    Bytes anih;
    put32(anih, 36);
    put32(anih, frames);
    put32(anih, steps);
    put32(anih, 0);
    put32(anih, 0);
    put32(anih, 0);
    put32(anih, 0);
    put32(anih, rate);
    put32(anih, 1 | (seq.empty() ? 0 : 2));
    Bytes body;
    putTag(body, "ACON");
    Bytes c = chunk("anih", anih);
    body.insert(body.end(), c.begin(), c.end());
    if (!rates.empty())
    {
        Bytes r;
        for (auto v : rates)
            put32(r, v);
        c = chunk("rate", r);
        body.insert(body.end(), c.begin(), c.end());
    }
    if (!seq.empty())
    {
        Bytes s;
        for (auto v : seq)
            put32(s, v);
        c = chunk("seq ", s);
        body.insert(body.end(), c.begin(), c.end());
    }
    Bytes list;
    putTag(list, "fram");
    for (const Bytes& icon : icons)
    {
        c = chunk("icon", icon);
        list.insert(list.end(), c.begin(), c.end());
    }
    c = chunk("LIST", list);
    body.insert(body.end(), c.begin(), c.end());
    Bytes file;
    putTag(file, "RIFF");
    put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A cursor file of entries that all name one 256 x 256 palette image failing on its last pixel (its index
// lies outside the one-colour palette). The entries differ in the length they give when lengthStep is set.
Bytes manyEntriesOfOneFailingImage(int entries, std::uint32_t lengthStep)
{
    const int side = 256;
    const std::size_t stride = side / 8;
    Bytes rows(stride * side, 0);
    rows[stride - 1] = 0x01; // the first stored row is the bottom one, read last; its last pixel
    const Bytes image = dib(side, side, 1, {0, 0, 0, 0}, rows, Bytes(4 * side * side / 32, 0));
    Bytes b;
    put16(b, 0);
    put16(b, 2);
    put16(b, static_cast<unsigned>(entries));
    const std::uint32_t offset = 6 + 16u * entries;
    for (int i = 0; i < entries; ++i)
    {
        b.insert(b.end(), {0, 0, 0, 0});
        put16(b, 0);
        put16(b, 0);
        put32(b, static_cast<std::uint32_t>(image.size()) + lengthStep * i);
        put32(b, offset);
    }
    b.insert(b.end(), image.begin(), image.end());
    b.resize(b.size() + lengthStep * entries, 0);
    return b;
}

bool decode(const Bytes& b, CursorImage& image, std::string& error)
{
    return decodeCursor(b.data(), b.size(), image, error);
}

} // namespace

TEST(Cursor, TrueColourCursorKeepsAlphaAndHotSpot)
{
    CursorImage image;
    std::string error;
    ASSERT_TRUE(decode(rgbaCursor(), image, error)) << error;
    ASSERT_EQ(1u, image.frames.size());
    const CursorFrame& f = image.frames[0];
    EXPECT_EQ(2, f.width);
    EXPECT_EQ(2, f.height);
    EXPECT_EQ(1, f.hotX);
    EXPECT_EQ(0, f.hotY);
    const Bytes expected = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 0, 0, 255, 0};
    EXPECT_EQ(expected, f.rgba);
}

TEST(Cursor, PaletteCursorTakesTransparencyFromTheMask)
{
    CursorImage image;
    std::string error;
    ASSERT_TRUE(decode(monoCursor(), image, error)) << error;
    const Bytes expected = {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(expected, image.frames[0].rgba);
    EXPECT_EQ(1, image.frames[0].hotY);
}

TEST(Cursor, MalformedFilesAreRefusedWithAReason)
{
    Bytes truncated = rgbaCursor();
    truncated.erase(truncated.end() - 12, truncated.end());
    Bytes shortRows = curFile(2, 2, 2, 0, 0, dib(2, 2, 32, {}, Bytes(12, 0), {}));
    Bytes outside = curFile(2, 2, 2, 0, 0, dib(2, 2, 32, {}, Bytes(16, 0), Bytes(8, 0)), 1000);
    Bytes png = curFile(2, 2, 2, 0, 0, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0});
    Bytes huge = curFile(2, 2, 2, 0, 0, dib(4000, 2, 32, {}, Bytes(16, 0), Bytes(8, 0)));
    Bytes badPaletteIndex =
        curFile(2, 2, 2, 0, 0, dib(2, 2, 1, {0, 0, 0, 0}, {0xC0, 0, 0, 0, 0xC0, 0, 0, 0}, Bytes(8, 0)));
    // Each file is refused by the check named, not by whichever check comes first.
    const struct
    {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "cursor file is too short"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a cursor file"},
        {"file ends inside its image", truncated, "cursor image lies outside the file"},
        {"pixel rows cut short", shortRows, "cursor image data is truncated"},
        {"image outside the file", outside, "cursor image lies outside the file"},
        {"png image", png, "PNG-compressed cursor images are not supported"},
        {"absurd size", huge, "cursor image size is invalid"},
        {"pixel outside the palette", badPaletteIndex, "cursor pixel refers outside the palette"},
        {"animation without frames", aniFile(0, 0, 10, {}, {}, {}), "animated cursor has no frames"},
        {"sequence names a missing frame", aniFile(1, 2, 10, {rgbaCursor()}, {}, {0, 5}),
         "animated cursor sequence refers to a missing frame"},
    };
    for (const auto& c : cases)
    {
        CursorImage image;
        std::string error;
        EXPECT_FALSE(decode(c.bytes, image, error)) << c.name;
        EXPECT_EQ(c.reason, error) << c.name;
    }
}

TEST(Cursor, EntriesSharingAFailingImageDecodeItOnce)
{
    // 4000 entries of one image: decoding each would use up the per-file budget and report that instead.
    CursorImage image;
    std::string error;
    EXPECT_FALSE(decode(manyEntriesOfOneFailingImage(4000, 0), image, error));
    EXPECT_EQ("cursor pixel refers outside the palette", error);
}

TEST(Cursor, WorkPerFileIsBounded)
{
    // Entries of distinct lengths over one failing image are distinct images; past the pixels of the largest
    // animation there can be, decoding stops.
    CursorImage image;
    std::string error;
    EXPECT_FALSE(decode(manyEntriesOfOneFailingImage(2000, 1), image, error));
    EXPECT_EQ("cursor file holds more image data than a cursor can use", error);
}

TEST(Cursor, AnimatedCursorFollowsItsSequenceAndRates)
{
    CursorImage image;
    std::string error;
    // Frames: rgba, mono. Steps: mono for 6 jiffies (100 ms), rgba for 12 (200 ms), mono for the default 3 (50 ms).
    ASSERT_TRUE(decode(aniFile(2, 3, 3, {rgbaCursor(), monoCursor()}, {6, 12}, {1, 0, 1}), image, error)) << error;
    ASSERT_EQ(2u, image.frames.size());
    ASSERT_EQ(3u, image.steps.size());
    EXPECT_EQ(1, image.steps[0].frame);
    EXPECT_EQ(0, image.steps[1].frame);
    EXPECT_EQ(6, image.steps[0].jiffies);
    EXPECT_EQ(12, image.steps[1].jiffies);
    EXPECT_EQ(3, image.steps[2].jiffies);
    Cursor cursor(image);
    EXPECT_EQ(0u, cursor.stepAt(0));
    EXPECT_EQ(0u, cursor.stepAt(99));
    EXPECT_EQ(1u, cursor.stepAt(100));
    EXPECT_EQ(2u, cursor.stepAt(300));
    EXPECT_EQ(0u, cursor.stepAt(350)); // the cycle of 21 jiffies repeats
}

TEST(Cursor, AnimationWithoutSequenceShowsFramesInOrder)
{
    CursorImage image;
    std::string error;
    ASSERT_TRUE(decode(aniFile(2, 2, 5, {monoCursor(), rgbaCursor()}, {}, {}), image, error)) << error;
    ASSERT_EQ(2u, image.steps.size());
    EXPECT_EQ(0, image.steps[0].frame);
    EXPECT_EQ(1, image.steps[1].frame);
    EXPECT_EQ(5, image.steps[1].jiffies);
}
