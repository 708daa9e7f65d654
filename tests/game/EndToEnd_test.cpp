// The executable plays the sample game offscreen: it starts on its landing page, the more-games screen, which
// Escape closes; a click on its button takes it from the first scene to the second, which greets the player with a
// message box whose OK button closes it, the screen then shows the scene's picture, and the game quits with exit
// code 0; a second game started meanwhile is turned away. A later run, past the landing page again, goes on where
// the last one stopped. In debug mode the developer overlay and the console open and close over the game. On the
// match-3 board a swap that makes a match changes the board, and the button leads back to the lake.
// SIGTERM and SIGINT end it cleanly.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>

#include "tests/base/TempFolder.h"

namespace
{

std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
    {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// In the sanitizer build each game has its leaks checked whatever the suite's own setting, with the GL driver kept
// loaded so that only tarn's leaks count: a leak makes the game exit non-zero with the report in its log.
std::string leakChecked()
{
#ifdef TARN_KEEP_LIBRARIES_LOADED
    // Dynamic TLS goes untracked: the runtime misreads the driver's blocks and its leak check crashes.
    return "LD_PRELOAD=" + quoted(TARN_KEEP_LIBRARIES_LOADED) + " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
           "detect_leaks=1:verify_asan_link_order=0:intercept_tls_get_addr=0\" ";
#else
    return "";
#endif
}

// A temporary folder to play a game in, holding the "home" and "run" that the game gets as its home and runtime
// folders.
class GameFolder : public tarn::test::TempFolder
{
public:
    GameFolder()
    {
        makeFolder("home");
        makeFolder("run");
    }

    // The folder's path and a slash, which the screenshots and marks of a test script are named after.
    const std::string at = path() + "/";
};

// Shell lines that go to the folder and set up its "home" and "run" as the home and runtime folders, with headless
// video and sound.
std::string inHeadlessFolder(const GameFolder& folder)
{
    const std::string& at = folder.at;
    return "cd " + quoted(folder.path()) + " || exit 9\n"
           "export HOME=" + quoted(at + "home") + " XDG_DATA_HOME=" + quoted(at + "home/data") +
           " XDG_RUNTIME_DIR=" + quoted(at + "run") + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy\n";
}

// Shell lines that copy the sample game into the folder as "game", change its settings with the given line and set
// up a home, a runtime folder and headless video and sound.
std::string copiedSampleGame(const GameFolder& folder, const std::string& changeSettings)
{
    return inHeadlessFolder(folder) + "cp -RL " + quoted(TARN_SAMPLE_GAME) + " game || exit 8\n" + changeSettings +
           " || exit 7\n";
}

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A screenshot of the test driver (a PNG image) as RGB pixels; no pixels when the file is not one.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    explicit Picture(const std::string& path)
    {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        {
            return;
        }
        png.format = PNG_FORMAT_RGB;
        if (png.width == 0 || png.height == 0 || png.width > 8192 || png.height > 8192)
        {
            png_image_free(&png);
            return;
        }
        rgb.resize(PNG_IMAGE_SIZE(png));
        if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0)
        {
            rgb.clear();
            return;
        }
        width = static_cast<int>(png.width);
        height = static_cast<int>(png.height);
    }

    // (-1, -1, -1) outside the picture.
    Rgb at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
        {
            return {-1, -1, -1};
        }
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// One pixel of a screenshot; (-1, -1, -1) when the file is not one or the point lies outside.
Rgb pixelAt(const std::string& path, int x, int y)
{
    return Picture(path).at(x, y);
}

// How many pixels of a screenshot inside the rectangle are near white; -1 when it does not lie inside.
int whitePixelsIn(const std::string& path, int left, int top, int width, int height)
{
    const Picture picture(path);
    int count = 0;
    for (int y = top; y < top + height; ++y)
    {
        for (int x = left; x < left + width; ++x)
        {
            const Rgb c = picture.at(x, y);
            if (c.r < 0)
            {
                return -1;
            }
            count += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
        }
    }
    return count;
}

// Plays the game folder twice, one run after the other, driven by the folder's "first.txt" and then "second.txt",
// with each run's output in "first.log" / "second.log" and its exit code in "first.rc" / "second.rc". Both runs share
// the folder's "home" (so the second finds the first's profile) and "run", headless.
void playTwice(const GameFolder& folder, const std::string& gameFolder)
{
    const std::string game = leakChecked() + quoted(TARN_EXECUTABLE) + " " + quoted(gameFolder);
    const std::string script =
        inHeadlessFolder(folder) +
        "TARN_TEST_SCRIPT=first.txt " + game + " >first.log 2>&1; echo $? >first.rc\n"
        "TARN_TEST_SCRIPT=second.txt " + game + " >second.log 2>&1; echo $? >second.rc\n";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);
}

