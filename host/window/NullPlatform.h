// A window system without a display, for tests: messages are posted, calls are recorded.
#pragma once

#include "host/window/Platform.h"

#include <vector>

namespace host::window
{

class NullPlatform;

class NullWindow : public Window
{
public:
    NullWindow(NullPlatform& platform, const WindowParams& params);
    ~NullWindow() override;

    // Delivers a message at once, as the system does while inside one of its calls.
    void send(const Message& message) { deliver(message); }
    void setCursorPosition(int x, int y) { cursor = {x, y}; }

    const std::string& title() const { return currentTitle; }
    const Style& style() const { return currentStyle; }
    bool isShown() const { return shown; }
    bool hasCapture() const { return captured; }

    Extent clientSize() const override { return size; }
    Point position() const override { return origin; }
    void setTitle(const std::string& title) override { currentTitle = title; }
    void setStyle(const Style& style) override { currentStyle = style; }
    void setGeometry(int x, int y, int width, int height) override;
    void show() override;
    Point cursorPosition() const override { return cursor; }
    void setCapture(bool capture) override { captured = capture; }
    void* nativeHandle() const override { return nullptr; }

protected:
    void destroyNative() override;

private:
    friend class NullPlatform;
    NullPlatform* owner;
    std::string currentTitle;
    Style currentStyle;
    Point origin;
    Extent size;
    Point cursor;
    bool shown = false;
    bool captured = false;
};

class NullPlatform : public Platform
{
public:
    NullPlatform();
    ~NullPlatform() override;

    // Makes the next window creation fail, as a system without resources would.
    bool failNextWindow = false;
    Extent display{1920, 1080};
    // What displayLost answers: the cause of a display that went away, empty while it is there.
    std::string lostDisplay;

    // The windows created and not yet destroyed, oldest first.
    const std::vector<NullWindow*>& windows() const { return live; }

    std::unique_ptr<Window> createWindow(const WindowParams& params, std::string& error) override;
    std::unique_ptr<Cursor> makeCursor(CursorImage image, std::string& error) override;
    const Cursor* arrowCursor() override { return arrow.get(); }
    void setCursor(const Cursor* cursor) override { current = cursor; }
    const Cursor* currentCursor() const override { return current; }
    Extent displaySize() override { return display; }
    std::string systemName() override { return "no window system (test platform)"; }
    std::string displayLost() override { return lostDisplay; }

private:
    friend class NullWindow;
    std::vector<NullWindow*> live;
    std::unique_ptr<Cursor> arrow;
    const Cursor* current = nullptr;
};

} // namespace host::window
