// vask: the operating-system services the engine needs beyond the platform layer (clipboard, links,
// the user data folder) and the parser of CFG resources ("[section]" lines followed by "key:value" lines).
#pragma once

#include <cstdint>

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"

namespace vask
{

extern stratum::String logTag;
extern stratum::String keyValueSeparator;

// One "[name]" or "[name]:suffix" section of a CFG text with its values.
class CfgCategory
{
public:
    CfgCategory(const stratum::String& name, const stratum::String& suffix);

    stratum::String name;
    stratum::String suffix;
    stratum::Map<stratum::String, stratum::String> values;
};

void init();
void destroy();

bool copyToClipboard(const stratum::String& text);
// Hands "http", "https" and "mailto" links to the desktop's opener; anything else, or a link with control
// characters, is refused with a log line and gives false.
bool openUrl(const stratum::String& url);
// The user data path of makeUserDataPath, created with its parents, ending in "/".
stratum::String getUserDataFolder(const stratum::String& company, const stratum::String& product, int32_t method);
// <data home>/<company>/<product>/<user part>: the data home is $XDG_DATA_HOME (default ~/.local/share);
// method 2 has no user part, method 6 uses $USER with every character past U+0080 folded to one of "@A".."Y",
// any other method $USER as it is. Creates nothing.
stratum::String makeUserDataPath(const stratum::String& company, const stratum::String& product, int32_t method);

// A new list of new categories in the order of the text; release it with destroyCfgCategories. Malformed lines
// only log warnings. Throws the resource layer's exception for a missing resource.
harray<CfgCategory*>* parseCfgResource(const stratum::String& name);
harray<CfgCategory*>* parseCfgText(const stratum::String& text);
void destroyCfgCategories(harray<CfgCategory*>* list);

} // namespace vask
