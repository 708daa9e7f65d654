// The tutorial's match-3 board that docs/authoring.md adds: reached from the pond, solved by one run, and left
// through the message it shows.
#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// The game starts at the pond, whose grey stones lead to the board; the test reads the dealt board from a
// screenshot while the game holds (the pointer moved off the board: a stone under it is drawn lighter), and the
// game makes the swap it found. One run of three solves the board, whose message leads back to the pond.
TEST(EndToEnd, TheTutorialsStonesAreSolvedByOneRunAndLeadBackToThePond)
{
    GameFolder folder;
    BackgroundGame game(folder);
    const std::string& at = folder.at;
    folder.write("steps.txt", "10 click 720 520\n"
                              "80 move 272 202 1\n"
                              "85 screenshot " +
                                  at +
                                  "hover.png\n"
                                  "86 move 720 520 1\n"
                                  "90 screenshot " +
                                  at +
                                  "board.png\n"
                                  "91 hold " +
                                  at +
                                  "move.txt\n"
                                  "92 click-from " +
                                  at +
                                  "move.txt 1\n"
                                  "100 screenshot " +
                                  at +
                                  "selected.png\n"
                                  "102 click-from " +
                                  at +
                                  "move.txt 2\n"
                                  "160 screenshot " +
                                  at +
                                  "solved.png\n"
                                  "162 click 400 415\n"
                                  "200 screenshot " +
                                  at +
                                  "pond.png\n"
                                  "201 quit\n");
    const std::string script =
        inHeadlessFolder(folder) + "cp -r " + quoted(testpaths::tutorialGame) + " game\n" +
        "sed -i 's/^scene: .*/scene: garden.pond/' game/cfg/tarn.cfg\n" +
        inBackground("TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) + " game");
    ASSERT_TRUE(runShell(script));

    // Cells 60 pixels apart from (250, 180), 44-pixel tiles: the centres are 22 pixels in.
    auto centre = [](int column, int row) { return std::pair<int, int>{272 + 60 * column, 202 + 60 * row}; };
    const Picture board = awaitPicture(at + "board.png");
    ASSERT_EQ(board.width, 800) << folder.read("game.log");
    const std::vector<Rgb> colours = {{224, 64, 64}, {64, 176, 64}, {64, 112, 224}};
    const BoardColours kinds = readBoard(board, 5, 4, centre);
    const Swap swap = findSwap(kinds, colours);
    writeMove(folder, "move.txt", centre(swap.column1, swap.row1), centre(swap.column2, swap.row2));
    awaitFile(folder, "game.rc");

    const std::string log = folder.read("game.log");
    ASSERT_TRUE(swap.found()) << "the dealt board offers no move\n" << log;
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_EQ(log.find("Match-3 scene"), std::string::npos) << log;
    EXPECT_EQ(log.find("has no background image"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] The path is clear."), std::string::npos) << log;
    // Every cell shows one of the three colours.
    for (const auto& column : kinds)
    {
        for (const Rgb& kind : column)
        {
            EXPECT_NE(std::find(colours.begin(), colours.end(), kind), colours.end()) << kind;
        }
    }
    // The stone under the resting mouse pointer (the tutorial's idiom is pc) was drawn lighter, a quarter of its
    // colour added; the board was read with the pointer off it.
    const Rgb rest = kinds[0][0];
    auto lighter = [](int c) { return std::min(255, c * 5 / 4); };
    const Rgb hovered = pixelAt(at + "hover.png", 272, 202);
    EXPECT_NEAR(hovered.r, lighter(rest.r), 1) << hovered << " over " << rest;
    EXPECT_NEAR(hovered.g, lighter(rest.g), 1) << hovered << " over " << rest;
    EXPECT_NEAR(hovered.b, lighter(rest.b), 1) << hovered << " over " << rest;
    // The selected stone breathes: it covers more of its cell than the 44 x 44 pixels it covers at rest.
    const std::pair<int, int> selected = centre(swap.column1, swap.row1);
    const Rgb kind = kinds[swap.column1][swap.row1];
    EXPECT_LE(pixelsNear(board, selected.first - 30, selected.second - 30, 60, 60, kind), 44 * 44);
    EXPECT_GT(pixelsNear(Picture(at + "selected.png"), selected.first - 30, selected.second - 30, 60, 60, kind),
              46 * 46);
    // The message box over the board, then the pond again with its stones.
    EXPECT_EQ(pixelAt(at + "solved.png", 210, 370), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixelAt(at + "pond.png", 720, 520), (Rgb{144, 144, 144}));
}

// The board's rules are drawn whole in each language the tutorial ships: the height its text takes at the label's
// width (as the label lays it out, in the default font) is within the label's height; past it the label cuts the
// text off. The German rules take two lines.
class EndToEndStonesRules : public testing::TestWithParam<const char*>
{
};

TEST_P(EndToEndStonesRules, FitTheirLabel)
{
    GameFolder folder;
    folder.write("steps.txt", "12 click 720 520\n"
                              "90 key 9\n"
                              "100 type local o = 'puzzle.stones_hint' tarn.log(string.format('rules %d of %d', "
                              "font.getTextHeight(font.getDefaultFont(), object.getProperty(o, 'text'), "
                              "tonumber(object.getProperty(o, 'w'))), tonumber(object.getProperty(o, 'h'))))\n"
                              "101 key 13\n"
                              "110 quit\n");
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "cp -r " + quoted(testpaths::tutorialGame) + " game\n" +
                         "sed -i 's/^scene: .*/scene: garden.pond/' game/cfg/tarn.cfg\n"
                         "printf 'debug_mode: 1\\nlocale: " +
                         GetParam() + "\\n' >game/cfg/tarn.cfg.local\nTARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " game >game.log 2>&1; echo $? >game.rc\n"));
    const std::string log = folder.read("game.log");
    ASSERT_EQ(folder.read("game.rc"), "0\n") << log;
    int height = 0;
    int box = 0;
    const std::size_t line = log.find("[scripting] rules ");
    ASSERT_NE(line, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + line, "[scripting] rules %d of %d", &height, &box), 2) << log;
    EXPECT_GT(height, 0);
    EXPECT_LE(height, box) << "the rules' text is taller than their label";
}

INSTANTIATE_TEST_SUITE_P(Languages, EndToEndStonesRules, testing::Values("", "de"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(*info.param == '\0' ? "English" : info.param); });

} // namespace
