// System font list through fontconfig.
#include "host/sys/FontList.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>

namespace host::sys
{

namespace
{

std::string stringOf(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    // Index 0 takes the first value only, as a font may carry names in several languages. The text
    // belongs to the pattern, so it is copied into the returned string.
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
    {
        return "";
    }
    return reinterpret_cast<const char*>(value);
}

// The full name when the font gives one, else family and style ("Regular" styles left out).
std::string nameOf(FcPattern* pattern)
{
    std::string name = stringOf(pattern, FC_FULLNAME);
    if (!name.empty())
    {
        return name;
    }
    name = stringOf(pattern, FC_FAMILY);
    std::string style = stringOf(pattern, FC_STYLE);
    // "DejaVu Sans" with "Bold" gives "DejaVu Sans Bold"; with "Book" it stays "DejaVu Sans".
    if (!name.empty() && !style.empty() && style != "Regular" && style != "Book")
    {
        name += " " + style;
    }
    return name;
}

} // namespace

bool listSystemFonts(std::vector<SystemFont>& fonts)
{
    fonts.clear();
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
    {
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    // Limits the list to scalable fonts, so bitmap fonts are left out.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The listed patterns carry only these properties, so anything more that stringOf is to read
    // must be added here. The null ends the list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FULLNAME, FC_FAMILY, FC_STYLE, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    if (set)
    {
        for (int i = 0; i < set->nfont; ++i)
        {
            std::string file = stringOf(set->fonts[i], FC_FILE);
            std::string name = nameOf(set->fonts[i]);
            if (!file.empty() && file[0] == '/' && !name.empty())
            {
                fonts.push_back({name, file});
            }
        }
        // The entries in fonts are copies, so the set can go.
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // Sorting brings equal pairs side by side, as std::unique needs. One name with two different
    // files keeps both entries, ordered by file.
    std::sort(fonts.begin(), fonts.end(),
              [](const SystemFont& a, const SystemFont& b)
              { return a.name != b.name ? a.name < b.name : a.file < b.file; });
    fonts.erase(std::unique(fonts.begin(), fonts.end(),
                            [](const SystemFont& a, const SystemFont& b)
                            { return a.name == b.name && a.file == b.file; }),
                fonts.end());
    return true;
}

} // namespace host::sys