TEST(EndToEnd, TheLandingPageLeadsToTheFirstSceneWhoseButtonShowsTheSecondAndASecondGameIsTurnedAway)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "3 screenshot " + at + "landing.png\n"
                              "4 key 27\n"
                              "15 screenshot " + at + "shore.png\n"
                              "16 click 700 550\n"
                              "72 screenshot " + at + "box.png\n"
                              "73 click 400 415\n"
                              "112 screenshot " + at + "island.png\n"
                              "113 hold " + at + "second.done\n"
                              "114 quit\n");
    const std::string game = leakChecked() + quoted(TARN_EXECUTABLE) + " " + quoted(TARN_SAMPLE_GAME);
    const std::string script =
        inHeadlessFolder(folder) +
        "{ TARN_TEST_SCRIPT=first.txt " + game + " >first.log 2>&1; echo $? >first.rc; } &\n"
        "i=0; while [ ! -e shore.png ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n" +
        game + " >second.log 2>&1; echo $? >second.rc\n"
        "touch second.done\n"
        "wait\n";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);

    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_NE(first.find("[scripting] At the lake shore"), std::string::npos) << first;
    EXPECT_NE(first.find("[scripting] The island at dusk"), std::string::npos) << first;
    EXPECT_NE(first.find("[tarn] TARN destroyed"), std::string::npos) << first;
    EXPECT_NE(first.find("[tarn] Switching scene to menu.NimbraStart"), std::string::npos) << first;
    EXPECT_NE(first.find("[nimbra] Creating More-Games Screen."), std::string::npos) << first;
    EXPECT_LT(first.find("[nimbra] Destroying Nimbra."), first.find("[tarn] TARN destroyed")) << first;

    // The landing page: the more-games screen's backdrop, the running game's logo (a green square on the sky's
    // blue) at the top left over the splash picture and the play button, and the thumbnails of the two other games
    // in either order on the right; the first scene's next button is not shown over it.
    const Rgb backdrop{20, 40, 70};
    EXPECT_EQ(pixelAt(at + "landing.png", 700, 550), backdrop);
    EXPECT_EQ(pixelAt(at + "landing.png", 60, 60), (Rgb{110, 170, 225}));
    EXPECT_EQ(pixelAt(at + "landing.png", 200, 100), (Rgb{60, 150, 60}));
    EXPECT_EQ(pixelAt(at + "landing.png", 100, 500), (Rgb{60, 170, 70}));
    const Rgb heron{250, 240, 220};
    const Rgb lantern{250, 210, 60};
    const Rgb upper = pixelAt(at + "landing.png", 600, 110);
    const Rgb lower = pixelAt(at + "landing.png", 600, 306);
    EXPECT_TRUE((upper == heron && lower == lantern) || (upper == lantern && lower == heron)) << upper << lower;

    // The island greets with the default message box: a white frame round a black window, the note's text in
    // white in the middle and the ok button, white at a quarter alpha, with its caption below.
    EXPECT_EQ(pixelAt(at + "box.png", 201, 300), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixelAt(at + "box.png", 220, 300), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixelAt(at + "box.png", 240, 415), (Rgb{63, 63, 63}));
    EXPECT_GT(whitePixelsIn(at + "box.png", 210, 160, 380, 220), 300);
    EXPECT_GT(whitePixelsIn(at + "box.png", 240, 400, 320, 30), 30);

    // The shore's sky, then the island's evening sky once the box is closed; the button stays where it was clicked.
    EXPECT_EQ(pixelAt(at + "shore.png", 100, 100), (Rgb{110, 170, 225}));
    EXPECT_EQ(pixelAt(at + "shore.png", 400, 500), (Rgb{60, 150, 60}));
    // Sunlight glitters on the lake: the shore's particle effect puts near-white sparks over the blue water.
    EXPECT_GT(whitePixelsIn(at + "shore.png", 220, 280, 200, 100), 20);
    EXPECT_EQ(pixelAt(at + "island.png", 100, 100), (Rgb{235, 140, 70}));
    EXPECT_EQ(pixelAt(at + "island.png", 400, 500), (Rgb{60, 50, 120}));
    EXPECT_EQ(pixelAt(at + "island.png", 650, 530), (Rgb{250, 210, 60}));
    EXPECT_EQ(pixelAt(at + "island.png", 201, 300), (Rgb{60, 50, 120}));
    EXPECT_EQ(whitePixelsIn(at + "island.png", 210, 160, 380, 280), 0);

    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    EXPECT_NE(second.find("Warning: Cannot launch 'TARN', already running!"), std::string::npos) << second;
    EXPECT_EQ(second.find("Initializing"), std::string::npos) << second;
}

// The sample keeps its progress in game variables saved in the player's profile: a second run goes from the landing
// page to where the first stopped, the island, and does not show the note the player already read there. That holds
// for a first run that quits and for one that is killed: the island saves its progress once its switch is over.
TEST(EndToEnd, ASecondRunGoesOnWhereTheFirstStopped)
{
    for (const bool killed : {false, true})
    {
        SCOPED_TRACE(killed ? "first run killed" : "first run quits");
        GameFolder folder;
        const std::string& at = folder.at;
        folder.write("first.txt", "4 key 27\n"
                                  "16 click 700 550\n"
                                  "72 click 400 415\n"
                                  "112 screenshot " + at + "first.png\n" +
                                  (killed ? "113 hold " + at + "never.txt\n" : "113 quit\n"));
        folder.write("second.txt", "4 key 27\n"
                                   "72 screenshot " + at + "second.png\n"
                                   "73 quit\n");
        if (killed)
        {
            // The first run holds after its screenshot until it is killed; the second plays as usual.
            const std::string game = leakChecked() + quoted(TARN_EXECUTABLE) + " " + quoted(TARN_SAMPLE_GAME);
            const std::string script =
                inHeadlessFolder(folder) +
                "TARN_TEST_SCRIPT=first.txt " + game + " >first.log 2>&1 &\n"
                "game=$!\n"
                "i=0; while [ ! -e first.png ] && [ $i -lt 1200 ]; do i=$((i+1)); sleep 0.05; done\n"
                "kill -KILL $game; wait $game; echo killed >first.rc\n"
                "TARN_TEST_SCRIPT=second.txt " + game + " >second.log 2>&1; echo $? >second.rc\n";
            ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);
        }
        else
        {
            ASSERT_NO_FATAL_FAILURE(playTwice(folder, TARN_SAMPLE_GAME));
        }

        const std::string first = folder.read("first.log");
        const std::string second = folder.read("second.log");
        EXPECT_EQ(folder.read("first.rc"), killed ? "killed\n" : "0\n") << first;
        EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
        EXPECT_NE(first.find("[scripting] The island at dusk"), std::string::npos) << first;
        EXPECT_EQ(pixelAt(at + "first.png", 100, 100), (Rgb{235, 140, 70}));

        // The second run never shows the shore and opens on the island's evening sky, with no note over it.
        EXPECT_EQ(second.find("[scripting] At the lake shore"), std::string::npos) << second;
        EXPECT_NE(second.find("[scripting] The island at dusk"), std::string::npos) << second;
        EXPECT_EQ(pixelAt(at + "second.png", 100, 100), (Rgb{235, 140, 70}));
        EXPECT_EQ(pixelAt(at + "second.png", 201, 300), (Rgb{60, 50, 120}));
        EXPECT_EQ(whitePixelsIn(at + "second.png", 210, 160, 380, 280), 0);
    }
}

