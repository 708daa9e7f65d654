// The TrueType module: the FreeType library handle, faces per font, the system font table, glyph textures.
#pragma once

#include <cstdint>

#include "base/hcontainer.h"
#include "base/hstring.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace lumen
{
class Texture;
}

namespace scrib
{
class Font;
}

namespace scribttf
{

// The tag of the module's log lines.
inline constexpr const char* logTag = "scribttf";

void init();
void destroy();
// Throws when init has not run or failed.
FT_LibraryRec_* getLibrary();
void addFace(scrib::Font* font, FT_FaceRec_* face);
void removeFace(scrib::Font* font);
FT_FaceRec_* getFace(scrib::Font* font);
// Installed fonts by name, in name order; read from the system once.
harray<stratum::String> getSystemFonts();
// The absolute path of the installed font of exactly that name, "" when there is none.
stratum::String findSystemFontFile(const stratum::String& name);
// A 1024 x 1024 texture for glyphs: one byte of alpha when the render system has that format, else RGBA.
lumen::Texture* createGlyphTexture();
// The bytes of the texture createGlyphTexture makes; 0 without a render system, where it makes none.
int64_t glyphTextureBytes();

} // namespace scribttf
