// A real window under the offscreen video driver: created, run for a few frames, closed.
#include "host/window/Window.h"
#include "platform/UpdateDelegate.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Runs a real Win32_Window from creation through five frames to destruction, checking the size it
// reports and that its backend id is null once destroyed. The global mainWindow is set before
// create and cleared before the delete.
TEST(Win32WindowOffscreen, RunsFramesAndCloses)
{
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    lumen::Win32_Window* window = new lumen::Win32_Window();
    lumen::mainWindow = window;
    ASSERT_TRUE(window->create(320, 240, false, "offscreen", lumen::Window::Options()));
    auto* host = static_cast<host::window::Window*>(window->getBackendId());
    ASSERT_NE(nullptr, host);
    EXPECT_NE(nullptr, host->nativeHandle());
    EXPECT_EQ(320, window->getWidth());
    EXPECT_EQ(240, window->getHeight());

    struct Frames : lumen::UpdateDelegate
    {
        int count = 0;
        bool onUpdate(float timeDelta) override
        {
            EXPECT_GE(timeDelta, 0.0f);
            // Calls one to four return true; the fifth raises count to 5 and returns false, which
            // ends the main loop.
            return ++count < 5;
        }
        void onPresent() override {}
    } frames;
    window->setUpdateDelegate(&frames);
    window->enterMainLoop();
    EXPECT_EQ(5, frames.count);

    window->setResolution(400, 300, false);
    EXPECT_EQ(400, window->getWidth());
    EXPECT_TRUE(window->destroy());
    EXPECT_EQ(nullptr, window->getBackendId());
    lumen::mainWindow = nullptr;
    delete window;
}
