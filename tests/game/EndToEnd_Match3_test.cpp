// The sample's match-3 board: a swap that makes a match changes the board, and the button leads back to the lake.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// The sample's match-3 board, started as the first scene behind the landing page: the test reads the dealt board from a screenshot while the
// game holds, picks two neighbours whose swap makes a run of a kind that hurts the guardian, and the game clicks them.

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
    ASSERT_TRUE(runShell(script));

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
    EXPECT_GT(pixelsLike(Picture(at + "shore.png"),
                         Picture(std::string(TARN_SAMPLE_GAME) + "/data/chapters/lake/shore.png"), 220, 150, 340, 80),
              340 * 80 * 95 / 100);
}

} // namespace
