// The display connection's loss under X11 (Xlib's I/O error) and Wayland (the display's error).
#include "host/window/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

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
    // errno still holds the failed read's or write's cause here.
    const int error = errno;
    const char* name = display != nullptr ? DisplayString(display) : "";
    remember(std::string("the connection to the X server ") + (name != nullptr ? name : "") + " was lost" +
             (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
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

std::string displayLossCause()
{
    if (!lost)
        return {};
    const std::lock_guard<std::mutex> hold(causeLock);
    return cause;
}

} // namespace host::window
