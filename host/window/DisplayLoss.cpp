// The display connection's loss under X11 (Xlib's I/O error) and Wayland (the display's error).
#include "host/window/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <wayland-client-core.h>
#endif

namespace host::window
{
namespace
{

std::mutex causeLock;
std::string cause;
std::atomic<bool> lost{false};

void remember(const std::string& why)
{
    const std::lock_guard<std::mutex> hold(causeLock);
    if (!lost.exchange(true))
        cause = why;
}

#if defined(SDL_VIDEO_DRIVER_X11)
extern "C" int onXIOError(Display* display)
{
    // Not errno: a read that finds the server gone sets none, so it holds whatever failed before (a poll's EAGAIN).
    const std::string why = display != nullptr ? socketLossCause(ConnectionNumber(display)) : std::string();
    const char* name = display != nullptr ? DisplayString(display) : "";
    remember(std::string("the connection to the X server ") + (name != nullptr ? name : "") + " was lost" +
             (why.empty() ? std::string() : ": " + why));
    return 0;
}

// Returning instead of exiting leaves the display marked dead: Xlib's later calls on it return at once, so the game
// can take its stop's way.
extern "C" void onXIOErrorExit(Display*, void*) {}
#endif

} // namespace

void watchDisplayConnection(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    {
        XSetIOErrorHandler(onXIOError);
        XSetIOErrorExitHandler(info.info.x11.display, onXIOErrorExit, nullptr);
    }
#else
    (void)window;
#endif
}

bool displayConnectionLost(SDL_Window* window)
{
    if (lost)
        return true;
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    // Asked of the Wayland driver only: the others would leave an error of their own behind every frame.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (window == nullptr || driver == nullptr || std::strcmp(driver, "wayland") != 0)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND || info.info.wl.display == nullptr)
        return false;
    const int error = wl_display_get_error(info.info.wl.display);
    if (error == 0)
        return false;
    const char* name = SDL_getenv("WAYLAND_DISPLAY");
    remember(std::string("the connection to the Wayland compositor ") + (name != nullptr ? name : "wayland-0") +
             " was lost: " + std::strerror(error));
    return true;
#else
    (void)window;
    return false;
#endif
}

std::string socketLossCause(int socket)
{
    int pending = 0;
    socklen_t size = sizeof pending;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 && pending != 0)
        return std::strerror(pending);
    char byte = 0;
    const ssize_t peeked = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked == 0)
        return "the server closed the connection";
    if (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return std::strerror(errno);
    return {};
}

std::string displayLossCause()
{
    if (!lost)
        return {};
    const std::lock_guard<std::mutex> hold(causeLock);
    return cause;
}

} // namespace host::window
