// Opening web and mail links in the desktop's handler, through a replaceable hook.
#pragma once

#include <functional>
#include <string>

namespace host::sys
{

// Hands the URL to whatever opens it; false when it could not be handed over.
using UrlOpenerHook = std::function<bool(const std::string& url)>;

// Only "http://", "https://" and "mailto:" links (scheme in any case) without control characters
// may leave the process: anything else could make the opener run a local program or file.
bool isOpenableUrl(const std::string& url);
// Opens the URL through the installed hook; a URL that isOpenableUrl refuses never reaches it.
bool openUrl(const std::string& url);
// Installs a hook (an empty one restores the default) and returns the one it replaces.
UrlOpenerHook setUrlOpenerHook(UrlOpenerHook hook);
// The default hook: starts "xdg-open" with the URL as its one argument (no shell) and does not wait for it.
bool systemUrlOpener(const std::string& url);

} // namespace host::sys
