// The window system in use: creates windows and cursors and owns the pointer shape. SDL unless a test installs another.
#pragma once

#include "host/window/Window.h"

#include <memory>
#include <string>

namespace host::window
{

class Cursor;
struct CursorImage;

struct WindowParams
{
    std::string title;
    int x = 0; // screen position of the client area
    int y = 0;
    int width = 0; // client size
    int height = 0;
    Style style;
};

class Platform
{
public:
    virtual ~Platform();

    // A hidden window; null with the reason in error when the system refuses.
    virtual std::unique_ptr<Window> createWindow(const WindowParams& params, std::string& error) = 0;
    // Reads and decodes a ".cur" or ".ani" file; null with the reason in error when it cannot.
    std::unique_ptr<Cursor> loadCursor(const std::string& path, std::string& error);
    virtual std::unique_ptr<Cursor> makeCursor(CursorImage image, std::string& error) = 0;
    // The system's arrow, owned by the platform.
    virtual const Cursor* arrowCursor() = 0;
    // Shows the given cursor over the windows; null hides the pointer.
    virtual void setCursor(const Cursor* cursor) = 0;
    virtual const Cursor* currentCursor() const = 0;
    // Size of the desktop in its own units, the ones a window's size is given in (on a scaled desktop a window has
    // more pixels); (0, 0) when there is no display.
    virtual Extent displaySize() = 0;
    // The window system and its driver as people know them ("SDL 2.26.5, video driver x11"), for the log.
    virtual std::string systemName() = 0;
    // Why the display went away while the game ran (its connection lost), for the log; empty while it is there.
    virtual std::string displayLost() { return {}; }
};

// The installed platform; the SDL one is created on first use when none was installed.
Platform& platform();
// Installs a platform (null restores the SDL default) and returns the one it replaces.
std::unique_ptr<Platform> installPlatform(std::unique_ptr<Platform> replacement);

} // namespace host::window
