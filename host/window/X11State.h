// The window manager's state of SDL windows on X11, read apart from SDL (which does not report it); its own source,
// so that the X11 headers' macros reach no other file.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace host::window
{

// The X11 window of an SDL window, with SDL passing X events on from now; 0 when SDL does not run on X11.
unsigned long x11WindowOf(SDL_Window* window);

// The X11 window whose window-manager state an X event (an SDL_SYSWMEVENT) changed; 0 for any other event.
unsigned long windowStateChangeOf(const SDL_Event& event);

struct WindowManagerState
{
    bool fullscreen = false;
    bool hidden = false; // minimised, or hidden with the desktop shown
};

// The window manager's state of the window whose state change the event is, read from the server as it is now.
WindowManagerState readWindowManagerState(const SDL_Event& event);

// Asks the window manager to keep the X11 window of an SDL window above the others, or no longer
// (_NET_WM_STATE_ABOVE). SDL changes no fullscreen window's stacking. False when SDL does not run on X11.
bool askAbove(SDL_Window* window, unsigned long x11Window, bool above);

} // namespace host::window
