// Decoding of cursor, icon and animated cursor files into RGBA frames.
#include "host/window/Cursor.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace host::window
{
namespace
{

// Turns the bytes of a still or animated cursor file into top-down RGBA frames and a list of timed
// steps, and finds the step due at a given time. decodeCursor picks the path from the leading tag:
// decodeAni for RIFF data, decodeIconFile for the rest. decodeAni hands each embedded icon to
// decodeIconFile, which tries its directory entries through decodeDib. One pixel budget, set up
// per decodeCursor call, is passed by reference down the whole chain, so the cost is limited per
// file and not per image. A failure comes back as false with its text in error.
constexpr int MaxSide = 256;
constexpr std::uint32_t MaxFrames = 1024;
// Limits the rate and sequence lists, whose further entries are dropped; a header step count above
// it is replaced by a count taken from the data.
constexpr std::uint32_t MaxSteps = 4096;
// Pixels one file may make the decoder visit, failed images included: every frame of the largest
// animation there can be, and no more.
constexpr std::uint64_t MaxPixelsPerFile = static_cast<std::uint64_t>(MaxFrames) * MaxSide * MaxSide;
// decodeIconFile recognises this failure by comparing the text, so no other message may read the
// same.
const char* const TooMuchWork = "cursor file holds more image data than a cursor can use";

std::uint16_t u16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const std::uint8_t* p)
{
    // Each byte is widened before its shift, because p[3] << 24 on a promoted int could reach the
    // sign bit. Bytes 28 00 00 00 give 40.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

// One device-independent bitmap with its transparency mask, as stored in a cursor or icon entry.
bool decodeDib(const std::uint8_t* p, std::size_t n, CursorFrame& frame, std::uint64_t& pixelBudget,
               std::string& error)
{
    // Tested before the header length, so that even a very short PNG gets its own message instead
    // of being called truncated.
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::memcmp(p, png, 8) == 0)
        return fail(error, "PNG-compressed cursor images are not supported");
    if (n < 40)
        return fail(error, "cursor image header is truncated");
    const std::uint32_t headerSize = u32(p);
    const auto width = static_cast<std::int32_t>(u32(p + 4));
    const auto doubleHeight = static_cast<std::int32_t>(u32(p + 8));
    const int bpp = u16(p + 14);
    const std::uint32_t compression = u32(p + 16);
    const std::uint32_t colorsUsed = u32(p + 32);
    // The header may be longer than 40 bytes, as the palette is located by this size. Keeping it
    // within n also keeps the offset sums below small.
    if (headerSize < 40 || headerSize > n)
        return fail(error, "cursor image header is invalid");
    // The stored height counts the colour rows and the mask rows together, so a 32 by 32 image
    // says 64. A value of 1 would halve to zero rows, and negative heights are refused.
    if (width <= 0 || width > MaxSide || doubleHeight <= 0 || doubleHeight / 2 > MaxSide || doubleHeight < 2)
        return fail(error, "cursor image size is invalid");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return fail(error, "cursor image bit depth is not supported");
    if (compression != 0)
        return fail(error, "compressed cursor images are not supported");
    const int height = doubleHeight / 2;
    std::size_t colors = 0;
    if (bpp <= 8)
    {
        // Zero colours used means a full palette, for example 16 entries at 4 bits per pixel.
        colors = colorsUsed != 0 ? colorsUsed : (1u << bpp);
        if (colors > (1u << bpp))
            return fail(error, "cursor palette is too large");
    }
    const std::size_t paletteOffset = headerSize;
    const std::size_t xorOffset = paletteOffset + colors * 4;
    // Rows are padded to whole 4-byte units: 10 pixels at 24 bits take 30 bytes and are stored in
    // 32. The mask row follows the same rule at 1 bit per pixel.
    const std::size_t xorStride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    const std::size_t andStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t andOffset = xorOffset + xorStride * height;
    if (andOffset > n)
        return fail(error, "cursor image data is truncated");
    // Only 32-bit images may come without a mask, since they can carry their transparency in the
    // alpha byte.
    const bool hasMask = andOffset + andStride * height <= n;
    if (!hasMask && bpp != 32)
        return fail(error, "cursor image mask is truncated");
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    // Charged before the frame is allocated or any pixel read, and not given back if the image
    // fails later.
    if (pixels > pixelBudget)
        return fail(error, TooMuchWork);
    pixelBudget -= pixels;

    frame.width = width;
    frame.height = height;
    frame.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row)
    {
        // Rows are stored bottom-up.
        const std::uint8_t* src = p + xorOffset + xorStride * (height - 1 - row);
        const std::uint8_t* mask = hasMask ? p + andOffset + andStride * (height - 1 - row) : nullptr;
        for (int x = 0; x < width; ++x)
        {
            std::uint8_t b = 0, g = 0, r = 0, a = 255;
            if (bpp == 32)
            {
                b = src[x * 4];
                g = src[x * 4 + 1];
                r = src[x * 4 + 2];
                a = src[x * 4 + 3];
                anyAlpha = anyAlpha || a != 0;
            }
            else if (bpp == 24)
            {
                b = src[x * 3];
                g = src[x * 3 + 1];
                r = src[x * 3 + 2];
            }
            else
            {
                const int perByte = 8 / bpp;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits per pixel, x
                // = 0 shifts by 4 and x = 1 by 0.
                const int shift = (perByte - 1 - x % perByte) * bpp;
                const std::size_t index = (src[x / perByte] >> shift) & ((1u << bpp) - 1);
                // Possible when the file declares a short palette: with 10 colours at 4 bits,
                // index 12 would read past the palette into pixel data.
                if (index >= colors)
                    return fail(error, "cursor pixel refers outside the palette");
                const std::uint8_t* c = p + paletteOffset + index * 4;
                b = c[0];
                g = c[1];
                r = c[2];
            }
            if (bpp != 32 && mask && ((mask[x / 8] >> (7 - x % 8)) & 1))
            {
                // A set mask bit is see-through; with a colour it would invert the screen, which we draw as black.
                a = (r | g | b) != 0 ? 255 : 0;
                r = g = b = 0;
            }
            std::uint8_t* dst = &frame.rgba[(static_cast<std::size_t>(row) * width + x) * 4];
            dst[0] = r;
            dst[1] = g;
            dst[2] = b;
            dst[3] = a;
        }
    }
    // This has to wait until all pixels are read, because a single non-zero alpha byte anywhere
    // keeps the stored alpha and leaves the mask unused.
    if (bpp == 32 && !anyAlpha && hasMask)
    {
        // Old 32-bit images leave alpha empty and rely on the mask.
        for (int row = 0; row < height; ++row)
        {
            const std::uint8_t* mask = p + andOffset + andStride * (height - 1 - row);
            for (int x = 0; x < width; ++x)
                frame.rgba[(static_cast<std::size_t>(row) * width + x) * 4 + 3] =
                    ((mask[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
        }
    }
    return true;
}

// A cursor or icon file: the largest image that decodes.
bool decodeIconFile(const std::uint8_t* p, std::size_t n, CursorFrame& frame, std::uint64_t& pixelBudget,
                    std::string& error)
{
    // Type 1 is an icon and type 2 a cursor; both share the directory layout, and the type decides
    // below where the hot spot comes from.
    if (n < 6 || u16(p) != 0 || (u16(p + 2) != 1 && u16(p + 2) != 2))
        return fail(error, "not a cursor file");
    const bool isCursor = u16(p + 2) == 2;
    const std::size_t count = u16(p + 4);
    if (count == 0)
        return fail(error, "cursor file holds no image");
    if (6 + count * 16 > n)
        return fail(error, "cursor directory is truncated");
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    auto side = [&](std::size_t i, int field)
    {
        // The directory stores each side in one byte, so 256 is written as 0.
        const int v = p[6 + i * 16 + field];
        return v == 0 ? 256 : v;
    };
    // The directory sizes only set the order of attempts; the frame's real size comes from the
    // bitmap header. Entries of equal area keep their file order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return side(a, 0) * side(a, 1) > side(b, 0) * side(b, 1); });
    std::string firstError;
    // Entries may share their image: one that failed is not decoded again.
    std::set<std::pair<std::uint32_t, std::uint32_t>> failed;
    for (std::size_t i : order)
    {
        const std::uint8_t* e = p + 6 + i * 16;
        const std::uint32_t length = u32(e + 8);
        const std::uint32_t offset = u32(e + 12);
        // Written as a subtraction because offset + length could wrap where std::size_t has 32
        // bits. The first test keeps n - offset from going below zero.
        if (offset > n || length > n - offset)
        {
            if (firstError.empty())
                firstError = "cursor image lies outside the file";
            continue;
        }
        if (failed.count({offset, length}) != 0)
            continue;
        CursorFrame candidate;
        std::string why;
        if (!decodeDib(p + offset, length, candidate, pixelBudget, why))
        {
            if (firstError.empty())
                firstError = why;
            // A spent budget ends the search instead of moving on to smaller entries.
            if (why == TooMuchWork)
                return fail(error, TooMuchWork);
            failed.insert({offset, length});
            continue;
        }
        if (isCursor)
        {
            // A hot spot outside the image is pulled to its last column or row: 40 in a
            // 32-pixel-wide image becomes 31.
            candidate.hotX = std::min<int>(u16(e + 4), candidate.width - 1);
            candidate.hotY = std::min<int>(u16(e + 6), candidate.height - 1);
        }
        else
        {
            // In an icon entry these two fields do not hold a hot spot, so the centre is used.
            candidate.hotX = candidate.width / 2;
            candidate.hotY = candidate.height / 2;
        }
        frame = std::move(candidate);
        return true;
    }
    // Reports the first failure met, which belongs to the entry listed as largest. It cannot be
    // empty here, as the first entry either returned or recorded a reason.
    return fail(error, firstError.c_str());
}

// Relies on decodeCursor having checked the 12-byte RIFF and ACON head. Chunks are first collected
// in whatever order they come; only then are the header values checked and the steps built.
bool decodeAni(const std::uint8_t* p, std::size_t n, CursorImage& image, std::uint64_t& pixelBudget,
               std::string& error)
{
    // The RIFF size leaves out its own 8-byte head. Bytes after the declared end are ignored, and
    // a size beyond the file is cut to it.
    std::size_t end = 8 + static_cast<std::size_t>(u32(p + 4));
    end = std::min(end, n);
    bool haveHeader = false;
    std::uint32_t frameCount = 0, stepCount = 0, displayRate = 0, flags = 0;
    std::vector<std::uint32_t> rates, sequence;
    std::vector<CursorFrame> frames;
    std::size_t pos = 12;
    while (pos + 8 <= end)
    {
        const std::uint8_t* id = p + pos;
        const std::size_t length = u32(p + pos + 4);
        const std::size_t body = pos + 8;
        if (length > end - body)
            return fail(error, "animated cursor chunk is truncated");
        if (std::memcmp(id, "anih", 4) == 0)
        {
            if (length < 36)
                return fail(error, "animated cursor header is truncated");
            frameCount = u32(p + body + 4);
            stepCount = u32(p + body + 8);
            displayRate = u32(p + body + 28);
            flags = u32(p + body + 32);
            haveHeader = true;
        }
        else if (std::memcmp(id, "rate", 4) == 0 || std::memcmp(id, "seq ", 4) == 0)
        {
            auto& list = id[0] == 'r' ? rates : sequence;
            list.clear();
            for (std::size_t i = 0; i + 4 <= length && list.size() < MaxSteps; i += 4)
                list.push_back(u32(p + body + i));
        }
        else if (std::memcmp(id, "LIST", 4) == 0 && length >= 4 && std::memcmp(p + body, "fram", 4) == 0)
        {
            std::size_t sub = body + 4;
            const std::size_t listEnd = body + length;
            while (sub + 8 <= listEnd)
            {
                const std::size_t subLength = u32(p + sub + 4);
                if (subLength > listEnd - sub - 8)
                    return fail(error, "animated cursor frame is truncated");
                if (std::memcmp(p + sub, "icon", 4) == 0)
                {
                    if (frames.size() >= MaxFrames)
                        return fail(error, "animated cursor has too many frames");
                    CursorFrame frame;
                    if (!decodeIconFile(p + sub + 8, subLength, frame, pixelBudget, error))
                        return false;
                    frames.push_back(std::move(frame));
                }
                // Chunks start on even offsets, so an odd length is followed by a pad byte: length
                // 5 advances by 8 + 5 + 1 = 14.
                sub += 8 + subLength + (subLength & 1);
            }
        }
        pos = body + length + (length & 1);
    }
    if (!haveHeader)
        return fail(error, "animated cursor has no header");
    // Bit 0 says that the frames are whole icon or cursor files, the only form decodeIconFile can
    // read.
    if ((flags & 1) == 0)
        return fail(error, "animated cursors with raw bitmap frames are not supported");
    if (frames.empty())
        return fail(error, "animated cursor has no frames");
    // Done before the steps are built, so a sequence entry naming a dropped frame is refused
    // below.
    if (frameCount != 0 && frameCount < frames.size())
        frames.resize(frameCount);
    if (stepCount == 0 || stepCount > MaxSteps)
        stepCount = static_cast<std::uint32_t>(sequence.empty() ? frames.size() : sequence.size());
    image.frames = std::move(frames);
    image.steps.clear();
    for (std::uint32_t i = 0; i < stepCount; ++i)
    {
        // Without a sequence, step i shows frame i; with one, the steps end where it ends, even if
        // the header promised more.
        std::uint32_t frame = i;
        if (!sequence.empty())
        {
            if (i >= sequence.size())
                break;
            frame = sequence[i];
        }
        if (frame >= image.frames.size())
            return fail(error, "animated cursor sequence refers to a missing frame");
        // Steps without a rate of their own use the header's. The lower bound gives each step at
        // least one jiffy, so the total in stepAt is not zero; the upper one is 100 seconds.
        const std::uint32_t rate = i < rates.size() ? rates[i] : displayRate;
        image.steps.push_back({static_cast<int>(frame), static_cast<int>(std::clamp<std::uint32_t>(rate, 1, 6000))});
    }
    return true;
}

} // namespace

bool decodeCursor(const std::uint8_t* data, std::size_t size, CursorImage& image, std::string& error)
{
    // 12 bytes cover the RIFF tag, the size and the form type, which are read below and in
    // decodeAni without further checks.
    if (data == nullptr || size < 12)
        return fail(error, "cursor file is too short");
    std::uint64_t pixelBudget = MaxPixelsPerFile;
    if (std::memcmp(data, "RIFF", 4) == 0)
    {
        if (std::memcmp(data + 8, "ACON", 4) != 0)
            return fail(error, "not an animated cursor file");
        return decodeAni(data, size, image, pixelBudget, error);
    }
    CursorFrame frame;
    if (!decodeIconFile(data, size, frame, pixelBudget, error))
        return false;
    image.frames.assign(1, std::move(frame));
    image.steps.assign(1, {0, 0});
    return true;
}

Cursor::~Cursor() = default;

std::size_t Cursor::stepAt(std::uint64_t elapsedMs) const
{
    const auto& steps = cursorImage.steps;
    // Also covers an image with no steps at all, so a result of 0 does not prove that a step
    // exists.
    if (steps.size() <= 1)
        return 0;
    std::uint64_t total = 0;
    for (const auto& s : steps)
        total += static_cast<std::uint64_t>(s.jiffies);
    if (total == 0)
        return 0;
    // The steps repeat endlessly. With steps of 10, 10 and 20 jiffies, 500 ms is 30 jiffies; the
    // loop takes off 10 and 10, and the remaining 10 falls in step 2.
    std::uint64_t t = (elapsedMs * 60 / 1000) % total;
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        if (t < static_cast<std::uint64_t>(steps[i].jiffies))
            return i;
        t -= static_cast<std::uint64_t>(steps[i].jiffies);
    }
    return steps.size() - 1;
}

} // namespace host::window