// The island plays a clip of ripples with its chime at the right: two screenshots apart show different frames of
// it, while the sky around it stays put. The clip keeps time with its sound, which plays in real time, while the
// test frames run as fast as they can: 60 of them took well under a second, often too little for the next frame.
// So the game holds after the first screenshot until 0.7 s of real time have passed (not a multiple of the
// two-second loop).
TEST(EndToEnd, TheIslandsRipplesPlay)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "4 key 27\n"
                              "16 click 700 550\n"
                              "72 click 400 415\n"
                              "90 screenshot " + at + "early.png\n"
                              "91 hold " + at + "waited\n"
                              "150 screenshot " + at + "later.png\n"
                              "151 quit\n");
    const std::string game = leakChecked() + quoted(TARN_EXECUTABLE) + " " + quoted(TARN_SAMPLE_GAME);
    // Gives up after 20 s, as the hold step does.
    const std::string waiter = "(i=0; while [ ! -s " + quoted(at + "early.png") +
                               " ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; sleep 0.7; : >" +
                               quoted(at + "waited") + ") &\n";
    const std::string script = inHeadlessFolder(folder) + waiter + "TARN_TEST_SCRIPT=steps.txt " + game +
                               " >game.log 2>&1; echo $? >game.rc; wait\n";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);

    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    const Picture early(at + "early.png");
    const Picture later(at + "later.png");
    ASSERT_GT(early.width, 0) << log;
    ASSERT_GT(later.width, 0) << log;
    const Rgb sky{235, 140, 70};
    int covered = 0;
    int changed = 0;
    for (int y = 60; y < 180; y += 2)
    {
        for (int x = 620; x < 780; x += 2)
        {
            covered += early.at(x, y) == sky ? 0 : 1;
            changed += early.at(x, y) == later.at(x, y) ? 0 : 1;
        }
    }
    EXPECT_GT(covered, 4000) << "the clip covers its rectangle";
    EXPECT_GT(changed, 400) << "the second screenshot shows another frame\n" << log;
    EXPECT_EQ(early.at(100, 100), sky);
    EXPECT_EQ(later.at(100, 100), sky);
}

// The shore hides a shell on the bank, a bottle in the lake and a kite in the sky; a click on each finds it once
// with a chime, and the scene is reset without it while its music goes on. The second run remembers what was found.
TEST(EndToEnd, TheShoresThreeHiddenObjectsAreFoundByClickingThem)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "4 key 27\n"
                              "15 screenshot " + at + "hidden.png\n"
                              "16 click 145 485\n"
                              "22 click 145 485\n"
                              "28 click 532 345\n"
                              "34 click 665 95\n"
                              "40 screenshot " + at + "found.png\n"
                              "41 quit\n");
    folder.write("second.txt", "4 key 27\n"
                               "15 screenshot " + at + "again.png\n"
                               "16 quit\n");
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, TARN_SAMPLE_GAME));

    const std::string first = folder.read("first.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_EQ(folder.read("second.rc"), "0\n") << folder.read("second.log");
    // The lake's music loops from the start, and each find plays the chime.
    EXPECT_NE(first.find("[scripting] Music: lake.lake_theme\n"), std::string::npos) << first;
    EXPECT_NE(first.find("[scripting] Chime playing: true"), std::string::npos) << first;
    EXPECT_EQ(first.find("[scripting] Chime playing: false"), std::string::npos) << first;
    // A play counts as playing from the call on: the chime that then plays is the sample's own.
    EXPECT_EQ(first.find("Sound 'lake.found' does not exist"), std::string::npos) << first;
    // The shell was clicked twice and found once.
    for (const char* name : {"shell", "bottle", "kite"})
    {
        const std::string line = std::string("[scripting] Found the ") + name;
        const std::size_t found = first.find(line);
        EXPECT_NE(found, std::string::npos) << line << "\n" << first;
        EXPECT_EQ(first.find(line, found + 1), std::string::npos) << line;
    }
    struct Spot
    {
        int x, y;
        Rgb hidden;
        Rgb background;
    };
    const Spot spots[] = {
        {145, 485, {245, 222, 179}, {60, 150, 60}},
        {532, 345, {46, 189, 138}, {30, 80, 150}},
        {665, 95, {224, 48, 60}, {110, 170, 225}},
    };
    for (const Spot& spot : spots)
    {
        EXPECT_EQ(pixelAt(at + "hidden.png", spot.x, spot.y), spot.hidden) << spot.x << "," << spot.y;
        EXPECT_EQ(pixelAt(at + "found.png", spot.x, spot.y), spot.background) << spot.x << "," << spot.y;
        EXPECT_EQ(pixelAt(at + "again.png", spot.x, spot.y), spot.background) << spot.x << "," << spot.y;
    }
}

