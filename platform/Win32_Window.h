// lumen::Win32_Window: the game's top-level window over the host window system, with its message procedure.
#pragma once

#include "platform/Window.h"

#include <memory>

namespace host::window
{
class Cursor;
class Window;
struct Message;
} // namespace host::window

namespace lumen
{

class Win32_Window : public Window
{
public:
    Win32_Window();
    ~Win32_Window() override;

    // False when the window is already created or the host cannot make one (the reason is logged).
    bool create(int width, int height, bool fullscreen, const stratum::String& title, Options options) override;
    bool destroy() override;
    void setTitle(const stratum::String& title) override;
    bool isCursorVisible() override;
    void setResolution(int width, int height, bool fullscreen) override;
    using Window::setResolution;
    int getWidth() override;
    int getHeight() override;
    // The host window (a host::window::Window), null before create and after destroy.
    void* getBackendId() override;
    stratum::String getBackendName() override;
    void presentFrame() override;
    bool updateOneFrame() override;
    void checkEvents() override;
    Cursor* createCursor() override;
    void refreshCursor() override;

    // The window procedure: every message of the host window comes here; it acts on the main window.
    static void processWindowMessage(const host::window::Message& message);
    static void processWindowMessageInner(const host::window::Message& message);

    // Most messages handled by one pump.
    static constexpr int MaxMessagesPerPump = 100;

protected:
    std::unique_ptr<host::window::Window> hwnd;
    const host::window::Cursor* defaultCursor = nullptr;
    stratum::String lastTitle;
    bool fpsCounter = false;

    // Message handling state.
    bool altHeld = false;
    bool gesture = false;
    bool twoFingerTap = false;
    int mouseMoves = 0;
    bool sizeMoving = false;
    // While setResolution runs: the size messages it causes at once are its own.
    bool switching = false;
    bool firstSize = true;

private:
    // Where a mouse message puts the pointer, in drawable pixels: a press or release acts where it happened, even
    // when the pointer jumped there within the frame (a touch screen's tap), after the frame read the cursor.
    planar::Vector2 pointerOf(const host::window::Message& m) const;
    void handleKeyDown(int key);
    void requestClose();
};

} // namespace lumen
