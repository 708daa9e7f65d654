// The shore's hidden objects, found by clicking them, then combined and used through the inventory.
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// The shore hides a shell among the pebbles, a bottle among the reeds and a kite in the tree; a click on each finds
// it once with a chime, and the scene is reset without it while its music goes on. The second run remembers what was
// found.
TEST(EndToEnd, TheShoresThreeHiddenObjectsAreFoundByClickingThem)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "4 key 27\n"
                              "15 screenshot " +
                                  at +
                                  "hidden.png\n"
                                  "16 click 482 462\n"
                                  "22 click 482 462\n"
                                  "28 click 135 377\n"
                                  "34 click 626 126\n"
                                  "80 screenshot " +
                                  at +
                                  "found.png\n"
                                  "81 quit\n");
    folder.write("second.txt", "4 key 27\n"
                               "15 screenshot " +
                                   at +
                                   "again.png\n"
                                   "16 quit\n");
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, testpaths::sampleGame));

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
    // Each find is drawn over the painted shore while hidden (a fifth of its rectangle at least differs from the
    // painting), and the painting alone shows there once it is found, also in the next run.
    for (const ShoreFind& f : SHORE_FINDS)
    {
        EXPECT_LT(paintedShare(Picture(at + "hidden.png"), f), 80) << f.name;
        EXPECT_GT(paintedShare(Picture(at + "found.png"), f), 90) << f.name;
        EXPECT_GT(paintedShare(Picture(at + "again.png"), f), 90) << f.name;
    }
}

// The things found on the shore go to the inventory at the bottom of the screen. A tap picks the bottle up, a tap
// on the shell combines the two into a key (a driven click as a player's quick one: released a frame after its
// press), a tap picks the key up and a click on the chained boat uses it there, which takes the player across to
// the island.
TEST(EndToEnd, TheShoresFindsAreCombinedAndUsedThroughTheInventoryToReachTheIsland)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "4 key 27\n"
                              "16 click 482 462\n"
                              "22 click 135 377\n"
                              "28 click 626 126\n"
                              "34 screenshot " +
                                  at +
                                  "found.png\n"
                                  "40 click 125 555\n"
                                  "46 click 55 555\n"
                                  "52 screenshot " +
                                  at +
                                  "combined.png\n"
                                  "58 click 118 555\n"
                                  "64 click 418 398\n"
                                  "90 click 400 415\n"
                                  "100 screenshot " +
                                  at +
                                  "island.png\n"
                                  "101 quit\n");
    const std::string script = copiedSampleGame(folder, ":") + "TARN_TEST_SCRIPT=first.txt " + leakChecked() +
                               quoted(testpaths::game) + " game >first.log 2>&1; echo $? >first.rc\n";
    ASSERT_TRUE(runShell(script));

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
    // Slots are 70 pixels wide from x 20; an item is told by the colour it is mostly painted in.
    const Rgb bottle{52, 140, 96};
    const Rgb kite{215, 58, 48};
    const Rgb key{226, 184, 64};
    EXPECT_GT(pixelsNear(Picture(at + "found.png"), 90, 520, 70, 70, bottle), 150);
    EXPECT_GT(pixelsNear(Picture(at + "found.png"), 160, 520, 70, 70, kite), 150);
    EXPECT_GT(pixelsNear(Picture(at + "combined.png"), 20, 520, 70, 70, kite), 150);
    EXPECT_GT(pixelsNear(Picture(at + "combined.png"), 90, 520, 70, 70, key), 150);
    // The island, its note closed, with the kite still in the inventory.
    const Picture island(at + "island.png");
    EXPECT_GT(pixelsLike(island, Picture(std::string(testpaths::sampleGame) + "/data/chapters/lake/island.png"), 190,
                         180, 420, 100),
              40000);
    EXPECT_GT(pixelsNear(island, 20, 520, 70, 70, kite), 150);
}

// The same play with every click a tap, its press and release in one frame with the pointer's jump to it, as a
// touchpad's tap-to-click or a remote desktop sends it: the finds, the bottle taken from its slot, the tap on the
// shell's slot that combines the two, the key used on the boat and the island's note closed with its OK. Laid out
// for a desktop (target pc) and for touch (no target), where the slot under the tap is dimmed until hovered.
class EndToEndShoreTaps : public testing::TestWithParam<const char*>
{
};

