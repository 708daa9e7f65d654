// The test font opened with FreeType itself: what the text tests hold the library's glyphs against.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// A FreeType library and its face of DejaVu Sans, let go of together. Throws when either cannot be opened.
class ReferenceFace
{
public:
    ReferenceFace();
    ~ReferenceFace();
    ReferenceFace(const ReferenceFace&) = delete;
    ReferenceFace& operator=(const ReferenceFace&) = delete;

    FT_Face get() const { return face; }
    // A character rendered antialiased at a pixel height, asked for as the fonts ask for theirs (the real height of
    // the glyphs, not the em). The slot holds it until the face renders again. Throws when FreeType refuses.
    FT_GlyphSlot render(unsigned int code, int pixels) const;

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};
