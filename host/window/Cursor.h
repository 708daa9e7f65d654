// Cursor images: decoding of ".cur" and ".ani" files and the cursor object a backend shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::window
{

struct CursorFrame
{
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint8_t> rgba; // width * height pixels, top row first, 4 bytes each (R, G, B, A)
};

// A still cursor has one frame and one step; an animated one shows its steps in order, each for its time.
struct CursorImage
{
    struct Step
    {
        int frame;
        int jiffies; // 1/60 s each
    };
    std::vector<CursorFrame> frames;
    std::vector<Step> steps;
};

// Decodes a cursor or icon file (".cur", ".ico") or an animated cursor (".ani"). On failure returns false and
// says why in error.
bool decodeCursor(const std::uint8_t* data, std::size_t size, CursorImage& image, std::string& error);

class Cursor
{
public:
    explicit Cursor(CursorImage image) : cursorImage(std::move(image)) {}
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    virtual ~Cursor();

    const CursorImage& image() const { return cursorImage; }
    // Step shown after the given time since the cursor was set, in milliseconds.
    std::size_t stepAt(std::uint64_t elapsedMs) const;

private:
    CursorImage cursorImage;
};

} // namespace host::window
