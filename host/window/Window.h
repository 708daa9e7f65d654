// A top-level window that delivers its messages to one procedure, queued or synchronously.
#pragma once

#include "host/window/Message.h"

#include <deque>
#include <functional>
#include <string>

namespace host::window
{

// Frame and stacking of a window.
struct Style
{
    enum class Frame
    {
        Fixed,     // caption, close and minimise box
        Resizable, // caption and a sizing frame with a maximise box
        Borderless // fullscreen: no frame, over the whole display, in the window manager's fullscreen state
    };
    Frame frame = Frame::Fixed;
    bool topmost = false;
};

struct Point
{
    int x = 0;
    int y = 0;
};

struct Extent
{
    int width = 0;
    int height = 0;
};

class Window
{
public:
    // The window procedure: receives every message, queued ones from pump and the synchronous ones
    // (Size during setGeometry, Activate and Destroy during destroy, SetCursor before each MouseMove).
    using Procedure = std::function<void(const Message&)>;

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    void setProcedure(Procedure procedure);

    // Delivers at most maxMessages queued messages to the procedure; the rest wait. Returns how many were delivered.
    int pump(int maxMessages);
    // Messages waiting for the next pump (after fetching what the system has).
    std::size_t pending();
    // Queues a message as the system sends one, behind those already queued; the next pump delivers it. The backend
    // queues what the system has; the test driver feeds the pointer and the focus this way, through the procedure
    // a player's input takes.
    void post(const Message& message) { queue.push_back(message); }

    virtual Extent clientSize() const = 0;
    // The drawable's size in pixels: larger than the client size under a scaled desktop (high DPI).
    Extent drawableSize() const;
    // A client-area position in drawable pixels.
    Point toDrawable(Point client) const;
    // Reports the drawable as scale times the client size whatever the system says, as a scaled desktop would
    // (0 reports the system's figure again); for tests on displays that are not scaled.
    void fakeDrawableScale(int scale) { fakedScale = scale; }
    // Screen position of the client area's top-left corner.
    virtual Point position() const = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setStyle(const Style& style) = 0;
    // Moves and sizes the client area (screen coordinates); a size change delivers Size at once.
    virtual void setGeometry(int x, int y, int width, int height) = 0;
    virtual void show() = 0;
    // Cursor position relative to the client area, in pixels; outside the client area it is negative or too large.
    virtual Point cursorPosition() const = 0;
    // Keeps mouse messages coming to this window while a button is held outside it.
    virtual void setCapture(bool capture) = 0;
    // Delivers Activate (inactive, when active) and Destroy, then removes the system window.
    void destroy();
    bool isDestroyed() const { return destroyed; }
    bool isActive() const { return active; }
    // The backend's own object (an SDL_Window for the SDL backend), for the graphics device.
    virtual void* nativeHandle() const = 0;

protected:
    // The system's drawable size; the client size where the system knows no other.
    virtual Extent systemDrawableSize() const { return clientSize(); }
    // Moves what the system has for this window into the queue.
    virtual void fetch() {}
    virtual void destroyNative() = 0;
    // Delivers one message at once, preceded by SetCursor for a mouse move.
    void deliver(const Message& message);
    // Delivers Size when the client size differs from the last one delivered.
    void deliverSize(SizeKind kind, int width, int height);

private:
    Procedure procedure;
    std::deque<Message> queue;
    Extent lastSize{-1, -1};
    int fakedScale = 0;
    bool destroyed = false;
    bool active = false;
};

} // namespace host::window