// The things found on the shore go to the inventory at the bottom of the screen. A tap picks the bottle up, a tap
// on the shell (held down over it for a moment, as under a finger) combines the two into a key, a tap picks the key
// up and a click on the chained boat uses it there, which takes the player across to the island.
TEST(EndToEnd, TheShoresFindsAreCombinedAndUsedThroughTheInventoryToReachTheIsland)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "4 key 27\n"
                              "16 click 145 485\n"
                              "22 click 532 345\n"
                              "28 click 665 95\n"
                              "34 screenshot " + at + "found.png\n"
                              "40 click 125 555\n"
                              "46 press 55 555\n"
                              "48 release 55 555\n"
                              "52 screenshot " + at + "combined.png\n"
                              "58 click 118 555\n"
                              "64 click 390 400\n"
                              "90 click 400 415\n"
                              "100 screenshot " + at + "island.png\n"
                              "101 quit\n");
    const std::string script = copiedSampleGame(folder, ":") + "TARN_TEST_SCRIPT=first.txt " + leakChecked() +
                               quoted(TARN_EXECUTABLE) + " game >first.log 2>&1; echo $? >first.rc\n";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);

    const std::string log = folder.read("first.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << log;
    // In the order they happen.
    std::size_t from = 0;
    for (const char* line : {"[tarn] Inventory: adding item shell", "[tarn] Inventory: adding item bottle",
                             "[tarn] Inventory: adding item kite", "[tarn] Inventory: adding item key",
                             "[scripting] The bottle held a key", "[tarn] Inventory: removed item key",
                             "[scripting] The key opens the chain", "[scripting] The island at dusk"})
    {
        const std::size_t found = log.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        from = found;
    }
    EXPECT_EQ(log.find("Nothing happens"), std::string::npos) << log;
    EXPECT_EQ(log.find("chained to the jetty"), std::string::npos) << log;
    // The shell, the bottle and the kite in the slots in the order they were found; then the kite and the key.
    EXPECT_EQ(pixelAt(at + "found.png", 125, 560), (Rgb{46, 189, 138}));
    EXPECT_EQ(pixelAt(at + "found.png", 195, 555), (Rgb{224, 48, 60}));
    EXPECT_EQ(pixelAt(at + "combined.png", 55, 555), (Rgb{224, 48, 60}));
    EXPECT_EQ(pixelAt(at + "combined.png", 118, 555), (Rgb{230, 190, 40}));
    // The island, its note closed, with the kite still in the inventory.
    EXPECT_EQ(pixelAt(at + "island.png", 100, 100), (Rgb{235, 140, 70}));
    EXPECT_EQ(pixelAt(at + "island.png", 55, 555), (Rgb{224, 48, 60}));
}

// A copy of the sample game whose settings turn debug mode on: past the landing page, F1 opens the overlay panel
// (the scene dimmed, the tab row under its yellow line, the scene tab whole inside the window), F1 closes it, Tab slides the console's half-dark panel
// down from the top.
TEST(EndToEnd, InDebugModeTheOverlayAndTheConsoleOpenOverTheGame)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "3 key 27\n"
                              "15 screenshot " + at + "game.png\n"
                              "16 key 112\n"
                              "20 screenshot " + at + "overlay.png\n"
                              "21 key 112\n"
                              "24 screenshot " + at + "closed.png\n"
                              "25 key 9\n"
                              "52 screenshot " + at + "console.png\n"
                              "53 quit\n");
    const std::string script =
        copiedSampleGame(folder, "printf '\\ndebug_mode: 1\\n' >>game/cfg/tarn.cfg") +
        "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(TARN_EXECUTABLE) + " game >game.log 2>&1\n"
        "echo $? >game.rc\n";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("Initializing DebugUI"), std::string::npos) << log;

    const Rgb sky{110, 170, 225};
    const Rgb grass{60, 150, 60};
    EXPECT_EQ(pixelAt(at + "game.png", 100, 100), sky);
    EXPECT_EQ(pixelAt(at + "game.png", 100, 500), grass);
    // The panel's black at alpha 60 hex darkens everything by the same share; the grass lies below the scene tab's
    // lists, which show the variables the scene's script read.
    const Rgb dimmed = pixelAt(at + "overlay.png", 100, 500);
    EXPECT_NEAR(dimmed.r, 60 * 159 / 255, 3) << dimmed;
    EXPECT_NEAR(dimmed.g, 150 * 159 / 255, 3) << dimmed;
    int yellow = 0;
    const Picture overlay(at + "overlay.png");
    for (int y = 20; y < 90; ++y)
    {
        for (int x = 650; x < 790; ++x)
        {
            const Rgb c = overlay.at(x, y);
            yellow += c.r > 150 && c.g > 120 && c.b < 90 ? 1 : 0;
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
            figure += c.r > 220 && c.g > 220 && c.b < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(figure, 20);
    EXPECT_EQ(pixelAt(at + "closed.png", 100, 100), sky);

    // The console covers the upper half with black at half alpha, the log written over it, and leaves the lower
    // half alone.
    const Picture console(at + "console.png");
    int shaded = 0;
    for (int y = 0; y < 280; ++y)
    {
        for (int x = 0; x < 800; ++x)
        {
            const Rgb c = console.at(x, y);
            shaded += std::abs(c.r - 110 * 128 / 255) < 4 && std::abs(c.b - 225 * 128 / 255) < 4 ? 1 : 0;
        }
    }
    EXPECT_GT(shaded, 40000);
    EXPECT_EQ(console.at(400, 500), grass);
}

// A picture cut short in a copy of the sample: the shore draws it every frame, but its failure is told once, as a
// truncated file, and the texture is not read again until its file changes; put back whole, it shows.
TEST(EndToEnd, ABrokenPictureIsToldOnceAndShowsOnceItsFileIsMended)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "4 key 27\n"
                              "15 screenshot " + at + "broken.png\n"
                              "200 screenshot " + at + "held.png\n"
                              "201 hold " + at + "mended.txt\n"
                              "210 screenshot " + at + "mended.png\n"
                              "211 quit\n");
    const std::string shore = "game/data/chapters/lake/shore.png";
    const std::string script =
        copiedSampleGame(folder, "cp " + shore + " whole.png && head -c 1000 whole.png >" + shore) +
        "{ TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(TARN_EXECUTABLE) +
        " game >game.log 2>&1; echo $? >game.rc; } &\n"
        "i=0; while [ ! -e held.png ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
        "cp whole.png " + shore + "; touch mended.txt\n"
        "wait\n";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);

    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    const auto count = [&](const std::string& text)
    {
        int n = 0;
        for (std::size_t found = log.find(text); found != std::string::npos; found = log.find(text, found + 1))
        {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("[lumen] ERROR: PNG 'data/chapters/lake/shore.png': the file is truncated (it ends early)\n"), 1)
        << log;
    EXPECT_EQ(count("[lumen] ERROR: Failed to load texture: 'data/chapters/lake/shore.png'"), 1) << log;
    EXPECT_EQ(count("does not fit its data"), 0) << log;
    EXPECT_EQ(count("Texture 'data/chapters/lake/shore.png' has"), 0) << log;
    // Read when the scene starts, once more when the file changed.
    EXPECT_EQ(count("[lumen] Loading texture: 'data/chapters/lake/shore.png'"), 2) << log;
    // The sky of the shore's picture is missing until the file is whole again.
    const Rgb sky{110, 170, 225};
    EXPECT_NE(pixelAt(at + "broken.png", 100, 100), sky);
    EXPECT_NE(pixelAt(at + "held.png", 100, 100), sky);
    EXPECT_EQ(pixelAt(at + "mended.png", 100, 100), sky);
}

