// The sample, designed at 800 x 600, on a larger display: started in fullscreen, switched to it by a key, by its
// start's own functions or by the window manager, and back in a window of the display's size times 0.85, it shows the
// picture of its 800 x 600 window scaled to fill the window, UI and scene alike, and its options button takes a click
// where it is drawn.
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "host/window/SdlPlatform.h"
#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

constexpr int DESIGN_WIDTH = 800;
constexpr int DESIGN_HEIGHT = 600;

// The display the offscreen video driver reports: a fixed desktop mode of its own, whatever machine it runs on.
std::pair<int, int> offscreenDisplay()
{
    const char* const before = std::getenv("SDL_VIDEODRIVER");
    const std::string driver = before != nullptr ? before : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    host::window::Extent display;
    {
        host::window::SdlPlatform sdl;
        display = sdl.displaySize();
    }
    if (before != nullptr)
    {
        setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    }
    else
    {
        unsetenv("SDL_VIDEODRIVER");
    }
    return {display.width, display.height};
}

// The display size a game's log reports; (0, 0) when it reports none.
std::pair<int, int> loggedDisplay(const std::string& log)
{
    std::pair<int, int> size{0, 0};
    const std::size_t at = log.find("displayResolution: ");
    if (at != std::string::npos)
    {
        std::sscanf(log.c_str() + at, "displayResolution: %d, %d", &size.first, &size.second);
    }
    return size;
}

struct Area
{
    const char* name;
    int left, top, width, height;
};

// The sample's UI and the whole picture, in design pixels.
constexpr Area SHORE_AREAS[] = {
    {"whole picture", 0, 0, DESIGN_WIDTH, DESIGN_HEIGHT},
    {"find list", 10, 10, 200, 128},
    {"options button", 700, 10, 90, 40},
    {"inventory bar", 10, 512, 580, 86},
    {"next button", 620, 520, 160, 60},
};
constexpr Area OPTIONS_PANEL{"options panel", 240, 160, 330, 240};

// The share in percent of the area's pixels in the window run's picture that the shot shows alike (within 24 per
// channel) at the same place scaled to the shot's size.
int scaledShare(const Picture& shot, const Picture& windowed, const Area& area)
{
    int alike = 0;
    for (int y = area.top; y < area.top + area.height; ++y)
    {
        for (int x = area.left; x < area.left + area.width; ++x)
        {
            const Rgb a = windowed.at(x, y);
            const Rgb b = shot.at(static_cast<int>((x + 0.5) * shot.width / DESIGN_WIDTH),
                                  static_cast<int>((y + 0.5) * shot.height / DESIGN_HEIGHT));
            alike += a.r >= 0 && b.r >= 0 && std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 &&
                     std::abs(a.b - b.b) <= 24;
        }
    }
    return alike * 100 / (area.width * area.height);
}

void expectScaledLike(const std::string& shotPath, const Picture& windowed, int width, int height,
                      const Area& area)
{
    const Picture shot(shotPath);
    ASSERT_EQ(std::make_pair(shot.width, shot.height), std::make_pair(width, height)) << shotPath;
    EXPECT_GE(scaledShare(shot, windowed, area), 85) << shotPath << ": " << area.name;
}

// A click on the design pixel (x, y) in a window of the given size.
std::string clickAt(int x, int y, std::pair<int, int> size)
{
    return "click " + std::to_string(x * size.first / DESIGN_WIDTH) + " " +
           std::to_string(y * size.second / DESIGN_HEIGHT) + "\n";
}

// F switches to fullscreen, W back to a window.
const char* const FULLSCREEN_KEYS = "printf '%s\\n' 'function ui.OnKeyDown(key)' "
                                    "'    if key == 70 then sys.setFullscreen(true) end' "
                                    "'    if key == 87 then sys.setFullscreen(false) end' 'end' >>game/data/lib/ui.lua";

// A game restoring its player's choice: the switch to fullscreen from the start's own functions.
std::string fullscreenFrom(const std::string& function)
{
    return "printf '%s\\n' 'local started = " + function + "' 'function " + function +
           "()' '    if started then started() end' '    sys.setFullscreen(true)' 'end' >>game/data/lib/ui.lua";
}

