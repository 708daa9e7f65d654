// The window manager's state of SDL windows on X11.
#include "host/window/X11State.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace host::window
{

unsigned long x11WindowOf(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    {
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return info.info.x11.window;
    }
#else
    (void)window;
#endif
    return 0;
}

bool readFullscreenState(const SDL_Event& event, unsigned long& x11Window, bool& fullscreen)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const SDL_SysWMmsg* msg = event.type == SDL_SYSWMEVENT ? event.syswm.msg : nullptr;
    if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != PropertyNotify)
        return false;
    const XPropertyEvent& change = msg->msg.x11.event.xproperty;
    Display* display = change.display;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    if (change.atom != state)
        return false;
    // The state as it is now, not as the event saw it: events still queued may show states already gone.
    const Atom fullscreenAtom = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    fullscreen = false;
    if (XGetWindowProperty(display, change.window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr)
    {
        if (type == XA_ATOM && format == 32)
        {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i)
                fullscreen = fullscreen || atoms[i] == fullscreenAtom;
        }
        XFree(data);
    }
    x11Window = change.window;
    return true;
#else
    (void)event;
    (void)x11Window;
    (void)fullscreen;
    return false;
#endif
}

} // namespace host::window