// A copy of the sample whose font file holds a text: the ui script's font.create fails with a script error that
// names the file, instead of registering a font that leaves every text blank; the game goes on and ends with 0.
TEST(EndToEnd, AFontFileThatIsNoFontIsAScriptErrorNamingIt)
{
    GameFolder folder;
    folder.write("steps.txt", "4 key 27\n40 quit\n");
    const std::string script =
        copiedSampleGame(folder, "printf 'These are no glyphs.\\n' >game/data/ui/fonts/DejaVuSans.ttf") +
        "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(TARN_EXECUTABLE) + " game >game.log 2>&1\n"
        "echo $? >game.rc\n";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    const std::string error = "[scripting] Scripting Error: <data/lib/ui.lua>:60: Unable to create font resource "
                              "'data/ui/fonts/DejaVuSans.ttf', file is not a font!\n";
    const std::size_t told = log.find(error);
    EXPECT_NE(told, std::string::npos) << log;
    EXPECT_EQ(log.find(error, told + 1), std::string::npos) << log;
    EXPECT_NE(log.find("[scribttf] ERROR: Could not read face 0 in: data/ui/fonts/DejaVuSans.ttf"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Registering font: DejaVu Sans"), std::string::npos) << log;
    EXPECT_NE(log.find("[tarn] TARN destroyed"), std::string::npos) << log;
}

// The sample's match-3 board, started as the first scene behind the landing page: the test reads the dealt board from a screenshot while the
// game holds, picks two neighbours whose swap makes a run of a kind that hurts the guardian, and the game clicks them.
// Shell lines that start the game in the background with its output in game.log, write its process id to
// game.pid and, when it ends, its exit code to game.rc.
std::string inBackground(const std::string& command)
{
    return "{ " + command + " >game.log 2>&1 & echo $! >game.pid; wait $!; echo $? >game.rc; } &\n";
}

// Kills a game started in the background that is still running when the test ends early (a failed ASSERT), so
// that it does not go on in a removed folder; waits for its exit code before the folder goes.
class BackgroundGame
{
public:
    explicit BackgroundGame(const tarn::test::TempFolder& folder) : folder(folder) {}
    BackgroundGame(const BackgroundGame&) = delete;
    BackgroundGame& operator=(const BackgroundGame&) = delete;
    ~BackgroundGame()
    {
        if (folder.exists("game.rc") || !folder.exists("game.pid"))
        {
            return;
        }
        const long pid = std::strtol(folder.read("game.pid").c_str(), nullptr, 10);
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGKILL) != 0)
        {
            return;
        }
        for (int i = 0; i < 200 && !folder.exists("game.rc"); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    const tarn::test::TempFolder& folder;
};

TEST(EndToEnd, TwoClickedTilesThatFormAMatchChangeTheBoard)
{
    GameFolder folder;
    BackgroundGame game(folder);
    const std::string& at = folder.at;
    folder.write("steps.txt", "3 key 27\n"
                              "80 screenshot " + at + "board.png\n"
                              "81 hold " + at + "move.txt\n"
                              "82 click-from " + at + "move.txt 1\n"
                              "90 click-from " + at + "move.txt 2\n"
                              "180 screenshot " + at + "after.png\n"
                              "181 click 700 550\n"
                              "220 screenshot " + at + "shore.png\n"
                              "221 quit\n");
    const std::string script =
        copiedSampleGame(folder, "sed -i 's/^scene: .*/scene: puzzle.board/' game/cfg/tarn.cfg") +
        inBackground("TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(TARN_EXECUTABLE) + " game");
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);

    // Cells are 70 pixels apart from (190, 110); each picture shows its kind's colour at its centre.
    const int columns = 6;
    const int rows = 5;
    auto centre = [](int column, int row) { return std::pair<int, int>{222 + 70 * column, 142 + 70 * row}; };
    // Rubies, leaves and suns hurt the guardian; a board may offer only a run of stones, which hurts nobody.
    const std::vector<Rgb> hurting = {{220, 40, 60}, {60, 190, 70}, {250, 200, 40}};
    const Rgb stone{150, 150, 160};
    // The screenshot can be read whole once it is written.
    for (int i = 0; i < 600 && Picture(at + "board.png").width == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const Picture before(at + "board.png");
    ASSERT_EQ(before.width, 800) << folder.read("game.log");
    std::vector<std::vector<Rgb>> kinds(columns, std::vector<Rgb>(rows));
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            kinds[i][j] = before.at(centre(i, j).first, centre(i, j).second);
        }
    }
    auto runAt = [&](int i, int j, const std::vector<Rgb>& wanted)
    {
        const Rgb kind = kinds[i][j];
        if (std::find(wanted.begin(), wanted.end(), kind) == wanted.end())
        {
            return false;
        }
        auto same = [&](int c, int r) { return c >= 0 && c < columns && r >= 0 && r < rows && kinds[c][r] == kind; };
        for (int d = -2; d <= 0; ++d)
        {
            if ((same(i + d, j) && same(i + d + 1, j) && same(i + d + 2, j)) ||
                (same(i, j + d) && same(i, j + d + 1) && same(i, j + d + 2)))
            {
                return true;
            }
        }
        return false;
    };
    std::pair<int, int> first{-1, -1};
    std::pair<int, int> second{-1, -1};
    bool hurts = false;
    for (const std::vector<Rgb>& wanted : {hurting, std::vector<Rgb>{stone}})
    {
        for (int i = 0; i < columns && first.first < 0; ++i)
        {
            for (int j = 0; j < rows && first.first < 0; ++j)
            {
                for (const auto& step : {std::pair<int, int>{1, 0}, std::pair<int, int>{0, 1}})
                {
                    const int c = i + step.first;
                    const int r = j + step.second;
                    if (first.first >= 0 || c >= columns || r >= rows || kinds[i][j] == kinds[c][r])
                    {
                        continue;
                    }
                    std::swap(kinds[i][j], kinds[c][r]);
                    const bool match = runAt(i, j, wanted) || runAt(c, r, wanted);
                    std::swap(kinds[i][j], kinds[c][r]);
                    if (match)
                    {
                        first = centre(i, j);
                        second = centre(c, r);
                        hurts = wanted.size() > 1;
                    }
                }
            }
        }
    }
    // Renamed into place whole: the game's hold step goes on as soon as the name exists, and would read a file
    // still being written as having no points.
    folder.write("move.tmp", std::to_string(first.first) + " " + std::to_string(first.second) + "\n" +
                                 std::to_string(second.first) + " " + std::to_string(second.second) + "\n");
    std::filesystem::rename(folder.path("move.tmp"), folder.path("move.txt"));
    for (int i = 0; i < 600 && !folder.exists("game.rc"); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string log = folder.read("game.log");
    ASSERT_GE(first.first, 0) << "the dealt board offers no move";
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("[scripting] The guardian of the lake"), std::string::npos) << log;
    EXPECT_EQ(log.find("Match-3 scene"), std::string::npos) << log;
    EXPECT_EQ(log.find("Test step found no point"), std::string::npos) << log;

    // The matched tiles are gone and others fell into their cells.
    const Picture after(at + "after.png");
    int changed = 0;
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            changed += after.at(centre(i, j).first, centre(i, j).second) == kinds[i][j] ? 0 : 1;
        }
    }
    EXPECT_GE(changed, 3);
    // A hurting run shrinks the guardian's red bar towards its bottom, showing its dark frame at the top (a run of
    // stones may still hurt through the cascades it starts).
    EXPECT_EQ(pixelAt(at + "board.png", 80, 115), (Rgb{208, 48, 64}));
    if (hurts)
    {
        EXPECT_EQ(pixelAt(at + "after.png", 80, 115), (Rgb{48, 24, 24}));
    }
    // The button leads back to the lake shore.
    EXPECT_EQ(pixelAt(at + "shore.png", 100, 100), (Rgb{110, 170, 225}));
}

