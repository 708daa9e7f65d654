// The tutorial game that docs/authoring.md builds.
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// The tutorial game of docs/authoring.md: the gate is locked until the key hidden in the grass is found and used on
// it (clicked in the inventory, then the gate), then it leads to the pond. A second run remembers the open gate: no
// key in the grass, and the gate opens at once.
TEST(EndToEnd, TheTutorialGardensGateOpensOnceTheKeyIsFound)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "10 screenshot " + at +
                                  "gate.png\n"
                                  "12 click 400 350\n"
                                  "40 screenshot " +
                                  at +
                                  "locked.png\n"
                                  "42 click 400 415\n"
                                  "70 click 620 510\n"
                                  "100 screenshot " +
                                  at +
                                  "found.png\n"
                                  "102 click 400 415\n"
                                  "122 click 50 560\n"
                                  "130 click 400 350\n"
                                  "170 screenshot " +
                                  at +
                                  "pond.png\n"
                                  "172 quit\n");
    folder.write("second.txt", "10 screenshot " + at +
                                   "again.png\n"
                                   "12 click 400 350\n"
                                   "50 screenshot " +
                                   at +
                                   "open.png\n"
                                   "52 quit\n");
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, testpaths::tutorialGame));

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
    // Behind the gate: the evening sky over the blue pond, the white way back at the top left. Fireflies glow over
    // the pond's middle (their box ends at y 450 and they drift up), so the water is told by most of a patch of it
    // below them; a patch among them failed when a few flew together.
    const Rgb pond{50, 110, 180};
    EXPECT_EQ(pixelAt(at + "pond.png", 400, 100), (Rgb{200, 170, 230}));
    EXPECT_GT(pixelsNear(Picture(at + "pond.png"), 380, 480, 40, 30, pond), 40 * 30 * 3 / 4);
    EXPECT_EQ(pixelAt(at + "pond.png", 50, 50), (Rgb{255, 255, 255}));

    // The second run: the key stays found, so the grass is bare and the door opens on the pond.
    EXPECT_EQ(second.find("[scripting] Found the key"), std::string::npos) << second;
    EXPECT_EQ(pixelAt(at + "again.png", 620, 510), grass);
    EXPECT_NE(second.find("[scripting] The pond"), std::string::npos) << second;
    EXPECT_GT(pixelsNear(Picture(at + "open.png"), 380, 480, 40, 30, pond), 40 * 30 * 3 / 4);
}

// The language button switches the garden to German and keeps the choice in the player's settings: the second
// run starts in German. At the pond the frog's dialog (a .dlg file) says its two lines through the game's
// ui.displayDialog, each for two seconds or until the plate is clicked, then ends.
TEST(EndToEnd, TheTutorialsFrogTalksInTheLanguageChosenInTheRunBefore)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "10 click 720 40\n"
                              "20 click 620 510\n"
                              "50 click 400 415\n"
                              "72 click 50 560\n"
                              "80 click 400 350\n"
                              "120 click 625 520\n"
                              "130 screenshot " +
                                  at +
                                  "dialog.png\n"
                                  "260 screenshot " +
                                  at +
                                  "after.png\n"
                                  "262 quit\n");
    folder.write("second.txt", "10 click 400 350\n"
                               "50 click 625 520\n"
                               "60 click 400 130\n"
                               "70 click 400 130\n"
                               "80 quit\n");
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, testpaths::tutorialGame));

    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    // The first run starts in English; the button switches, and the frog speaks German.
    std::size_t from = 0;
    for (const char* line : {"[scripting] Welcome to the garden.", "[scripting] Willkommen im Garten.",
                             "[scripting] Der Teich", "[scripting] Frosch: Quak! Willkommen an meinem Teich.",
                             "[scripting] Frosch: Die grauen Steine verbergen ein Rätsel.",
                             "[scripting] The frog has spoken"})
    {
        const std::size_t found = first.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << first;
        from = found;
    }
    // The plate shows while the dialog runs (dark over the evening sky), and goes when it ends.
    const Rgb sky{200, 170, 230};
    EXPECT_NE(pixelAt(at + "dialog.png", 650, 110), sky);
    EXPECT_EQ(pixelAt(at + "after.png", 650, 110), sky);

    // The second run starts in German; two clicks on the plate skip both lines at once.
    EXPECT_EQ(second.find("Welcome to the garden."), std::string::npos) << second;
    from = 0;
    for (const char* line : {"[scripting] Willkommen im Garten.", "[scripting] Frosch: Quak!",
                             "[scripting] Frosch: Die grauen Steine", "[scripting] The frog has spoken"})
    {
        const std::size_t found = second.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << second;
        from = found;
    }
}

