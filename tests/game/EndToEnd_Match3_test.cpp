// The sample's match-3 board: a swap that makes a match changes the board, the button leads back to the lake, and the
// board explains itself, marks the selection and tells the player when the time is up.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// The sample's match-3 board, started as the first scene behind the landing page: the test closes the rules, reads the
// dealt board from a screenshot while the game holds, picks two neighbours whose swap makes a run of a kind that hurts
// the guardian, and the game clicks them.

TEST(EndToEnd, TwoClickedTilesThatFormAMatchChangeTheBoard)
{
    GameFolder folder;
    BackgroundGame game(folder);
    const std::string& at = folder.at;
    folder.write("steps.txt", "3 key 27\n"
                              "70 click 400 415\n"
                              "80 screenshot " +
                                  at +
                                  "board.png\n"
                                  "81 hold " +
                                  at +
                                  "move.txt\n"
                                  "82 click-from " +
                                  at +
                                  "move.txt 1\n"
                                  "90 click-from " +
                                  at +
                                  "move.txt 2\n"
                                  "180 screenshot " +
                                  at +
                                  "after.png\n"
                                  "181 click 700 550\n"
                                  "220 screenshot " +
                                  at +
                                  "shore.png\n"
                                  "221 quit\n");
    const std::string script =
        copiedSampleGame(folder, "sed -i 's/^scene: .*/scene: puzzle.board/' game/cfg/tarn.cfg") +
        inBackground("TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) + " game");
    ASSERT_TRUE(runShell(script));

    auto centre = sampleboard::centre;
    // Rubies, leaves and suns hurt the guardian.
    const std::vector<Rgb>& colours = sampleboard::kindColours();
    const std::vector<Rgb> hurting(colours.begin(), colours.begin() + sampleboard::HURTING_KINDS);
    const Picture before = awaitPicture(at + "board.png");
    ASSERT_EQ(before.width, 800) << folder.read("game.log");
    const BoardColours kinds = sampleboard::read(before);
    const Swap swap = findSwap(kinds, hurting);
    const std::pair<int, int> first = centre(swap.column1, swap.row1);
    const std::pair<int, int> second = centre(swap.column2, swap.row2);
    writeMove(folder, "move.txt", swap.found() ? first : std::pair<int, int>{-1, -1}, second);
    awaitFile(folder, "game.rc");
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("[scripting] The guardian of the lake"), std::string::npos) << log;
    EXPECT_EQ(log.find("Match-3 scene"), std::string::npos) << log;
    EXPECT_EQ(log.find("Test step found no point"), std::string::npos) << log;

    // A driven run's seed deals the same board every time. Its first hurting swap in column order is the stone and
    // the ruby of the second row's fourth and fifth cells, which lines up three rubies at the top of the fourth
    // column.
    EXPECT_EQ(sampleboard::letters(kinds), "sttrss/lrttrt/rtsrls/sllkkr/tkltkk/");
    EXPECT_EQ(swap, (Swap{3, 1, 4, 1}));
    // The rubies are gone and the tiles above them, with new ones, fell into their cells.
    EXPECT_EQ(sampleboard::letters(sampleboard::read(Picture(at + "after.png"))),
              "ssttll/lrltss/rtsrls/sllkkr/tkltkk/");
    // The hurting run shrinks the guardian's red bar towards its bottom, showing its dark frame at the top.
    EXPECT_EQ(pixelAt(at + "board.png", 80, 240), (Rgb{208, 48, 64}));
    EXPECT_EQ(pixelAt(at + "after.png", 80, 240), (Rgb{48, 24, 24}));
    // The button leads back to the lake shore.
    EXPECT_GT(pixelsLike(Picture(at + "shore.png"),
                         Picture(std::string(testpaths::sampleGame) + "/data/chapters/lake/shore.png"), 220, 150, 340,
                         80),
              340 * 80 * 95 / 100);
}

// The board explains itself on the first visit, marks the selected gem, and when the clock runs out tells the player
// before it deals a new board; the time is cut to four seconds. The message boxes hold the game while they show.
TEST(EndToEnd, TheBoardExplainsItselfMarksTheSelectionAndTellsThePlayerWhenTheTimeIsUp)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "3 key 27\n"
                              "66 screenshot " +
                                  at +
                                  "rules.png\n"
                                  "68 click 400 415\n"
                                  "85 click 222 142\n"
                                  "95 screenshot " +
                                  at +
                                  "selected.png\n"
                                  "220 screenshot " +
                                  at +
                                  "timeup.png\n"
                                  "222 click 400 415\n"
                                  "330 screenshot " +
                                  at +
                                  "again.png\n"
                                  "331 quit\n");
    const std::string script =
        copiedSampleGame(folder, "sed -i 's/^scene: .*/scene: puzzle.board/' game/cfg/tarn.cfg && "
                                 "sed -i 's/^_match3_time = 180$/_match3_time = 4/' "
                                 "game/data/chapters/puzzle/scenes/board.match3.scene") +
        "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) +
        " game >game.log 2>&1; echo $? >game.rc\n";
    ASSERT_TRUE(runShell(script));

    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_EQ(log.find("Match-3 scene"), std::string::npos) << log;
    const size_t told = log.find("[scripting] Time is up! The guardian recovers: try a new board.");
    EXPECT_NE(told, std::string::npos) << log;
    EXPECT_EQ(log.find("[scripting] Time is up!", told + 1), std::string::npos) << "told once\n" << log;

    // The rules: the game's parchment note over the board (at 180, 170), its top margin free of text.
    const Picture note(std::string(testpaths::sampleGame) + "/data/ui/note.png");
    ASSERT_GT(note.width, 0);
    auto noteShown = [&](const std::string& shot)
    { return pixelsLike(Picture(at + shot), note, 190, 176, 420, 20, -180, -170) > 420 * 20 * 9 / 10; };
    EXPECT_TRUE(noteShown("rules.png"));
    // The pale square behind the selected gem in the top-left cell shows at the cell's corner.
    EXPECT_EQ(pixelAt(at + "selected.png", 191, 111), (Rgb{240, 224, 160}));
    EXPECT_NE(pixelAt(at + "selected.png", 261, 111), (Rgb{240, 224, 160}));
    // Time up: the note again, the player's bar empty, the guardian's full.
    EXPECT_TRUE(noteShown("timeup.png"));
    EXPECT_NE(pixelAt(at + "timeup.png", 720, 455), (Rgb{48, 144, 208}));
    // Dismissed, a new board runs with the clock going again.
    EXPECT_FALSE(noteShown("again.png"));
    EXPECT_EQ(pixelAt(at + "again.png", 720, 455), (Rgb{48, 144, 208}));
    EXPECT_EQ(pixelAt(at + "again.png", 80, 240), (Rgb{208, 48, 64}));
}

} // namespace