// SIGTERM and SIGINT end the game the way a closing window does, with exit code 0 and a complete log, also while a
// script runs away; a script that swallows its interruption is ended by the second signal.
TEST(EndToEnd, TerminationSignalsEndTheGameAlsoWhileAScriptRunsAway)
{
    struct Case
    {
        const char* name;
        const char* afterMark; // Lua run in the frame that wrote the mark
        int signal;
        bool second;       // a second signal once the script has swallowed the first
        const char* rc;
        const char* logged; // for a clean end: the line before the quit path
    };
    const Case cases[] = {
        {"idle, SIGTERM", "", SIGTERM, false, "0\n", "Quitting on SIGTERM"},
        {"idle, SIGINT", "", SIGINT, false, "0\n", "Quitting on SIGINT"},
        {"runaway handler", "while true do end", SIGTERM, false, "0\n", "interrupted"},
        {"swallowing script",
         "while true do local ok, e = pcall(function() while true do end end) "
         "if not swallowed then swallowed = true mark('swallowed', tostring(e)) end end",
         SIGINT, true, "130\n", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        const std::string& at = folder.at;
        // The quit path's own script (the profile save asks ui.canSaveGame) says when it runs.
        folder.write("zz_signal.lua", std::string("local function mark(name, text) "
                                                  "local f = assert(io.open(os.getenv('TARN_MARK_DIR') .. name, 'w')) "
                                                  "f:write(text or '') f:close() end\n"
                                                  "local frames = 0\n"
                                                  "function ui.canSaveGame() "
                                                  "if frames >= 5 then tarn.log('quit path ran') end return true end\n"
                                                  "function ui.update() frames = frames + 1 "
                                                  "if frames == 5 then mark('running') ") +
                                          c.afterMark + " end end\n");
        const std::string signal = std::to_string(c.signal);
        const std::string script =
            copiedSampleGame(folder, "cp zz_signal.lua game/data/lib/") + "export TARN_MARK_DIR=" + quoted(at) + "\n" +
            leakChecked() + quoted(TARN_EXECUTABLE) + " game >game.log 2>&1 &\n"
            "game=$!\n"
            // Waits for the game to write the mark; a game that never does is killed.
            "await() { i=0; while [ ! -e \"$1\" ]; do i=$((i+1)); "
            "if [ $i -gt 1200 ]; then kill -KILL $game; echo timeout >game.rc; exit 0; fi; sleep 0.05; done; }\n"
            "await running\n"
            "kill -" + signal + " $game\n" +
            (c.second ? "await swallowed\nkill -" + signal + " $game\n" : std::string()) +
            "wait $game\n"
            "echo $? >game.rc\n";
        ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);
        const std::string log = folder.read("game.log");
        EXPECT_EQ(folder.read("game.rc"), c.rc) << log;
        if (c.second)
        {
            // The script saw the interruption and went on; the second signal ended the game at once.
            EXPECT_NE(folder.read("swallowed").find("interrupted"), std::string::npos) << folder.read("swallowed");
            EXPECT_EQ(log.find("Quitting on"), std::string::npos) << log;
            EXPECT_EQ(log.find("TARN destroyed"), std::string::npos) << log;
            continue;
        }
        const std::size_t logged = log.find(c.logged);
        ASSERT_NE(logged, std::string::npos) << log;
        // A request that came while no script ran must not interrupt the quit path's script.
        EXPECT_NE(log.find("quit path ran", logged), std::string::npos) << log;
        EXPECT_EQ(log.find("could not be saved"), std::string::npos) << log;
        EXPECT_NE(log.find("TARN destroyed"), std::string::npos) << log;
    }
}

} // namespace

