// The fonts installed on the system, from fontconfig.
#pragma once

#include <string>
#include <vector>

namespace host::sys
{

struct SystemFont
{
    // Full name as the font calls itself ("DejaVu Sans Bold").
    std::string name;
    // Absolute path of the font file.
    std::string file;
};

// Lists the scalable fonts installed on the system, sorted by name and then file. False (and
// an empty list) when the font configuration cannot be loaded.
bool listSystemFonts(std::vector<SystemFont>& fonts);

} // namespace host::sys
