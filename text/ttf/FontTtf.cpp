// TrueType fonts: opening the face, sizing it and packing rendered glyphs into textures.
#include "text/ttf/FontTtf.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "platform/Image.h"
#include "platform/Texture.h"
#include "text/GlyphPages.h"
#include "text/ttf/GlyphBitmap.h"
#include "text/ttf/scribttf.h"

namespace scribttf
{

namespace
{

// Opens a font from a file or a copied stream, keeps its bytes in memory and turns characters into
// glyphs in two stages. loadGlyph reads only metrics, enough to measure text; getPage then has
// placeGlyph reserve a cell, render the bitmap and record its page in glyphPages. Cells fill a
// page in rows, tracked by penX, penY and rowHeight, and startPage opens another page within the
// shared budget. dropPage forgets where its glyphs were placed, so the next getPage renders them
// anew.
int roundUpPixels(FT_Pos value)
{
    // 26.6 values count 64ths of a pixel. Adding 63 before the shift rounds towards positive
    // infinity: 64 gives 1, 65 gives 2 and -200 (-3.125 pixels) gives -3.
    return static_cast<int>((value + 63) >> 6);
}

// FreeType's own words for its error codes, which its library gives only when built with them.
struct ErrorText
{
    int code;
    const char* text;
};
// The error header lists the codes again, through these, when its guard is lifted.
#undef FTERRORS_H_
// Turns each entry of the error list into one initializer of errorTexts; v is dropped because e
// already names the code.
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST
#define FT_ERROR_END_LIST
const ErrorText errorTexts[] = {
#include FT_ERRORS_H
};

stratum::String describeError(FT_Error error)
{
    for (const ErrorText& entry : errorTexts)
    {
        if (entry.code == error)
        {
            return stratum::format("%d (%s)", error, entry.text);
        }
    }
    return stratum::String(error);
}

} // namespace

FontTtf::FontTtf(const stratum::String& fontFile, const stratum::String& name, float height, float scale,
                 float lineHeight)
    : scrib::Font(name), fontFile(fontFile)
{
    initialize(name, height, scale, lineHeight);
    load();
}

FontTtf::FontTtf(const stratum::String& fontFile, const stratum::String& name, float height, float scale,
                 float lineHeight, float lineOffset)
    : scrib::Font(name), fontFile(fontFile)
{
    initialize(name, height, scale, lineHeight);
    // Set after initialize, which zeroes it, and before load, which would otherwise replace it
    // with the descender.
    this->lineOffset = lineOffset;
    lineOffsetGiven = true;
    load();
}

FontTtf::FontTtf(stratum::Stream& data, const stratum::String& name, float height, float scale, float lineHeight,
                 float lineOffset)
    : scrib::Font(name)
{
    initialize(name, height, scale, lineHeight);
    this->lineOffset = lineOffset;
    lineOffsetGiven = true;
    // The bytes must be in place before load: a filled fontData makes it skip the search for a
    // file.
    fontData.writeFrom(data);
    fontData.rewind();
    load();
}

FontTtf::~FontTtf()
{
    destroyTextureContainers();
    // FreeType reads a face opened from memory out of that buffer while it is open, so fontData is
    // cleared only after the face is removed.
    removeFace(this);
    fontData.clear();
}

void FontTtf::initialize(const stratum::String& newName, float newHeight, float newScale, float newLineHeight)
{
    name = newName;
    height = newHeight;
    scale = newScale;
    baseScale = newScale;
    lineHeight = newLineHeight;
    lineOffset = 0.0f;
    descender = 0.0f;
    penX = 0;
    penY = 0;
    rowHeight = 0;
    preloadAscii = true;
}

void FontTtf::load()
{
    if (fontData.size() == 0)
    {
        if (fontFile == "")
        {
            fontFile = findSystemFontFile(name);
            if (fontFile == "")
            {
                return;
            }
        }
        if (!stratum::Resource::exists(fontFile) && !stratum::File::exists(fontFile))
        {
            stratum::Log::error(logTag, "Could not find: " + fontFile);
            return;
        }
    }
    if (lineHeight == 0.0f)
    {
        lineHeight = height;
    }
    FT_Library library = getLibrary();
    if (fontData.size() == 0)
    {
        if (stratum::Resource::exists(fontFile))
        {
            stratum::Resource file;
            file.open(fontFile);
            fontData.writeFrom(file);
        }
        else
        {
            stratum::File file;
            file.open(fontFile);
            fontData.writeFrom(file);
        }
        fontData.rewind();
    }
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_MEMORY;
    // FreeType does not copy this memory, so fontData must stay unchanged while the face is in
    // use.
    arguments.memory_base = fontData.data();
    arguments.memory_size = static_cast<FT_Long>(fontData.size());
    FT_Face face = nullptr;
    const FT_Error error = FT_Open_Face(library, &arguments, 0, &face);
    if (error == FT_Err_Unknown_File_Format)
    {
        stratum::Log::error(logTag, "Format not supported in: " + fontFile);
        fontData.clear();
        return;
    }
    if (error != 0)
    {
        stratum::Log::error(logTag,
                            "Could not read face 0 in: " + fontFile + "; Error code: " + stratum::String(error));
        fontData.clear();
        return;
    }
    readAsFont = true;
    // Heights come from scripts too: one that is not a number or beyond FreeType's 26.6 range is refused like a
    // size FreeType rejects, before it is converted.
    const float pixels = std::floor(height + 0.5f);
    // A NaN height fails the first comparison. Dividing by 128 rather than 64 leaves a factor of
    // two spare, so the multiplication by 64 below cannot overflow.
    const bool representable =
        pixels >= 0.0f && pixels <= static_cast<float>(std::numeric_limits<FT_Long>::max() / 128);
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.width = 0;
    // Whole pixels in 26.6 units: a height of 23.6 becomes 24 pixels and a request of 1536.
    request.height = representable ? static_cast<FT_Long>(pixels) * 64 : 0;
    const FT_Error sizeError = representable ? FT_Request_Size(face, &request) : 0;
    if (!representable || sizeError != 0)
    {
        // With the height asked for and FreeType's reason: a bitmap font takes only the sizes it holds.
        stratum::Log::error(logTag, "Could not set font size in: " + fontFile +
                                        (representable ? stratum::format("; Height: %ld pixels; Error code: ",
                                                                         static_cast<long>(pixels)) +
                                                             describeError(sizeError)
                                                       : stratum::format("; Height: %g is out of range", height)));
        fontData.clear();
        FT_Done_Face(face);
        return;
    }
    // FreeType's descender is negative below the baseline and is stored here with its sign turned:
    // -200 in 26.6 units becomes 3.
    descender = static_cast<float>(-roundUpPixels(face->size->metrics.descender));
    if (!lineOffsetGiven)
    {
        lineOffset = descender;
    }
    // Registered before the preload, because loadGlyph gets its face through getFace(this).
    addFace(this, face);
    preloadAsciiMetrics();
    loaded = true;
}

void FontTtf::preloadAsciiMetrics()
{
    currentPage = nullptr;
    penX = 0;
    penY = 0;
    rowHeight = 0;
    if (!preloadAscii)
    {
        return;
    }
    // The quiet flag keeps missing characters out of absentTold, so they are still logged when a
    // text first asks for them.
    for (unsigned int each = 32; each <= 127; ++each)
    {
        loadGlyph(each, true);
    }
}

scrib::TextureContainer* FontTtf::getPage(unsigned int code)
{
    // A null result covers three outcomes: the character could not be loaded or rendered, no page
    // has room, or the glyph has no pixels, as with a space.
    if (!loadGlyph(code, false) || !placeGlyph(code))
    {
        return nullptr;
    }
    auto found = glyphPages.find(code);
    if (found == glyphPages.end())
    {
        return nullptr;
    }
    scrib::GlyphPages::instance().touch(found->second);
    return found->second;
}

bool FontTtf::hasChar(unsigned int code)
{
    // Answered from the metrics alone, so asking neither renders the glyph nor takes page space.
    return loadGlyph(code, false);
}

void FontTtf::dropPage(scrib::TextureContainer* page)
{
    // The page lists the codes placeGlyph put on it. A link left behind would make getPage return
    // a dropped page.
    for (unsigned int code : page->characters)
    {
        glyphPages.erase(code);
    }
    // With no current page, the next reserveCell starts a fresh one instead of writing into the
    // dropped page.
    if (page == currentPage)
    {
        currentPage = nullptr;
        penX = 0;
        penY = 0;
        rowHeight = 0;
    }
    scrib::Font::dropPage(page);
}

void FontTtf::tellRefused(unsigned int code)
{
    // One warning per font, naming the first refused character; otherwise each refused glyph would
    // log again whenever its text is drawn.
    if (refusalTold)
    {
        return;
    }
    refusalTold = true;
    stratum::Log::warning(logTag, stratum::format("Font '%s': text with character 0x%X is not drawn: the glyph pages "
                                                  "of all fonts hold at most %d MiB, all used by the text of this "
                                                  "frame and the last",
                                                  name.c_str(), code,
                                                  static_cast<int>(scrib::kMaxGlyphPageBytes >> 20)));
}

bool FontTtf::startPage(unsigned int code)
{
    scrib::GlyphPages& pages = scrib::GlyphPages::instance();
    // Room is asked for before the texture exists, using the expected size, so a refusal costs no
    // allocation.
    if (!pages.makeRoom(glyphTextureBytes(), currentPage))
    {
        tellRefused(code);
        return false;
    }
    lumen::Texture* texture = createGlyphTexture();
    // An RGBA texture where the alpha one failed takes more.
    if (texture != nullptr && !pages.makeRoom(texture->getByteSize(), currentPage))
    {
        delete texture;
        tellRefused(code);
        return false;
    }
    // The page is made even when the texture is null: layout goes on as if it were 1024 by 1024,
    // and writeGlyph skips the write.
    currentPage = new scrib::TextureContainer();
    currentPage->texture = texture;
    textureContainers.add(currentPage);
    pages.add(this, currentPage);
    penX = 0;
    penY = 0;
    rowHeight = 0;
    return true;
}

// Finds the place without advancing penX, so placeGlyph can still leave the cell unused if
// rendering fails.
bool FontTtf::reserveCell(unsigned int code, int width, int height)
{
    if (currentPage == nullptr && !startPage(code))
    {
        return false;
    }
    lumen::Texture* texture = currentPage->texture;
    if (texture != nullptr && !texture->isLoaded())
    {
        texture->load();
    }
    const int textureWidth = texture != nullptr ? texture->getWidth() : 1024;
    const int textureHeight = texture != nullptr ? texture->getHeight() : 1024;
    // The row is full: in a 1024 wide texture, penX at 1000 and a width of 30 would end at 1030.
    // The pen returns to the left edge, below the tallest cell of the finished row, and the new
    // row starts with this cell's height alone.
    if (textureWidth < penX + width)
    {
        penY += rowHeight;
        penX = 0;
        rowHeight = height;
    }
    else
    {
        rowHeight = std::max(rowHeight, height);
    }
    // rowHeight already counts this cell, so a tall glyph joining a started row can also push it
    // past the bottom and need a new page.
    if (textureHeight < penY + rowHeight)
    {
        stratum::Log::debug(logTag, stratum::format("Font '%s': character 0x%X does not fit, creating new texture.",
                                                    name.c_str(), code));
        if (!startPage(code))
        {
            return false;
        }
        rowHeight = height;
    }
    return true;
}

namespace
{

// Loads the character's outline or bitmap into the face's glyph slot, rendered when render is set; null when the
// face has no such character (absent set) or FreeType fails (logged).
FT_GlyphSlot loadSlot(FT_Face face, unsigned int code, bool render, bool quiet, const stratum::String& fontFile,
                      bool* absent = nullptr)
{
    FT_UInt index = 0;
    if (face != nullptr && face->charmap != nullptr)
    {
        // A no-break space is looked up as an ordinary space, so it works in faces that have no
        // glyph for it.
        index = FT_Get_Char_Index(face, code == 0xA0 ? 0x20 : code);
    }
    // FreeType returns 0 for a character the charmap lacks; a missing face or charmap ends the
    // same way.
    if (index == 0)
    {
        if (absent != nullptr)
        {
            *absent = true;
        }
        if (!quiet && code > 31)
        {
            stratum::Log::debug(logTag,
                                stratum::format("Character '0x%X' does not exist in: %s", code, fontFile.c_str()));
        }
        return nullptr;
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
    {
        stratum::Log::error(logTag, "Could not load glyph from: " + fontFile);
        return nullptr;
    }
    FT_GlyphSlot slot = face->glyph;
    if (render && slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
    {
        stratum::Log::error(logTag, "Could not render glyph from: " + fontFile);
        return nullptr;
    }
    // The slot belongs to the face and its next load overwrites it, so callers must take what they
    // need before that.
    return slot;
}

// A cell is the bitmap with a two-texel margin on each side.
constexpr int cellMargin = 2;

bool hasPixels(const scrib::CharacterDefinition& definition)
{
    // A space has an empty bitmap, so its rect is just the margins, 4 by 4, and it takes no cell.
    return definition.rect.w > 2 * cellMargin && definition.rect.h > 2 * cellMargin;
}

// At most width x rows of the bitmap: the cell was sized from the metrics before the glyph was rendered.
void writeGlyph(lumen::Texture* texture, const FT_Bitmap& bitmap, int x, int y, int width, int rows)
{
    const int bitmapWidth = static_cast<int>(bitmap.width);
    const int bitmapRows = static_cast<int>(bitmap.rows);
    harray<unsigned char> coverage;
    if (texture != nullptr && bitmapWidth > 0 && bitmapRows > 0 && copyGlyphCoverage(bitmap, coverage))
    {
        texture->write(0, 0, std::min(bitmapWidth, width), std::min(bitmapRows, rows), x + cellMargin,
                       y + cellMargin, coverage.data(), bitmapWidth, bitmapRows, lumen::Image::FORMAT_ALPHA);
    }
}

} // namespace

bool FontTtf::placeGlyph(unsigned int code)
{
    auto known = characters.find(code);
    // True also means there is nothing to do. Without the glyphPages test, a glyph already placed
    // would take a second cell.
    if (known == characters.end() || !hasPixels(known->second) || glyphPages.find(code) != glyphPages.end())
    {
        return true;
    }
    scrib::CharacterDefinition& definition = known->second;
    const int cellWidth = static_cast<int>(definition.rect.w);
    const int cellHeight = static_cast<int>(definition.rect.h);
    // Room first: a glyph that finds none is not rendered for nothing.
    if (!reserveCell(code, cellWidth, cellHeight))
    {
        return false;
    }
    FT_GlyphSlot slot = loadSlot(getFace(this), code, true, false, fontFile);
    if (slot == nullptr)
    {
        // The pen has not moved and no page is recorded, so the next glyph can use the cell and
        // getPage returns null.
        return true;
    }
    scrib::GlyphPages::instance().countRasterised();
    writeGlyph(currentPage->texture, slot->bitmap, penX, penY, cellWidth - 2 * cellMargin,
               cellHeight - 2 * cellMargin);
    // The rect starts at the cell's corner, margin included. A 10 by 14 bitmap at pen (100, 40)
    // gets a 14 by 18 cell there, its pixels start at (102, 42), and penX moves to 114.
    definition.rect.x = static_cast<float>(penX);
    definition.rect.y = static_cast<float>(penY);
    penX += cellWidth;
    currentPage->characters.add(code);
    glyphPages[code] = currentPage;
    scrib::GlyphPages::instance().touch(currentPage);
    return true;
}

bool FontTtf::loadGlyph(unsigned int code, bool quiet)
{
    if (characters.find(code) != characters.end())
    {
        return true;
    }
    FT_Face face = getFace(this);
    // Loading sets the bitmap's size and place as rendering will make them, for outlines too: measuring text
    // renders nothing.
    // A text drawn again asks again for what the face lacks: the log tells each character once.
    const bool told = absentTold.find(code) != absentTold.end();
    bool absent = false;
    FT_GlyphSlot slot = loadSlot(face, code, false, quiet || told, fontFile, &absent);
    if (slot == nullptr)
    {
        // Recorded only for requests that may log: a quiet one must not silence the first message
        // of a later one.
        if (absent && !quiet)
        {
            absentTold.insert(code);
        }
        return false;
    }
    const int bitmapWidth = static_cast<int>(slot->bitmap.width);
    const int bitmapRows = static_cast<int>(slot->bitmap.rows);
    // With a height of 20 and a descender of -5 pixels the baseline lies 15 pixels below the top.
    const int baseline = static_cast<int>(height) + roundUpPixels(face->size->metrics.descender);
    const int ascent = roundUpPixels(face->size->metrics.ascender);
    const int top = baseline - slot->bitmap_top;
    const int overshoot = std::max(0, -top);
    const int topOffset = std::max(0, top);
    scrib::CharacterDefinition definition;
    // The size is final, but x and y stay 0 until placeGlyph gives the glyph a cell.
    definition.rect = planar::Rectangle(0.0f, 0.0f, static_cast<float>(bitmapWidth + 2 * cellMargin),
                                        static_cast<float>(bitmapRows + 2 * cellMargin));
    definition.bearingX = static_cast<float>(roundUpPixels(slot->metrics.horiBearingX));
    // overshoot and topOffset split top by its sign, so the sum reduces to bitmap_top - ascent.
    // With baseline 15, ascent 18 and bitmap_top 12, top is 3 and the result 15 + 0 - 18 - 3 = -6;
    // with bitmap_top 17, top is -2 and it is 15 + 2 - 18 - 0 = -1.
    definition.offsetY = static_cast<float>(baseline + overshoot - ascent - topOffset);
    definition.advance = static_cast<float>(roundUpPixels(slot->metrics.horiAdvance));
    // The outer texel of the two-texel margin never reaches a filtered sample at scales of one half and up; the
    // inner one does only at fractional positions and scales.
    definition.margin = 1.0f;
    definition.filterMargin = 1.0f;
    characters[code] = definition;
    return true;
}

} // namespace scribttf