// Past the landing page, the options button opens the options panel over the shore: the music switch on (green), the middle of the three
// speeds chosen (yellow) and the volume bar four fifths full (blue). A click turns the music off, the fast speed
// replaces the middle one, and a click at a quarter of the bar sets the volume there.
TEST(EndToEnd, TheOptionsScreenSwitchesChoosesAndSetsTheVolume)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "4 key 27\n"
                              "15 screenshot " + at + "closed.png\n"
                              "16 click 745 30\n"
                              "22 screenshot " + at + "open.png\n"
                              "23 click 392 196\n"
                              "25 click 504 256\n"
                              "27 click 410 316\n"
                              "32 screenshot " + at + "changed.png\n"
                              "33 quit\n");
    const std::string script =
        inHeadlessFolder(folder) +
        "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(TARN_EXECUTABLE) + " " + quoted(TARN_SAMPLE_GAME) +
        " >game.log 2>&1\n"
        "echo $? >game.rc\n";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("[scripting] Music off"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] Speed fast"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] Volume 25%"), std::string::npos) << log;

    const Rgb sky{110, 170, 225}, on{40, 200, 80}, off{90, 90, 90}, chosen{250, 210, 60}, fill{60, 120, 230},
        empty{50, 50, 70};
    EXPECT_EQ(pixelAt(at + "closed.png", 392, 196), sky);
    EXPECT_EQ(pixelAt(at + "closed.png", 710, 45), (Rgb{140, 140, 140}));
    struct Probe
    {
        int x, y;
        Rgb open, changed;
    };
    const Probe probes[] = {
        {392, 196, on, off},        // the music switch
        {444, 256, chosen, off},    // the middle speed
        {504, 256, off, chosen},    // the fast speed
        {400, 316, fill, fill},     // the volume bar's first fifth
        {450, 316, fill, empty},    // past a quarter
        {540, 316, empty, empty},   // past four fifths
    };
    for (const Probe& probe : probes)
    {
        EXPECT_EQ(pixelAt(at + "open.png", probe.x, probe.y), probe.open) << probe.x << ", " << probe.y;
        EXPECT_EQ(pixelAt(at + "changed.png", probe.x, probe.y), probe.changed) << probe.x << ", " << probe.y;
    }
}

// The tutorial game of docs/authoring.md: the gate is locked until the key hidden in the grass is found, then it
// leads to the pond. A second run remembers the key: no key in the grass, and the gate opens at once.
TEST(EndToEnd, TheTutorialGardensGateOpensOnceTheKeyIsFound)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "10 screenshot " + at + "gate.png\n"
                              "12 click 400 350\n"
                              "40 screenshot " + at + "locked.png\n"
                              "42 click 400 415\n"
                              "70 click 620 510\n"
                              "100 screenshot " + at + "found.png\n"
                              "102 click 400 415\n"
                              "130 click 400 350\n"
                              "170 screenshot " + at + "pond.png\n"
                              "172 quit\n");
    folder.write("second.txt", "10 screenshot " + at + "again.png\n"
                               "12 click 400 350\n"
                               "50 screenshot " + at + "open.png\n"
                               "52 quit\n");
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, TARN_TUTORIAL_GAME));

    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    EXPECT_NE(first.find("[scripting] Welcome to the garden."), std::string::npos) << first;
    EXPECT_NE(first.find("[scripting] The garden gate"), std::string::npos) << first;
    EXPECT_NE(first.find("[scripting] Found the key"), std::string::npos) << first;
    EXPECT_LT(first.find("[scripting] Found the key"), first.find("[scripting] The pond")) << first;

    // The gate scene's picture: sky, the wall round the brown door, grass with the gold key in it.
    const Rgb grass{70, 160, 70};
    const Rgb key{255, 215, 0};
    EXPECT_EQ(pixelAt(at + "gate.png", 100, 100), (Rgb{150, 200, 240}));
    EXPECT_EQ(pixelAt(at + "gate.png", 400, 350), (Rgb{139, 90, 43}));
    EXPECT_EQ(pixelAt(at + "gate.png", 620, 510), key);
    EXPECT_EQ(pixelAt(at + "gate.png", 100, 550), grass);
    // The locked door answers with a message box (white frame, black window, its text in white); once the key is
    // found, its own box stands over a scene without the key.
    EXPECT_EQ(pixelAt(at + "locked.png", 201, 300), (Rgb{255, 255, 255}));
    EXPECT_GT(whitePixelsIn(at + "locked.png", 210, 160, 380, 220), 300);
    EXPECT_EQ(pixelAt(at + "found.png", 201, 300), (Rgb{255, 255, 255}));
    EXPECT_NE(pixelAt(at + "found.png", 620, 510), pixelAt(at + "locked.png", 620, 510));
    // Behind the gate: the evening sky over the blue pond, the white way back at the top left.
    EXPECT_EQ(pixelAt(at + "pond.png", 400, 100), (Rgb{200, 170, 230}));
    EXPECT_EQ(pixelAt(at + "pond.png", 400, 420), (Rgb{50, 110, 180}));
    EXPECT_EQ(pixelAt(at + "pond.png", 50, 50), (Rgb{255, 255, 255}));

    // The second run: the key stays found, so the grass is bare and the door opens on the pond.
    EXPECT_EQ(second.find("[scripting] Found the key"), std::string::npos) << second;
    EXPECT_EQ(pixelAt(at + "again.png", 620, 510), grass);
    EXPECT_NE(second.find("[scripting] The pond"), std::string::npos) << second;
    EXPECT_EQ(pixelAt(at + "open.png", 400, 420), (Rgb{50, 110, 180}));
}

