// The TrueType module's FreeType handle, face registry, system font table and glyph textures.
#include "text/ttf/scribttf.h"

#include <map>
#include <set>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/hexception.h"
#include "base/hlog.h"
#include "host/sys/FontList.h"
#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "text/Font.h"

namespace scribttf
{

namespace
{

// Holds the one FreeType library handle and the map from fonts to their faces, and serves the
// system font names and glyph textures. init opens the handle, and getLibrary throws while there
// is none. A face registered with addFace is freed here, either alone through removeFace or with
// the remaining ones in destroy. The system font table does not depend on the handle: the first
// lookup fills it, and it outlives destroy. createGlyphTexture and glyphTextureBytes share one
// test for the alpha format, so a change to the format choice concerns both.
constexpr int glyphTextureSize = 1024;

// Null before init, after a failed init and after destroy.
FT_Library library = nullptr;
// Owns the faces: an entry leaves the map only together with FT_Done_Face.
std::map<scrib::Font*, FT_Face> faces;
// Fonts whose faces went with the library at destroy: deleting them afterwards (the engine stop deletes the fonts
// after this module) finds no face, which is then no fault.
std::set<scrib::Font*> releasedByDestroy;
bool systemFontsRead = false;
std::map<stratum::String, stratum::String> systemFonts;

void readSystemFonts()
{
    if (systemFontsRead)
    {
        return;
    }
    // Set before the read, so a failed read is logged once and not repeated; later lookups then
    // find an empty table.
    systemFontsRead = true;
    std::vector<host::sys::SystemFont> list;
    if (!host::sys::listSystemFonts(list))
    {
        stratum::Log::error(logTag, "Could not read the system font list!");
        return;
    }
    // The list is sorted by name, then file: the first file of a name wins.
    for (const host::sys::SystemFont& font : list)
    {
        systemFonts.emplace(stratum::String(font.name), stratum::String(font.file));
    }
}

} // namespace

void init()
{
    stratum::Log::writePlain(logTag, "Initializing ScribTTF");
    // The set holds bare pointers from an earlier run. A new font could get the same address, and
    // its missing face would then go unreported.
    releasedByDestroy.clear();
    if (FT_Init_FreeType(&library) != 0)
    {
        library = nullptr;
        stratum::Log::error(logTag, "Could not initialize FreeType library!");
    }
}

void destroy()
{
    stratum::Log::writePlain(logTag, "Destroying ScribTTF");
    for (auto& entry : faces)
    {
        // Faces must go before the library, because FT_Done_FreeType frees the faces it still has
        // and a later FT_Done_Face would touch freed memory.
        FT_Done_Face(entry.second);
        releasedByDestroy.insert(entry.first);
    }
    faces.clear();
    if (library != nullptr)
    {
        FT_Done_FreeType(library);
        library = nullptr;
    }
    else
    {
        stratum::Log::error(logTag, "Could not finalize FreeType library!");
    }
}

FT_Library getLibrary()
{
    if (library == nullptr)
    {
        throw stratum::_Exception("ScribTTF not initialized!", "scribttf", 193);
    }
    return library;
}

void addFace(scrib::Font* font, FT_Face face)
{
    // The first registration wins. A second face for the same font is neither stored nor freed
    // here, so it stays with the caller.
    if (faces.find(font) != faces.end())
    {
        stratum::Log::error(logTag, "Cannot add Face for Font Resource: " + font->getName());
        return;
    }
    faces[font] = face;
}

void removeFace(scrib::Font* font)
{
    auto found = faces.find(font);
    if (found == faces.end())
    {
        // Erasing the entry excuses a font only once; a second removal of the same font gives the
        // warning.
        if (releasedByDestroy.erase(font) == 0)
        {
            stratum::Log::warning(logTag, "No Face registered for Font: " + font->getName());
        }
        return;
    }
    FT_Done_Face(found->second);
    faces.erase(found);
}

FT_Face getFace(scrib::Font* font)
{
    // Looked up with find, since operator[] would insert a null face that destroy would later pass
    // to FT_Done_Face.
    auto found = faces.find(font);
    return found != faces.end() ? found->second : nullptr;
}

harray<stratum::String> getSystemFonts()
{
    readSystemFonts();
    harray<stratum::String> result;
    for (const auto& entry : systemFonts)
    {
        result.add(entry.first);
    }
    return result;
}

stratum::String findSystemFontFile(const stratum::String& name)
{
    readSystemFonts();
    auto found = systemFonts.find(name);
    return found != systemFonts.end() ? found->second : stratum::String();
}

namespace
{

bool hasAlphaTextures(lumen::RenderSystem* system)
{
    const lumen::RenderSystem::Caps caps = system->getCaps();
    bool alpha = false;
    for (lumen::Image::Format format : caps.textureFormats)
    {
        alpha = alpha || format == lumen::Image::FORMAT_ALPHA;
    }
    return alpha;
}

} // namespace

int64_t glyphTextureBytes()
{
    lumen::RenderSystem* system = lumen::mainRenderSystem;
    if (system == nullptr)
    {
        return 0;
    }
    const lumen::Image::Format format = hasAlphaTextures(system)
                                            ? lumen::Image::FORMAT_ALPHA
                                            : system->getNativeTextureFormat(lumen::Image::FORMAT_RGBA);
    // The cast comes first so that the whole product is 64-bit. At one byte per pixel it is 1024 *
    // 1024 * 1 = 1048576, at four bytes 4194304.
    return int64_t(glyphTextureSize) * glyphTextureSize * lumen::Image::getFormatBpp(format);
}

lumen::Texture* createGlyphTexture()
{
    lumen::RenderSystem* system = lumen::mainRenderSystem;
    if (system == nullptr)
    {
        return nullptr;
    }
    if (hasAlphaTextures(system))
    {
        lumen::Texture* texture = system->newTexture(false);
        if (!texture->create(glyphTextureSize, glyphTextureSize, lumen::Color(0, 0, 0, 0), lumen::Image::FORMAT_ALPHA,
                             lumen::Texture::TYPE_MANAGED))
        {
            delete texture;
            texture = nullptr;
        }
        // A texture can be created and still not be loaded; it is then deleted below and the RGBA
        // format is tried.
        if (texture != nullptr && texture->isLoaded())
        {
            return texture;
        }
        if (texture != nullptr)
        {
            delete texture;
            stratum::Log::warning(logTag, "Could not create alpha texture for font, trying an RGBA format.");
        }
    }
    lumen::Texture* texture = system->newTexture(false);
    // White with zero alpha: the texels start out transparent, and the colour channels already
    // hold white. The caller owns the returned texture.
    if (!texture->create(glyphTextureSize, glyphTextureSize, lumen::Color(255, 255, 255, 0),
                         system->getNativeTextureFormat(lumen::Image::FORMAT_RGBA), lumen::Texture::TYPE_MANAGED))
    {
        delete texture;
        return nullptr;
    }
    return texture;
}

} // namespace scribttf