TEST_P(EndToEndShoreTaps, TapsFindCombineAndUseTheItemsAndCloseTheNote)
{
    const std::string target = GetParam();
    GameFolder folder;
    folder.write("steps.txt", "4 key 27\n"
                              "16 tap 482 462\n"
                              "22 tap 135 377\n"
                              "28 tap 626 126\n"
                              "40 tap 125 555\n"
                              "46 tap 55 555\n"
                              "58 tap 118 555\n"
                              "64 tap 418 398\n"
                              "90 tap 400 415\n"
                              "100 quit\n");
    const std::string settings =
        target != "" ? "printf '\\ntarget: " + target + "\\n' >>game/cfg/tarn.cfg" : std::string(":");
    ASSERT_TRUE(runShell(copiedSampleGame(folder, settings) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " game >game.log 2>&1; echo $? >game.rc\n"));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    std::size_t from = 0;
    for (const char* line :
         {"[tarn] Inventory: adding item shell", "[tarn] Inventory: adding item bottle",
          "[tarn] Inventory: adding item kite", "[scripting] The bottle held a key",
          "[scripting] The key opens the chain", "[scripting] The island at dusk", "[tarn] $island_note_read: '1'"})
    {
        const std::size_t found = log.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        from = found;
    }
    EXPECT_EQ(log.find("Nothing happens"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Targets, EndToEndShoreTaps, testing::Values("pc", ""),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(*info.param != 0 ? info.param : "touch"); });

// The island's note waits while the player is in another program's window; the one click that brings the game
// back, on the note's OK, far from where the pointer last rested in the game, is a click like any other: it closes
// the note.
TEST(EndToEnd, TheClickThatFocusesTheWindowClosesTheIslandsNote)
{
    GameFolder folder;
    folder.write("steps.txt", "4 key 27\n"
                              "16 click 482 462\n"
                              "22 click 135 377\n"
                              "40 click 125 555\n"
                              "46 click 55 555\n"
                              "58 click 55 555\n"
                              "64 click 418 398\n"
                              "75 move 300 100 1\n"
                              "80 focus-lost\n"
                              "90 focus-click 400 415\n"
                              "100 quit\n");
    ASSERT_TRUE(runShell(copiedSampleGame(folder, ":") + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " game >game.log 2>&1; echo $? >game.rc\n"));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    std::size_t from = 0;
    for (const char* line : {"[scripting] The island at dusk", "[lumen] Window lost focus.",
                             "[lumen] Window gained focus.", "[tarn] $island_note_read: '1'"})
    {
        const std::size_t found = log.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        from = found;
    }
}

// With the shell in hand, a press on the bottle's slot combines the two however long it is held: shorter than the
// drag delay (0.35 s, ten and a half driven frames) it is a tap, and longer it is a tap too, as another item in hand
// starts no drag. Laid out for a desktop (target pc, where the pointer hovers) and for touch (no target).
struct PressOnAnotherSlot
{
    const char* label;
    const char* target;
    int frames;
};

class EndToEndCombinePress : public testing::TestWithParam<PressOnAnotherSlot>
{
};

TEST_P(EndToEndCombinePress, CombinesTheItemInHandWithThePressedOne)
{
    const PressOnAnotherSlot& c = GetParam();
    GameFolder folder;
    folder.write("steps.txt", "4 key 27\n"
                              "16 click 482 462\n"
                              "22 click 135 377\n"
                              "40 click 55 555\n"
                              "50 press 125 555\n" +
                                  std::to_string(50 + c.frames) +
                                  " release 125 555\n"
                                  "80 quit\n");
    const std::string settings =
        *c.target != 0 ? std::string("printf '\\ntarget: ") + c.target + "\\n' >>game/cfg/tarn.cfg" : ":";
    ASSERT_TRUE(runShell(copiedSampleGame(folder, settings) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " game >game.log 2>&1; echo $? >game.rc\n"));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("[scripting] The bottle held a key"), std::string::npos) << log;
    EXPECT_EQ(log.find("Nothing happens"), std::string::npos) << log;
}

const PressOnAnotherSlot PRESSES_ON_ANOTHER_SLOT[] = {
    {"pc 1 frame", "pc", 1},      {"pc 3 frames", "pc", 3},     {"pc 5 frames", "pc", 5},   {"pc 10 frames", "pc", 10},
    {"pc 20 frames", "pc", 20},   {"mobile 1 frame", "", 1},    {"mobile 3 frames", "", 3}, {"mobile 5 frames", "", 5},
    {"mobile 10 frames", "", 10}, {"mobile 20 frames", "", 20},
};

INSTANTIATE_TEST_SUITE_P(Presses, EndToEndCombinePress, testing::ValuesIn(PRESSES_ON_ANOTHER_SLOT),
                         [](const testing::TestParamInfo<PressOnAnotherSlot>& info)
                         { return caseName(info.param.label); });

} // namespace
