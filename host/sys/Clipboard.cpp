// The clipboard hook and SDL's clipboard behind it.
#include "host/sys/Clipboard.h"

#include <SDL.h>

#include <mutex>

namespace host::sys
{
namespace
{

std::mutex hookLock;

ClipboardHook& installedHook()
{
    static ClipboardHook hook;
    return hook;
}

} // namespace

bool systemClipboard(const std::string& text)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        return false;
    }
    return SDL_SetClipboardText(text.c_str()) == 0;
}

bool setClipboardText(const std::string& text)
{
    ClipboardHook hook;
    {
        std::lock_guard<std::mutex> guard(hookLock);
        hook = installedHook();
    }
    return hook ? hook(text) : systemClipboard(text);
}

ClipboardHook setClipboardHook(ClipboardHook hook)
{
    std::lock_guard<std::mutex> guard(hookLock);
    ClipboardHook previous = std::move(installedHook());
    installedHook() = std::move(hook);
    return previous;
}

} // namespace host::sys
