// The driver's gestures reach the game as a player's hand would make them: a pinch zooms a scene that may be zoomed,
// a swipe (or a mouse drag in the pc idiom) pans it, and a press held while the pointer moves drags an item of the
// inventory onto another. And a frame in which the window changes its size still takes its screenshot.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// Plays the folder's "game" through its "steps.txt" after the shell lines that copied it; its log, the exit code
// checked.
std::string play(const GameFolder& folder, const std::string& copied)
{
    EXPECT_TRUE(runShell(copied + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) +
                         " game >game.log 2>&1\necho $? >game.rc\n"));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    return log;
}

// Whether the lines come in the log in this order.
::testing::AssertionResult inOrder(const std::string& log, const std::vector<std::string>& lines)
{
    std::size_t from = 0;
    for (const std::string& line : lines)
    {
        const std::size_t found = log.find(line, from);
        if (found == std::string::npos)
        {
            return ::testing::AssertionFailure() << "'" << line << "' missing or out of order in\n" << log;
        }
        from = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

// How a zoomed scene is panned: by a finger in the sample's own touch idiom, by the mouse held down and moved with
// "target: pc".
struct Pan
{
    const char* label;
    const char* settings;
    const char* steps;
};

class EndToEndPan : public testing::TestWithParam<Pan>
{
};

// The sample's shore may be zoomed up to three times and logs where its root stands whenever that changes: a pinch
// of two fingers drawn apart from 100 to 200 pixels around the middle doubles the scale with the middle kept in
// place, and a pan 100 pixels left and 50 up afterwards moves the scene by as much.
TEST_P(EndToEndPan, APinchZoomsTheShoreAndAPanMovesIt)
{
    GameFolder folder;
    const std::string& at = folder.at;
    const std::string zoomable = "printf '%s\\n' '' '__maxZoomScale = 3' 'local said = \"\"' 'function OnUpdate()' "
                                 "'local r = object.getBoundingRect(root_object)' "
                                 "'local now = string.format(\"camera %.1f %.1f %.2f\", r.x, r.y, r.w / 800)' "
                                 "'if now ~= said then said = now tarn.log(now) end' 'end' "
                                 ">>game/data/chapters/lake/scenes/shore.scene && " +
                                 std::string(GetParam().settings);
    folder.write("steps.txt", "3 key 27\n"
                              "21 pinch 400 300 100 200 10\n"
                              "40 screenshot " +
                                  at + "pinched.png\n" + GetParam().steps + "60 screenshot " + at +
                                  "panned.png\n"
                                  "61 quit\n");
    const std::string log = play(folder, copiedSampleGame(folder, zoomable));
    EXPECT_TRUE(inOrder(log, {"camera 0.0 0.0 1.00", "Test step at frame 21: pinch", "camera -40.0 -30.0 1.10",
                              "camera -400.0 -300.0 2.00", "Test step at frame 41", "camera -410.0 -305.0 2.00",
                              "camera -500.0 -350.0 2.00", "Test step at frame 60: screenshot"}));
    // Between the two screenshots the painted shore moved 100 pixels left and 50 up (the tree, clear of the panels
    // and the glitter).
    const Picture pinched(at + "pinched.png");
    const Picture panned(at + "panned.png");
    ASSERT_GT(panned.width, 0) << log;
    EXPECT_GT(pixelsLike(panned, pinched, 560, 150, 130, 180, 100, 50), 130 * 180 * 95 / 100);
}

INSTANTIATE_TEST_SUITE_P(Idioms, EndToEndPan,
                         testing::Values(Pan{"swiped", ":", "41 swipe 400 300 300 250 10\n"},
                                         Pan{"dragged with the mouse", "printf '\\ntarget: pc\\n' >>game/cfg/tarn.cfg",
                                             "40 press 400 300\n41 move 300 250 10\n52 release 300 250\n"}),
                         [](const testing::TestParamInfo<Pan>& info) { return caseName(info.param.label); });

// The bottle's slot pressed and held until the pane lets it be carried, then the pointer moved onto the shell's
// slot: while it is held there the shell shows the sign of combining, and letting go combines the two into the key.
TEST(EndToEnd, AnItemDraggedOntoAnotherInTheInventoryCombinesWithIt)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "4 key 27\n"
                              "16 click 482 462\n"
                              "22 click 135 377\n"
                              "28 click 626 126\n"
                              "40 press 125 555\n"
                              "56 move 55 555 6\n"
                              "62 screenshot " +
                                  at +
                                  "held.png\n"
                                  "64 release 55 555\n"
                                  "70 screenshot " +
                                  at +
                                  "dropped.png\n"
                                  "71 quit\n");
    const std::string log = play(folder, copiedSampleGame(folder, ":"));
    EXPECT_TRUE(inOrder(log, {"Inventory: adding item kite", "Test step at frame 64: release",
                              "Inventory: adding item key", "The bottle held a key"}));
    // The combine sign is a blue disc with a white cross at the top right of the slot under the pointer.
    const Rgb blue{40, 90, 200};
    EXPECT_GT(pixelsNear(Picture(at + "held.png"), 50, 515, 45, 45, blue), 400) << log;
    EXPECT_EQ(pixelsNear(Picture(at + "dropped.png"), 50, 515, 45, 45, blue), 0) << log;
}

