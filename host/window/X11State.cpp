// The window manager's state of SDL windows on X11.
#include "host/window/X11State.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace host::window
{
#if defined(SDL_VIDEO_DRIVER_X11)
namespace
{

// The result points into the event's own message, so it must not be used after the event is gone.
const XPropertyEvent* stateChange(const SDL_Event& event)
{
    const SDL_SysWMmsg* msg = event.type == SDL_SYSWMEVENT ? event.syswm.msg : nullptr;
    if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != PropertyNotify)
        return nullptr;
    const XPropertyEvent& change = msg->msg.x11.event.xproperty;
    // With False, XInternAtom creates a missing atom instead of returning None, so the comparison
    // is against a real atom.
    return change.atom == XInternAtom(change.display, "_NET_WM_STATE", False) ? &change : nullptr;
}

} // namespace
#endif

unsigned long x11WindowOf(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know its layout, so it has to be filled in before
    // SDL_GetWindowWMInfo.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    {
        // SDL leaves this event type off by default; without the switch, windowStateChangeOf would
        // have no X events to look at.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return info.info.x11.window;
    }
#else
    (void)window;
#endif
    return 0;
}

unsigned long windowStateChangeOf(const SDL_Event& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const XPropertyEvent* change = stateChange(event);
    return change != nullptr ? change->window : 0;
#else
    (void)event;
    return 0;
#endif
}

WindowManagerState readWindowManagerState(const SDL_Event& event)
{
    // Both flags start false and stay so when the event is no state change or the property cannot
    // be read.
    WindowManagerState state;
#if defined(SDL_VIDEO_DRIVER_X11)
    const XPropertyEvent* change = stateChange(event);
    if (change == nullptr)
        return state;
    Display* display = change->display;
    // The state as it is now, not as the event saw it: events still queued may show states already gone.
    const Atom fullscreenAtom = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom hiddenAtom = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads from offset 0 up to 64 units of 32 bits, so at most 64 atoms, and leaves the property
    // in place.
    if (XGetWindowProperty(display, change->window, change->atom, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr)
    {
        // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits, which
        // is why it can be read as Atom. A property that does not exist comes back with another
        // type and is passed over.
        if (type == XA_ATOM && format == 32)
        {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i)
            {
                state.fullscreen = state.fullscreen || atoms[i] == fullscreenAtom;
                state.hidden = state.hidden || atoms[i] == hiddenAtom;
            }
        }
        // Xlib allocated the data, so it is freed also when its type or format did not fit.
        XFree(data);
    }
#else
    (void)event;
#endif
    return state;
}

bool askAbove(SDL_Window* window, unsigned long x11Window, bool above)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Zero is what x11WindowOf returns without X11, so its result can be passed on unchecked.
    if (x11Window == 0 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = x11Window;
    e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = above ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    e.xclient.data.l[3] = 1; // a request of the program itself
    // The request goes to the root window with both substructure masks, because that is where a
    // window manager listens for state changes of mapped windows.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    // Xlib buffers requests; the flush sends this one now. True means it was sent, not that the
    // window manager complied.
    XFlush(display);
    return true;
#else
    (void)window;
    (void)x11Window;
    (void)above;
    return false;
#endif
}

} // namespace host::window
