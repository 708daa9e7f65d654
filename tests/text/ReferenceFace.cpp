// The test font opened with FreeType itself.
#include "tests/text/ReferenceFace.h"

#include <stdexcept>
#include <string>

#include "tests/text/SystemFonts.h"

namespace
{

// Opens the test font through FreeType and renders single characters from it, turning a nonzero
// FreeType error into an exception that names the failed call and the font file.
void check(FT_Error error, const char* what)
{
    if (error != 0)
    {
        throw std::runtime_error(std::string(what) + " failed for " + dejaVuSans + ": FreeType error " +
                                 std::to_string(error));
    }
}

} // namespace

ReferenceFace::ReferenceFace()
{
    check(FT_Init_FreeType(&library), "FT_Init_FreeType");
    if (const FT_Error error = FT_New_Face(library, dejaVuSans, 0, &face); error != 0)
    {
        // A destructor does not run when its constructor throws, so the library is released here
        // before check() throws.
        FT_Done_FreeType(library);
        check(error, "FT_New_Face");
    }
}

ReferenceFace::~ReferenceFace()
{
    // The face goes first: releasing the library also frees the faces opened from it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

FT_GlyphSlot ReferenceFace::render(unsigned int code, int pixels) const
{
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    // FreeType takes the height in 1/64 pixel, so 32 pixels are asked for as 2048.
    request.height = pixels * 64;
    check(FT_Request_Size(face, &request), "FT_Request_Size");
    // A character the font lacks gets index 0, which renders the missing-glyph shape instead of
    // throwing.
    check(FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_DEFAULT), "FT_Load_Glyph");
    check(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), "FT_Render_Glyph");
    return face->glyph;
}