// The key made of the bottle and the shell, pressed in its slot until the pane lets it be carried, moved onto the
// chained boat (or the chain on it) and let go there: the chain opens and the boat takes the player to the island,
// as a tap on the key and a tap on the boat do. The drop ends in the target's release alone, its press was on the
// pane.
class EndToEndDrop : public testing::TestWithParam<std::pair<const char*, int>>
{
};

TEST_P(EndToEndDrop, TheKeyDraggedOntoTheChainedBoatOpensIt)
{
    GameFolder folder;
    const std::string x = std::to_string(GetParam().second);
    folder.write("steps.txt", "4 key 27\n"
                              "16 click 482 462\n"
                              "22 click 135 377\n"
                              "28 click 626 126\n"
                              "40 press 125 555\n"
                              "56 move 55 555 6\n"
                              "64 release 55 555\n"
                              "90 press 125 555\n"
                              "106 move " +
                                  x + " 395 8\n118 release " + x + " 395\n140 quit\n");
    const std::string log = play(folder, copiedSampleGame(folder, ":"));
    EXPECT_TRUE(inOrder(log, {"Inventory: adding item key", "Test step at frame 118: release",
                              "The key opens the chain", "The island at dusk"}));
    EXPECT_EQ(log.find("Nothing happens with the key"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Targets, EndToEndDrop,
                         testing::Values(std::make_pair("boat", 430), std::make_pair("chain", 345)),
                         [](const auto& info) { return std::string(info.param.first); });

// A script that goes fullscreen changes the window's size inside the frame, which then draws the new size (no frame
// runs inside the script's call): the screenshots of that frame and those after it are taken, each at its frame.
TEST(EndToEnd, TheScreenshotOfTheFrameInWhichTheWindowChangesItsSizeIsTaken)
{
    GameFolder folder;
    const std::string& at = folder.at;
    std::string steps = "3 key 27\n20 key 9\n30 type sys.setFullscreen(true)\n31 key 13\n";
    for (int frame = 31; frame <= 36; ++frame)
    {
        steps += std::to_string(frame) + " screenshot " + at + "shot" + std::to_string(frame) + ".png\n";
    }
    folder.write("steps.txt", steps + "37 quit\n");
    const std::string log = play(folder, copiedSampleGame(folder, "printf '\\ndebug_mode: 1\\n' >>game/cfg/tarn.cfg"));
    EXPECT_NE(log.find("fullscreen: yes"), std::string::npos) << log;
    for (int frame = 31; frame <= 36; ++frame)
    {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(folder.exists("shot" + std::to_string(frame) + ".png"));
        EXPECT_NE(log.find("Test step at frame " + std::to_string(frame) + ": screenshot"), std::string::npos);
    }
}

} // namespace
