// The system clipboard through a replaceable hook, so tests never touch the desktop's clipboard.
#pragma once

#include <functional>
#include <string>

namespace host::sys
{

// Takes the text as plain text; false when the clipboard refused it.
using ClipboardHook = std::function<bool(const std::string& text)>;

// Puts UTF-8 text on the clipboard through the installed hook.
bool setClipboardText(const std::string& text);
// Installs a hook (an empty one restores the default) and returns the one it replaces.
ClipboardHook setClipboardHook(ClipboardHook hook);
// The default hook: SDL's clipboard, which needs the video subsystem (false without it).
bool systemClipboard(const std::string& text);

} // namespace host::sys
