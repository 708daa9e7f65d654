// In debug mode the developer overlay and the console open and close over the game.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// A copy of the sample game whose settings turn debug mode on: past the landing page, F1 opens the overlay panel
// (the scene dimmed, the tab row under its yellow line, the scene tab whole inside the window), F1 closes it, Tab
// slides the console's half-dark panel down from the top.
TEST(EndToEnd, InDebugModeTheOverlayAndTheConsoleOpenOverTheGame)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "3 key 27\n"
                              "15 screenshot " +
                                  at +
                                  "game.png\n"
                                  "16 key 112\n"
                                  "20 screenshot " +
                                  at +
                                  "overlay.png\n"
                                  "21 key 112\n"
                                  "24 screenshot " +
                                  at +
                                  "closed.png\n"
                                  "25 key 9\n"
                                  "52 screenshot " +
                                  at +
                                  "console.png\n"
                                  "53 quit\n");
    const std::string script = copiedSampleGame(folder, "printf '\\ndebug_mode: 1\\n' >>game/cfg/tarn.cfg") +
                               "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) +
                               " game >game.log 2>&1\n"
                               "echo $? >game.rc\n";
    ASSERT_TRUE(runShell(script));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("Initializing DebugUI"), std::string::npos) << log;

    // Each screenshot is held against the game's own frame: the scene is painted, so the overlay shows as what it
    // changes there.
    const Picture game(at + "game.png");
    const Picture overlay(at + "overlay.png");
    ASSERT_GT(game.width, 0) << log;
    // The panel's black at alpha 60 hex darkens everything by the same share; the grass lies below the scene tab's
    // lists, which show the variables the scene's script read.
    const Rgb grass = game.at(100, 500);
    const Rgb dimmed = overlay.at(100, 500);
    EXPECT_NEAR(dimmed.r, grass.r * 159 / 255, 3) << dimmed;
    EXPECT_NEAR(dimmed.g, grass.g * 159 / 255, 3) << dimmed;
    // Yellow that the dimmed game does not account for: the tab row's line, and the figures of the scene tab.
    const auto overlaid = [&game, &overlay](int x, int y)
    {
        const Rgb c = overlay.at(x, y);
        const Rgb under = game.at(x, y);
        const bool dimmedGame = std::abs(c.r - under.r * 159 / 255) < 12 && std::abs(c.g - under.g * 159 / 255) < 12;
        return !dimmedGame;
    };
    int yellow = 0;
    for (int y = 20; y < 90; ++y)
    {
        for (int x = 650; x < 790; ++x)
        {
            const Rgb c = overlay.at(x, y);
            yellow += c.r > 150 && c.g > 120 && c.b < 90 && overlaid(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 200);
    // The panel fits the 800 x 600 window: the scene tab's last statistic, the texture memory written in yellow at
    // the bottom right, ends inside it (cut off at the right edge, it left no yellow there).
    int figure = 0;
    for (int y = 550; y < 600; ++y)
    {
        for (int x = 700; x < 800; ++x)
        {
            const Rgb c = overlay.at(x, y);
            figure += c.r > 220 && c.g > 220 && c.b < 80 && overlaid(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(figure, 20);
    EXPECT_GT(pixelsLike(Picture(at + "closed.png"), game, 220, 150, 340, 80), 340 * 80 * 95 / 100);

    // The console covers the upper half with black at half alpha, the log written over it, and leaves the lower
    // half alone.
    const Picture console(at + "console.png");
    int shaded = 0;
    for (int y = 0; y < 280; ++y)
    {
        for (int x = 0; x < 800; ++x)
        {
            const Rgb c = console.at(x, y);
            const Rgb under = game.at(x, y);
            shaded += std::abs(c.r - under.r * 128 / 255) < 4 && std::abs(c.b - under.b * 128 / 255) < 4 ? 1 : 0;
        }
    }
    EXPECT_GT(shaded, 40000);
    EXPECT_EQ(console.at(400, 500), game.at(400, 500));
}

} // namespace
