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
// of any font, are dropped to make it, and their glyphs are drawn into a page again when next used. A page used
// since the current draw began is kept: the draw's quads refer to it.
class GlyphPages
{
public:
    static GlyphPages& instance();

    // Drops pages until one of the given bytes fits the budget, never keep nor a page the current draw used;
    // false when these alone leave too little room.
    bool makeRoom(int64_t bytes, const TextureContainer* keep);
    // A page of owner with a texture, counted until removed or dropped.
    void add(Font* owner, TextureContainer* page);
    // The owner lets go of the page itself; nothing when it is not counted.
    void remove(TextureContainer* page);
    // The page is used now.
    void touch(TextureContainer* page) { page->lastUse = ++clock; }
    // The counted page with that texture, if any, is used now.
    void touch(const lumen::Texture* texture);

    int64_t bytes() const { return heldBytes; }
    int count() const { return static_cast<int>(pages.size()); }
    // Changes whenever a page is dropped: glyph cells and textures remembered elsewhere may be gone.
    uint64_t generation() const { return dropped; }

    // A draw from its first glyph to its last quad: the pages it uses are kept until it ends.
    class Draw
    {
    public:
        Draw();
        ~Draw();
        Draw(const Draw&) = delete;
        Draw& operator=(const Draw&) = delete;
    };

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
    int drawDepth = 0;
    // The clock when the outermost draw began.
    uint64_t drawStart = 0;
};

} // namespace scrib
