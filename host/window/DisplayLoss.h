// The connection to the display (an X server, a Wayland compositor) going away while the game runs: noticed, its
// cause kept for the log, and the game left running so that it can stop as it stops on a termination request. Its
// own source, so that the X11 headers' macros reach no other file.
#pragma once

#include <string>

struct SDL_Window;

namespace host::window
{

// Watches the display connection of an SDL window: under X11 a lost connection no longer ends the process inside
// Xlib (whose default ends it at once, the log cut off) but is remembered.
void watchDisplayConnection(SDL_Window* window);
// Whether the window's display connection is lost: known lost, or a Wayland connection in error (SDL's quit event on
// a lost connection, and no more); the cause is then remembered. Nothing may be drawn to it then: SDL's Wayland swap
// waits for the compositor's answer without end.
bool displayConnectionLost(SDL_Window* window);
// Why the display went away, for the log ("the connection to the X server :1 was lost: Broken pipe"); empty while
// it is there.
std::string displayLossCause();
// Why the connection on this socket failed, as the socket tells it ("the server closed the connection", a pending
// error's text); empty when it tells nothing. Read instead of errno, which Xlib's I/O error leaves stale.
std::string socketLossCause(int socket);

} // namespace host::window
