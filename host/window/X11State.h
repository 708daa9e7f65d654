// The window manager's state of SDL windows on X11, read apart from SDL (which does not report it); its own source,
// so that the X11 headers' macros reach no other file.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace host::window
{

// The X11 window of an SDL window, with SDL passing X events on from now; 0 when SDL does not run on X11.
unsigned long x11WindowOf(SDL_Window* window);

// For an X event that changed a window's window-manager state (an SDL_SYSWMEVENT): the X11 window and whether it is
// now in the fullscreen state, read from the server as it is now. False for any other event.
bool readFullscreenState(const SDL_Event& event, unsigned long& x11Window, bool& fullscreen);

} // namespace host::window
