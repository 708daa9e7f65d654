// A Win32_Window over the display-less host window system, a manual clock and delegates that record every call.
#pragma once

#include "host/sys/Clock.h"
#include "host/window/NullPlatform.h"
#include "platform/ControllerDelegate.h"
#include "platform/KeyboardDelegate.h"
#include "platform/MouseDelegate.h"
#include "platform/SystemDelegate.h"
#include "platform/TouchDelegate.h"
#include "platform/UpdateDelegate.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lumen_test
{

// Drives a Win32_Window without a display and turns what it tells its delegates into strings a
// test can compare. SetUp installs a null platform and a manual clock, and open() creates the
// window and makes one Recorder its delegate for every role. A test then posts host messages,
// calls pump() to have the window handle them, and compares the recorder's calls in order. Since
// open() is what sets the host pointer, it must come before any injected message.
struct Recorder : lumen::UpdateDelegate,
                  lumen::KeyboardDelegate,
                  lumen::MouseDelegate,
                  lumen::TouchDelegate,
                  lumen::SystemDelegate,
                  lumen::ControllerDelegate
{
    std::vector<std::string> calls;
    // Kept apart from calls, so frames that run do not disturb the expected list of events.
    std::vector<float> steps;
    lumen::Window* window = nullptr;
    // The answer onQuit gives; a test sets it to false to refuse a close.
    bool allowQuit = true;
    bool keepRunning = true;
    int presents = 0;

    void log(const std::string& s) { calls.push_back(s); }
    // Asks the window for its cursor during the callback, so the text shows the position a handler
    // would see at that moment. The casts drop fractions: 180.7 is logged as 180.
    std::string at() const
    {
        const planar::Vector2 p = window->getCursorPosition();
        return "@" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }
    static std::string num(float f)
    {
        char buffer[32];
        // %g drops trailing zeros, so 2.0f gives "2" and -0.5f gives "-0.5", where std::to_string
        // would give "2.000000".
        std::snprintf(buffer, sizeof buffer, "%g", f);
        return buffer;
    }

    bool onUpdate(float timeDelta) override
    {
        steps.push_back(timeDelta);
        return keepRunning;
    }
    void onPresent() override { ++presents; }
    void onKeyDown(int keyCode) override { log("keydown " + std::to_string(keyCode)); }
    void onKeyUp(int keyCode) override { log("keyup " + std::to_string(keyCode)); }
    void onChar(unsigned int charCode) override { log("char " + std::to_string(charCode)); }
    void onMouseDown(int button) override { log("down " + std::to_string(button) + at()); }
    void onMouseUp(int button) override { log("up " + std::to_string(button) + at()); }
    void onMouseCancel(int button) override { log("cancel " + std::to_string(button) + at()); }
    void onMouseMove() override { log("move" + at()); }
    void onMouseScroll(float x, float y) override { log("scroll " + num(x) + "," + num(y)); }
    void onTouch(const harray<planar::Vector2>& touches) override { log("touch " + std::to_string(touches.size())); }
    bool onQuit(bool canCancel) override
    {
        log(std::string("quit ") + (canCancel ? "cancellable" : "final"));
        return allowQuit;
    }
    void onWindowSizeChanged(int width, int height, bool fullscreen) override
    {
        log("size " + std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " fullscreen" : ""));
    }
    void onWindowFocusChanged(bool focused) override { log(focused ? "focus" : "blur"); }
    void onInputModeChanged(int mode) override { log("mode " + std::to_string(mode)); }
    void onVirtualKeyboardChanged(bool, float) override { log("keyboard"); }
    void onLowMemoryWarning() override { log("lowmem"); }
    void onButtonDown(int button) override { log("button down " + std::to_string(button)); }
    void onButtonUp(int button) override { log("button up " + std::to_string(button)); }
    void onControllerAxisChange(int axis, float value) override
    {
        log("axis " + std::to_string(axis) + " " + num(value));
    }
};

class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous platform is kept so that TearDown can put it back for later tests.
        previousPlatform = host::window::installPlatform(std::make_unique<host::window::NullPlatform>());
        null = static_cast<host::window::NullPlatform*>(&host::window::platform());
        host::sys::setClock(&clock);
        lumen::systemInfo = lumen::SystemInfo();
        window = new lumen::Win32_Window();
        lumen::mainWindow = window;
        // at() dereferences this pointer, so it is set before any mouse callback can arrive.
        recorder.window = window;
    }

    void TearDown() override
    {
        lumen::mainWindow = nullptr;
        // Deleted while the null platform and the manual clock are still installed, since the
        // window was created on them.
        delete window;
        lumen::systemInfo = lumen::SystemInfo();
        host::sys::setClock(nullptr);
        host::window::installPlatform(std::move(previousPlatform));
    }

    // Creates the window with the given options and installs the recorder as every delegate.
    void open(lumen::Window::Options options = lumen::Window::Options(), bool fullscreen = false)
    {
        // A failed ASSERT returns from open() only; the calling test goes on, possibly with host
        // still null.
        ASSERT_TRUE(window->create(640, 480, fullscreen, "Test", options));
        // Exactly one window may exist, so a test that opens again must destroy the earlier one
        // first.
        ASSERT_EQ(1u, null->windows().size());
        host = null->windows().front();
        window->setUpdateDelegate(&recorder);
        window->setKeyboardDelegate(&recorder);
        window->setMouseDelegate(&recorder);
        window->setTouchDelegate(&recorder);
        window->setSystemDelegate(&recorder);
        window->setControllerDelegate(&recorder);
    }

    void inject(host::window::MessageKind kind, int key = 0)
    {
        host::window::Message m;
        m.kind = kind;
        m.key = key;
        // The message is only queued here; its effects show after pump() or a frame.
        host->post(m);
    }

    void injectMessage(const host::window::Message& m) { host->post(m); }

    // One pump and drain, as the frame does it.
    void pump() { window->checkEvents(); }

    // Time moves only when a test moves it, so a frame run without that gets a step of 0.
    host::sys::ManualClock clock{1000.0};
    std::unique_ptr<host::window::Platform> previousPlatform;
    host::window::NullPlatform* null = nullptr;
    // Borrowed from the platform's list; after the window is destroyed it must not be used until
    // open() sets it again.
    host::window::NullWindow* host = nullptr;
    lumen::Win32_Window* window = nullptr;
    Recorder recorder;
};

} // namespace lumen_test
