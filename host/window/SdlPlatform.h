// The SDL window system: SDL windows, colour cursors and the event queue shared by all windows.
#pragma once

#include "host/window/Platform.h"
#include "host/window/Translate.h"

#include <cstdint>
#include <map>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace host::window
{

class SdlWindow;

class SdlPlatform : public Platform
{
public:
    SdlPlatform();
    ~SdlPlatform() override;

    std::unique_ptr<Window> createWindow(const WindowParams& params, std::string& error) override;
    std::unique_ptr<Cursor> makeCursor(CursorImage image, std::string& error) override;
    const Cursor* arrowCursor() override;
    void setCursor(const Cursor* cursor) override;
    const Cursor* currentCursor() const override { return current; }
    Extent displaySize() override;
    std::string systemName() override;
    std::string displayLost() override;

    // Moves SDL's pending events into the queues of the windows they belong to; advances animated cursors.
    void pollEvents();

private:
    friend class SdlWindow;
    bool ensureVideo(std::string& error);
    void showStep(std::size_t step);
    // Tells a window of the window manager's change of its state (X11's property events).
    void followWindowManager(const SDL_Event& event);

    bool videoReady = false;
    std::map<std::uint32_t, SdlWindow*> windows;
    std::unique_ptr<Cursor> arrow;
    const Cursor* current = nullptr;
    std::uint64_t cursorSetAt = 0;
    std::size_t cursorStep = 0;
};

class SdlWindow : public Window
{
public:
    SdlWindow(SdlPlatform& platform, SDL_Window* window);
    ~SdlWindow() override;

    Extent clientSize() const override;
    Point position() const override;
    void setTitle(const std::string& title) override;
    void setStyle(const Style& style) override;
    void setGeometry(int x, int y, int width, int height) override;
    void show() override;
    Point cursorPosition() const override;
    void setCapture(bool capture) override;
    void* nativeHandle() const override { return window; }

protected:
    Extent systemDrawableSize() const override;
    void fetch() override;
    void destroyNative() override;

private:
    friend class SdlPlatform;
    // The window manager's fullscreen state is now as given: a change nobody asked for becomes a Fullscreen message.
    void followFullscreenState(bool fullscreen, bool hidden);
    // Keeps the window above others while it has the focus, when its style is topmost.
    void followFocus(bool focused);

    SdlPlatform* owner;
    SDL_Window* window;
    std::uint32_t id;
    unsigned long x11Window = 0;   // 0 when the video driver is not X11
    bool fullscreenStyle = false;  // the style is fullscreen
    bool topmostAsked = false;     // the style is topmost, which holds while the window has the focus
    bool aboveAsked = false;       // the window was last asked to be kept above others
    bool fullscreenAsked = false;  // the state last asked of the window manager (or that it took on its own)
    bool fullscreenSettled = true; // the window manager has shown that state since it was asked
    bool wmFullscreen = false;     // the state the window manager last showed
    TouchState touch;
    std::vector<Message> scratch;
};

} // namespace host::window