TEST(EndToEnd, AFullscreenGameLooksAndTakesClicksAsItsWindowHoweverItGotThere)
{
    const std::pair<int, int> display = offscreenDisplay();
    ASSERT_GT(display.first, DESIGN_WIDTH) << "the offscreen display must be larger than the game for this test";
    ASSERT_GT(display.second, DESIGN_HEIGHT);
    const std::pair<int, int> design{DESIGN_WIDTH, DESIGN_HEIGHT};
    // Leaving fullscreen gives a window of the display's size times the factor, 0.85 by default.
    const std::pair<int, int> left{static_cast<int>(display.first * 0.85f),
                                   static_cast<int>(display.second * 0.85f)};

    GameFolder windowed, started, switched, fromSetup, fromInit, byWindowManager;
    windowed.write("steps.txt", "4 key 27\n"
                                "15 screenshot " +
                                    windowed.at + "shore.png\n16 " + clickAt(745, 30, design) +
                                    "22 screenshot " + windowed.at + "open.png\n23 quit\n");
    started.write("steps.txt", "4 key 27\n"
                               "15 screenshot " +
                                   started.at + "shore.png\n16 " + clickAt(745, 30, display) + "22 screenshot " +
                                   started.at + "open.png\n23 quit\n");
    switched.write("steps.txt", "4 key 27\n"
                                "10 key 70\n"
                                "15 screenshot " +
                                    switched.at + "shore.png\n16 " + clickAt(745, 30, display) +
                                    "22 screenshot " + switched.at + "open.png\n23 key 87\n28 screenshot " +
                                    switched.at + "left.png\n29 quit\n");
    for (GameFolder* folder : {&fromSetup, &fromInit})
    {
        folder->write("steps.txt", "4 key 27\n"
                                   "15 screenshot " +
                                       folder->at + "shore.png\n16 " + clickAt(745, 30, display) + "22 screenshot " +
                                       folder->at + "open.png\n23 quit\n");
    }
    // The window manager puts the window into its fullscreen state and out of it, the game not having asked.
    byWindowManager.write("steps.txt", "4 key 27\n"
                                       "10 wm-fullscreen 1\n"
                                       "15 screenshot " +
                                           byWindowManager.at + "shore.png\n16 " + clickAt(745, 30, display) +
                                           "22 screenshot " + byWindowManager.at +
                                           "open.png\n23 wm-fullscreen 0\n"
                                           "28 screenshot " +
                                           byWindowManager.at + "left.png\n29 quit\n");
    const auto play = [](const GameFolder& folder, const std::string& change)
    {
        return "( " + copiedSampleGame(folder, change) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
               quoted(testpaths::game) + " game >game.log 2>&1; echo $? >game.rc ) &\n";
    };
    ASSERT_TRUE(runShell(play(windowed, "true") +
                         play(started, "sed -i 's/^fullscreen: .*/fullscreen: 1/' game/cfg/tarn.cfg") +
                         play(switched, FULLSCREEN_KEYS) + play(fromSetup, fullscreenFrom("ui.setup")) +
                         play(fromInit, fullscreenFrom("ui.init")) + play(byWindowManager, "true") + "wait\n"));
    for (const GameFolder* folder : {&windowed, &started, &switched, &fromSetup, &fromInit, &byWindowManager})
    {
        const std::string log = folder->read("game.log");
        EXPECT_EQ(folder->read("game.rc"), "0\n") << log;
        EXPECT_EQ(loggedDisplay(log), display) << log;
        EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    }

    const Picture shore(windowed.at + "shore.png");
    const Picture open(windowed.at + "open.png");
    ASSERT_EQ(std::make_pair(shore.width, shore.height), design);
    for (const GameFolder* folder : {&started, &switched, &fromSetup, &fromInit, &byWindowManager})
    {
        for (const Area& area : SHORE_AREAS)
        {
            expectScaledLike(folder->at + "shore.png", shore, display.first, display.second, area);
        }
        expectScaledLike(folder->at + "open.png", open, display.first, display.second, OPTIONS_PANEL);
    }
    for (const GameFolder* folder : {&switched, &byWindowManager})
    {
        expectScaledLike(folder->at + "left.png", open, left.first, left.second, SHORE_AREAS[0]);
        expectScaledLike(folder->at + "left.png", open, left.first, left.second, OPTIONS_PANEL);
    }
}

// The options' fullscreen switch is the player's setting, kept for the next start: switched on in a window, the
// next start opens fullscreen with the switch shown on, and switched off there, the player's settings say so.
TEST(EndToEnd, TheOptionsFullscreenSwitchIsKeptForTheNextStart)
{
    const std::pair<int, int> display = offscreenDisplay();
    const std::pair<int, int> design{DESIGN_WIDTH, DESIGN_HEIGHT};
    GameFolder folder;
    // The options button, then the panel's fullscreen switch.
    folder.write("first.txt", "5 " + clickAt(745, 30, design) + "12 " + clickAt(402, 442, design) + "18 quit\n");
    folder.write("second.txt", "5 " + clickAt(745, 30, display) + "11 screenshot " + folder.at + "open.png\n12 " +
                                   clickAt(402, 442, display) + "18 quit\n");
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, testpaths::sampleGame));
    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    EXPECT_NE(first.find("Creating window: 'Win32' (800, 600) windowed"), std::string::npos) << first;
    EXPECT_NE(first.find("[scripting] Fullscreen on"), std::string::npos) << first;
    EXPECT_NE(second.find("Creating window: 'Win32' (800, 600) fullscreen"), std::string::npos) << second;
    EXPECT_NE(second.find("[scripting] Fullscreen off"), std::string::npos) << second;
    EXPECT_EQ(second.find("WARNING"), std::string::npos) << second;

    // The switch shows on, as the window is: its face is the "on" picture's colour.
    const Rgb on = Picture(std::string(testpaths::sampleGame) + "/data/ui/toggle_on.png").at(32, 16);
    const Picture open(folder.at + "open.png");
    const int left = 374 * display.first / DESIGN_WIDTH;
    const int top = 430 * display.second / DESIGN_HEIGHT;
    const int width = 56 * display.first / DESIGN_WIDTH;
    const int height = 24 * display.second / DESIGN_HEIGHT;
    EXPECT_GT(pixelsNear(open, left, top, width, height, on), width * height * 9 / 10) << on;

    const std::string settings = folder.read("home/data/Vostra Games/Tarn Sample/tarn.cfg");
    EXPECT_NE(settings.find("fullscreen: 0\n"), std::string::npos) << settings;
}

} // namespace
