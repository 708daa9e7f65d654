// scrib::GlyphPages: the glyph textures of every font under one budget; the least recently used go first.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "text/Font.h"

namespace scrib
{

// The bytes the pixels of all fonts' glyph pages may take together (a 1024 x 1024 page of one byte a texel is one
// MiB, the device's copy as much again): a large font showing many characters, or a new font every frame, would
// otherwise grow without end.
inline constexpr int64_t kMaxGlyphPageBytes = int64_t(64) << 20;

// Main thread only, as all text is. A font asks for room before it makes a page; the pages used least recently,
// of any font, are dropped to make it, and their glyphs are drawn into a page again when next used. A page drawn
// in the current frame or the one before is kept: the texts shown now keep their glyphs, so texts that together
// need more than the budget do not drop each other's pages every frame, and a frame draws at most the budget's
// worth of glyphs into pages. Frames are those the render system presented.
class GlyphPages
{
public:
    static GlyphPages& instance();

    // Drops pages until one of the given bytes fits the budget, never keep nor a page drawn in this frame or the
    // one before; false (a refusal) when these alone leave too little room.
    bool makeRoom(int64_t bytes, const TextureContainer* keep);
    // A page of owner with a texture, counted until removed or dropped.
    void add(Font* owner, TextureContainer* page);
    // The owner lets go of the page itself; nothing when it is not counted.
    void remove(TextureContainer* page);
    // The page is used now, in this frame.
    void touch(TextureContainer* page);
    // The counted page with that texture, if any, is used now.
    void touch(const lumen::Texture* texture);
    // A font drew a glyph's pixels, to go into a page.
    void countRasterised() { ++rasterised; }

    int64_t bytes() const { return heldBytes; }
    int count() const { return static_cast<int>(pages.size()); }
    // Changes whenever a page is dropped: glyph cells and textures remembered elsewhere may be gone.
    uint64_t generation() const { return dropped; }
    // Glyphs drawn into pages, and times makeRoom found too little room, since the process started.
    uint64_t rasterisedGlyphs() const { return rasterised; }
    uint64_t refusals() const { return refused; }

private:
    struct Page
    {
        Font* owner = nullptr;
        TextureContainer* page = nullptr;
        int64_t bytes = 0;
    };
    std::unordered_map<const lumen::Texture*, Page> pages;
    int64_t heldBytes = 0;
    uint64_t clock = 0;
    uint64_t dropped = 0;
    uint64_t rasterised = 0;
    uint64_t refused = 0;
};

} // namespace scrib
