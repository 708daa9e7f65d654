// In debug mode the developer overlay and the console open and close over the game.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// Plays a copy of the sample game with debug mode on through the folder's "steps.txt"; its log, the exit code
// checked.
std::string playInDebugMode(const GameFolder& folder)
{
    const std::string script = copiedSampleGame(folder, "printf '\\ndebug_mode: 1\\n' >>game/cfg/tarn.cfg") +
                               "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) +
                               " game >game.log 2>&1\n"
                               "echo $? >game.rc\n";
    EXPECT_TRUE(runShell(script));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    return log;
}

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
    const std::string log = playInDebugMode(folder);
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

// The mean of r + g + b over a rectangle of the screenshot.
double brightness(const Picture& shot, int left, int top, int width, int height)
{
    long sum = 0;
    for (int y = top; y < top + height; ++y)
    {
        for (int x = left; x < left + width; ++x)
        {
            const Rgb c = shot.at(x, y);
            sum += c.r + c.g + c.b;
        }
    }
    return static_cast<double>(sum) / (width * height);
}

// How many pixels of the rectangle are the green of the video tab's rows.
int rowGreen(const Picture& shot, int left, int top, int width, int height)
{
    int n = 0;
    for (int y = top; y < top + height; ++y)
    {
        for (int x = left; x < left + width; ++x)
        {
            const Rgb c = shot.at(x, y);
            n += c.g > 150 && c.r < 110 && c.b < 110 ? 1 : 0;
        }
    }
    return n;
}

// On the island, whose clip plays at the top right under the options button, F1 and the Video tab: the panel
// dims the playing clip and its frame, its yellow line runs over the options button, and the clip's row is written
// below the "Videos:" heading. A click on the panel over the options button opens no options: once the overlay is
// closed the middle of the island shows no panel. The screenshot is kept in the test artefacts.
TEST(EndToEnd, InDebugModeTheOverlayIsDrawnOverThePlayingClipAndTheGameButtons)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "4 key 27\n16 click 700 550\n72 click 400 415\n"
                              "100 screenshot " +
                                  at +
                                  "island.png\n"
                                  "101 key 112\n"
                                  "105 click 497 22\n"
                                  "112 screenshot " +
                                  at +
                                  "overlay.png\n"
                                  "113 click 745 25\n"
                                  "118 key 112\n"
                                  "124 screenshot " +
                                  at +
                                  "closed.png\n"
                                  "125 quit\n");
    const std::string log = playInDebugMode(folder);
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    const std::filesystem::path kept = std::filesystem::path(testpaths::testArtefacts) / "debug-overlay";
    std::filesystem::create_directories(kept);
    std::error_code ignored;
    std::filesystem::copy_file(at + "overlay.png", kept / "overlay-over-video.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);

    const Picture island(at + "island.png");
    const Picture overlay(at + "overlay.png");
    ASSERT_GT(island.width, 0) << log;
    ASSERT_GT(overlay.width, 0) << log;
    // The clip's lower part, below its row, under the panel and the list's box: about a third as bright, however
    // its ripples move.
    EXPECT_LT(brightness(overlay, 630, 166, 140, 12), 0.6 * brightness(island, 630, 166, 140, 12));
    // The clip's wooden frame, which stands still, darkened by the panel alike.
    const Rgb frame = island.at(615, 120);
    const Rgb dimmed = overlay.at(615, 120);
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, (frame.r + frame.g + frame.b) * 3 / 4) << frame << " " << dimmed;
    // The tab row's yellow line across the options button.
    const Rgb line = overlay.at(750, 45);
    EXPECT_TRUE(line.r > 150 && line.g > 120 && line.b < 90) << line;
    // The clip's row below the heading, none of its green beside the heading.
    EXPECT_GT(rowGreen(overlay, 10, 95, 300, 60), 100);
    EXPECT_EQ(rowGreen(overlay, 10, 50, 300, 38), 0);
    EXPECT_GT(pixelsLike(Picture(at + "closed.png"), island, 220, 150, 340, 80), 340 * 80 * 95 / 100);
}

} // namespace