// Failures at start reach the player in words: the settings check's refusal of the title, a script that does not
// compile (in a complete game.log in the user folder, not only in its segments) and a user folder that cannot be
// made or written (its system reason told once, not once per log line; the last run's log kept). Each ends with
// exit code 1, never by a signal.
TEST(EndToEnd, FailuresAtStartAreToldOnceAndEndWithExitCodeOne)
{
    const std::string refused =
        "Invalid 'title' property in cfg file, only alphanumeric characters and ' ', '-' are allowed";
    // As root every folder can be written: the game then runs as nobody, for whom the folder is someone else's.
    const std::string readOnlyUserFolder =
        "u='home/data/Vostra Games/Tarn Sample/player' && mkdir -p \"$u\" && echo 'earlier run' >\"$u/game.log\" && "
        "chmod 555 \"$u\" && export USER=player && if [ \"$(id -u)\" = 0 ]; then chmod 777 run && "
        "runAs='setpriv --reuid=65534 --regid=65534 --clear-groups'; fi";
    struct Case
    {
        const char* name;
        std::string change; // shell lines run in the folder after the copy
        const char* box;    // how the box the player sees begins
        std::string cause;  // in one log line and in the box
        const char* userLog; // the user folder's game.log afterwards ("" when it has none)
    };
    const Case cases[] = {
        {"title with an apostrophe", "sed -i \"s/^title: .*/title: Bob's Lake/\" game/cfg/tarn.cfg", "TARN ERROR: ",
         refused, ""},
        {"title with a colon", "sed -i 's/^title: .*/title: Lake: Dawn/' game/cfg/tarn.cfg", "TARN ERROR: ", refused,
         ""},
        {"title with bytes that are not UTF-8",
         "LC_ALL=C sed -i \"s/^title: .*/title: Caf$(printf '\\351')/\" game/cfg/tarn.cfg", "TARN ERROR: ", refused,
         ""},
        {"title of 300 characters", "sed -i \"s/^title: .*/title: $(printf '%0300d' 0)/\" game/cfg/tarn.cfg",
         "TARN ERROR: ", "' cannot be made! System error: File name too long", ""},
        {"script that does not compile", "printf 'function broken(\\n' >game/data/lib/zz_broken.lua",
         "Scripting Error!: ", "Syntax Error: <data/lib/zz_broken.lua>:2:", "Syntax Error: <data/lib/zz_broken.lua>:2:"},
        {"user folder that cannot be made", "printf 'a file' >datafile && export XDG_DATA_HOME=\"$PWD/datafile\"",
         "TARN ERROR: ", "datafile/Vostra Games' cannot be made! System error: Not a directory", ""},
        {"user folder that cannot be written", readOnlyUserFolder, "TARN ERROR: ",
         "game.log.hlog' cannot be made! System error: Permission denied", "earlier run\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        folder.write("steps.txt", "3 key 27\n40 quit\n");
        const std::string script =
            copiedSampleGame(folder, "true") + "runAs=\n" + c.change + " || exit 6\n" +
            "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + "$runAs " + quoted(TARN_EXECUTABLE) +
            " game >game.log 2>&1\n"
            "echo $? >game.rc\n"
            "find home -name game.log -exec cat {} + >user.log\n";
        ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);
        const std::string log = folder.read("game.log");
        EXPECT_EQ(folder.read("game.rc"), "1\n") << log;
        EXPECT_EQ(log.find("terminate called"), std::string::npos) << log;
        // The cause is told in one log line and in the box, not line after line.
        EXPECT_NE(log.find(std::string("\n") + c.box), std::string::npos) << log;
        EXPECT_EQ(log.find("[FATAL]"), std::string::npos) << log;
        int told = 0;
        for (std::size_t at = log.find(c.cause); at != std::string::npos; at = log.find(c.cause, at + 1))
        {
            ++told;
        }
        EXPECT_EQ(told, 2) << c.cause << "\n" << log;
        const std::string userLog = folder.read("user.log");
        if (c.userLog[0] == '\0')
        {
            EXPECT_EQ(userLog, "");
        }
        else
        {
            EXPECT_NE(userLog.find(c.userLog), std::string::npos) << userLog;
        }
    }
}

// A clean start logs the machine it runs on: the OS and its release as uname tells them, the OpenGL version,
// renderer and vendor the context reports, and the sound output that really plays, beside the texts that
// scripts and tools know the render system and the sound system by.
TEST(EndToEnd, ACleanStartLogsTheSystemItReallyRunsOn)
{
    GameFolder folder;
    folder.write("steps.txt", "3 key 27\n10 quit\n");
    const std::string script = copiedSampleGame(folder, "true") + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                               quoted(TARN_EXECUTABLE) + " game >game.log 2>&1\necho $? >game.rc\n"
                               "uname -r >release.txt && uname -m >machine.txt\n";
    ASSERT_EQ(std::system(("sh -c " + quoted(script)).c_str()), 0);
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    const auto firstLine = [&folder](const char* file)
    {
        const std::string text = folder.read(file);
        return text.substr(0, text.find('\n'));
    };
    const std::string release = firstLine("release.txt");
    const std::string machine = firstLine("machine.txt");
    ASSERT_FALSE(release.empty() || machine.empty());
    const std::string bits = std::to_string(sizeof(void*) * 8);
    for (const std::string& line :
         {"[lumen] Initializing LUMEN. (Platform: Linux " + machine + ", " + bits + " bit)\n",
          "[lumen] OS Version: " + release + "\n", "\nname: Linux (OS version: " + release + ")\n",
          std::string("[lumen] Using: OpenGL 3.3 core, SDL 2."), std::string("[vox] Initializing DirectSound.\n"),
          std::string("[vox] Sound output: software mixer at "), std::string(" Hz, stereo 16-bit, through SDL audio "
                                                                             "driver dummy\n"),
          std::string("[vox] Audio system created: DirectSound\n")})
    {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("Win32 "), std::string::npos) << log;
    EXPECT_EQ(log.find("Using: DirectX9"), std::string::npos) << log;
    // The driver's own words, none of them empty.
    const std::size_t gl = log.find("[lumen] OpenGL ");
    ASSERT_NE(gl, std::string::npos) << log;
    const std::string glLine = log.substr(gl, log.find('\n', gl) - gl);
    const std::size_t renderer = glLine.find(", renderer: ");
    const std::size_t vendor = glLine.find(", vendor: ");
    ASSERT_TRUE(renderer != std::string::npos && vendor != std::string::npos && renderer < vendor) << glLine;
    EXPECT_GT(renderer, std::string("[lumen] OpenGL ").size()) << glLine;
    EXPECT_GT(vendor, renderer + std::string(", renderer: ").size()) << glLine;
    EXPECT_GT(glLine.size(), vendor + std::string(", vendor: ").size()) << glLine;
    EXPECT_EQ(glLine.find("unknown"), std::string::npos) << glLine;
}