// The pond's action map (action_maps/pond.amp, made by scripts/make-sample-images): a click on the water, the
// map's region 326EB4, calls the scene's _326EB4[1](), which says the water is cold; a click on the grass beside it,
// where the map has no colour, calls nothing, and the frog and the stones over the map still take their own clicks.
TEST(EndToEnd, TheTutorialsPondAnswersAClickOnTheWaterThroughItsActionMap)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "20 click 620 510\n"
                              "50 click 400 415\n"
                              "72 click 50 560\n"
                              "80 click 400 350\n"
                              "120 click 60 400\n"
                              "130 screenshot " +
                                  at +
                                  "grass.png\n"
                                  "132 click 150 430\n"
                                  "150 screenshot " +
                                  at +
                                  "water.png\n"
                                  "152 click 400 415\n"
                                  "170 click 625 520\n"
                                  "200 quit\n");
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " " + quoted(testpaths::tutorialGame) + " >game.log 2>&1; echo $? >game.rc\n"));

    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    const std::size_t pond = log.find("[scripting] The pond");
    ASSERT_NE(pond, std::string::npos) << log;
    const std::size_t water = log.find("[scripting] The water is too cold for a swim.", pond);
    ASSERT_NE(water, std::string::npos) << log;
    EXPECT_EQ(log.find("[scripting] The water is too cold", water + 1), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] Frog: Croak! Welcome to my pond.", water), std::string::npos) << log;
    // The grass answered nothing; the water's message box stands over the pond.
    EXPECT_EQ(whitePixelsIn(at + "grass.png", 210, 160, 380, 220), 0);
    EXPECT_EQ(pixelAt(at + "water.png", 201, 300), (Rgb{255, 255, 255}));
    EXPECT_GT(whitePixelsIn(at + "water.png", 210, 160, 380, 220), 300);
}

// The key found and dragged out of the inventory onto the gate: pressed in its slot until the pane lets it be
// carried, moved and let go over the gate, which opens on the pond as for a click on the key and one on the gate.
TEST(EndToEnd, TheTutorialsKeyDraggedOntoTheGateOpensIt)
{
    GameFolder folder;
    folder.write("steps.txt", "70 click 620 510\n"
                              "102 click 400 415\n"
                              "122 press 50 560\n"
                              "136 move 400 350 6\n"
                              "144 release 400 350\n"
                              "190 quit\n");
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " " + quoted(testpaths::tutorialGame) +
                         " >game.log 2>&1; echo $? >game.rc\n"));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    const std::size_t released = log.find("Test step at frame 144: release");
    ASSERT_NE(released, std::string::npos) << log;
    EXPECT_NE(log.find("Inventory: removed item key", released), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] The pond", released), std::string::npos) << log;
}

// A settings file saved with a UTF-8 byte order mark before its first line, a comment holding ": " as the tutorial's
// is: the file loads as before, the title and the user folder are the tutorial's and the game plays.
TEST(EndToEnd, TheTutorialStartsWithAByteOrderMarkBeforeItsFirstLine)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "10 screenshot " + at + "gate.png\n12 quit\n");
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "cp -RL " + quoted(testpaths::tutorialGame) +
                         " game || exit 8\n"
                         "{ printf '\\357\\273\\277'; cat game/cfg/tarn.cfg; } >marked.cfg && "
                         "mv marked.cfg game/cfg/tarn.cfg || exit 7\n"
                         "TARN_TEST_SCRIPT=steps.txt " +
                         leakChecked() + quoted(testpaths::game) + " game >game.log 2>&1; echo $? >game.rc\n"));
    ASSERT_EQ(folder.read("game/cfg/tarn.cfg").substr(0, 5), "\xEF\xBB\xBF# ");
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_EQ(log.find("byte order mark"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] Welcome to the garden."), std::string::npos) << log;
    EXPECT_TRUE(folder.exists("home/data/Vostra Games/Tarn Garden/game.log")) << "the tutorial's own user folder";
    EXPECT_EQ(pixelAt(at + "gate.png", 400, 350), (Rgb{139, 90, 43})) << "the gate scene";
}

} // namespace
