// A real SDL window under the offscreen driver: created, pumped for a few frames, fed events, closed.
#include "host/window/Cursor.h"
#include "host/window/Keys.h"
#include "host/window/SdlPlatform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace host::window;

TEST(SdlWindow, OffscreenWindowRunsFramesAndCloses)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SdlPlatform sdl;
    std::string error;
    WindowParams params;
    params.title = "host window test";
    params.x = 10;
    params.y = 20;
    params.width = 320;
    params.height = 200;
    std::unique_ptr<Window> window = sdl.createWindow(params, error);
    ASSERT_NE(nullptr, window) << error;
    ASSERT_NE(nullptr, window->nativeHandle());

    std::vector<Message> seen;
    window->setProcedure([&](const Message& m) { seen.push_back(m); });
    window->show();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(MessageKind::Size, seen.back().kind);
    EXPECT_EQ(320, seen.back().x);

    window->setGeometry(0, 0, 400, 300);
    EXPECT_EQ(400, window->clientSize().width);
    EXPECT_EQ(MessageKind::Size, seen.back().kind);
    EXPECT_EQ(300, seen.back().y);

    auto* sdlWindow = static_cast<SDL_Window*>(window->nativeHandle());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(sdlWindow);
    key.key.keysym.sym = SDLK_F4;
    key.key.keysym.mod = KMOD_LALT;
    ASSERT_EQ(1, SDL_PushEvent(&key));
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = SDL_GetWindowID(sdlWindow);
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(1, SDL_PushEvent(&close));

    seen.clear();
    bool closeSeen = false;
    for (int frame = 0; frame < 5; ++frame)
    {
        window->pump(100);
        for (const Message& m : seen)
            closeSeen = closeSeen || m.kind == MessageKind::Close;
    }
    bool altF4 = false;
    for (const Message& m : seen)
        altF4 = altF4 || (m.kind == MessageKind::SysKeyDown && m.key == key::F4);
    EXPECT_TRUE(altF4);
    EXPECT_TRUE(closeSeen);

    seen.clear();
    window->destroy();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(MessageKind::Destroy, seen.back().kind);
    EXPECT_EQ(nullptr, window->nativeHandle());
}

TEST(SdlWindow, CursorFileLoadsEvenWhereItCannotBeShown)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SdlPlatform sdl;
    // A 1x1 cursor: directory, one entry, a 40-byte bitmap header, one BGRA pixel and a mask row.
    std::vector<unsigned char> file = {0, 0, 2, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 48, 0, 0, 0, 22, 0, 0, 0};
    const unsigned char header[16] = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0};
    file.insert(file.end(), header, header + 16);
    file.resize(file.size() + 24, 0);
    const unsigned char pixelAndMask[8] = {10, 20, 30, 255, 0, 0, 0, 0};
    file.insert(file.end(), pixelAndMask, pixelAndMask + 8);
    const std::string path = ::testing::TempDir() + "host_window_test.cur";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::string error;
    std::unique_ptr<Cursor> cursor = sdl.loadCursor(path, error);
    ASSERT_NE(nullptr, cursor) << error;
    EXPECT_EQ(30, cursor->image().frames.at(0).rgba[0]);
    sdl.setCursor(cursor.get());
    EXPECT_EQ(cursor.get(), sdl.currentCursor());
    sdl.setCursor(sdl.arrowCursor());
    std::remove(path.c_str());
}

// A click into a window of another program's focus both activates the game's window and is the player's click: SDL
// must not drop its press (as its X11 backend does by default), or a message box's OK takes two clicks.
TEST(SdlWindow, ThePlatformKeepsTheClickThatActivatesTheWindow)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "0");
    SdlPlatform sdl;
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE));
}

// Fullscreen is the system's fullscreen of the desktop's mode (a window manager then gives the window its fullscreen
// state and lifts a fixed window's size limits), asked at creation and by the style, and left by a framed style.
TEST(SdlWindow, TheFullscreenStyleIsTheDesktopsFullscreenState)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SdlPlatform sdl;
    const Extent display = sdl.displaySize();
    std::string error;
    WindowParams params;
    params.title = "fullscreen test";
    params.width = 320;
    params.height = 200;
    for (const bool startsFullscreen : {false, true})
    {
        params.style.frame = startsFullscreen ? Style::Frame::Borderless : Style::Frame::Fixed;
        std::unique_ptr<Window> window = sdl.createWindow(params, error);
        ASSERT_NE(nullptr, window) << error;
        auto* sdlWindow = static_cast<SDL_Window*>(window->nativeHandle());
        const auto isFullscreen = [&] { return (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0; };
        window->show();
        EXPECT_EQ(startsFullscreen, isFullscreen());
        Style fullscreen;
        fullscreen.frame = Style::Frame::Borderless;
        fullscreen.topmost = true;
        window->setStyle(fullscreen);
        window->setGeometry(0, 0, display.width, display.height);
        EXPECT_EQ((SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP), SDL_WINDOW_FULLSCREEN_DESKTOP);
        EXPECT_EQ(display.width, window->clientSize().width);

        window->setStyle(Style{});
        window->setGeometry(10, 10, 400, 300);
        EXPECT_FALSE(isFullscreen());
        EXPECT_EQ(400, window->clientSize().width);
        EXPECT_EQ(300, window->clientSize().height);
        window->destroy();
    }
}
