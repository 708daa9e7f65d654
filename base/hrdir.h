// stratum::ResourceDirectory: existence and listings of folders of the game's data.
#pragma once

#include "base/hstring.h"

namespace stratum
{

// Names are resource names (see Resource::makeFullPath). With prefixDir, each listed name has the given
// name joined in front of it, so that it can be opened directly.
class ResourceDirectory
{
public:
    // The empty name and "." always exist.
    static bool exists(const String& name, bool caseSensitive = true);
    static harray<String> directories(const String& name, bool prefixDir = false);
    static harray<String> files(const String& name, bool prefixDir = false);
    // Sub-folders followed by files.
    static harray<String> entries(const String& name, bool prefixDir = false);
};

} // namespace stratum
