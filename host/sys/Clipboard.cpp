// The clipboard hook and SDL's clipboard behind it.
#include "host/sys/Clipboard.h"

#include "host/sys/Hook.h"

#include <SDL.h>


namespace host::sys
{
namespace
{

// Passes text to the installed hook, or to SDL when the hook is empty; one function-local holder,
// built on first use, keeps the hook between calls.
Hook<ClipboardHook>& clipboardHook()
{
    static Hook<ClipboardHook> hook;
    return hook;
}

} // namespace

bool systemClipboard(const std::string& text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return false;
    }
    // SDL returns 0 on success, which the comparison turns into true.
    return SDL_SetClipboardText(text.c_str()) == 0;
}

bool setClipboardText(const std::string& text)
{
    ClipboardHook hook = clipboardHook().get();
    return hook ? hook(text) : systemClipboard(text);
}

ClipboardHook setClipboardHook(ClipboardHook hook)
{
    return clipboardHook().replace(std::move(hook));
}

} // namespace host::sys
