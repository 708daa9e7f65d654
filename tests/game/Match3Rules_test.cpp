/*
 * Checks the match and move rules on small boards written as rows of letters, with no scene or
 * renderer. One helper turns such a picture into a NameGrid, and another turns the groups found
 * back into text, so each expected result reads as one short string. The tables then run the rules
 * over each picture and name the failing case in the message.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "game/Match3Rules.h"

namespace tarnplayer::match3
{
namespace
{

// Rows top to bottom, one letter per cell; a lower-case letter is a tile of a negative kind.
NameGrid board(const std::vector<std::string>& rows)
{
    // The first row sets the width for the whole grid, so a picture needs at least one row and all
    // its rows must be equally long.
    NameGrid grid(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int j = 0; j < grid.getRows(); ++j)
    {
        for (int i = 0; i < grid.getColumns(); ++i)
        {
            const char letter = rows[j][i];
            // Both cases give the same name, so 'a' and 'A' differ only in the negative flag set
            // next.
            grid.setName(i, j, stratum::String(std::string(1, static_cast<char>(std::toupper(letter)))));
            grid.setNegative(i, j, std::islower(letter) != 0);
        }
    }
    return grid;
}

// "h(0,1)(1,1)(2,1) v(...)": each group with its direction and cells.
std::string describe(const std::vector<Group>& groups, size_t horizontalCount)
{
    std::string text;
    for (size_t g = 0; g < groups.size(); ++g)
    {
        text += g > 0 ? " " : "";
        // Holds only while row groups come before column groups in the list: with a count of 1,
        // group 0 is "h" and group 1 is "v".
        text += g < horizontalCount ? "h" : "v";
        for (const Cell& cell : groups[g])
        {
            text += "(" + std::to_string(cell.column) + "," + std::to_string(cell.row) + ")";
        }
    }
    return text;
}

TEST(Match3Rules, Runs)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        const char* groups;
    };
    const Case cases[] = {
        {"no match", {"ABAB", "BABA", "ABAB"}, ""},
        {"row of three", {"AAAB", "BCDC", "CDBD"}, "h(0,0)(1,0)(2,0)"},
        {"row of five is one group", {"BAAAAA", "CBCBCB"}, "h(1,0)(2,0)(3,0)(4,0)(5,0)"},
        {"two runs in one row", {"AAABBB", "CDCDCD"}, "h(0,0)(1,0)(2,0) h(3,0)(4,0)(5,0)"},
        {"column of four", {"AB", "AC", "AB", "AC"}, "v(0,0)(0,1)(0,2)(0,3)"},
        {"L shape", {"ABC", "ACB", "AAA"}, "h(0,2)(1,2)(2,2) v(0,0)(0,1)(0,2)"},
        {"T shape", {"AAA", "BAC", "CAB"}, "h(0,0)(1,0)(2,0) v(1,0)(1,1)(1,2)"},
        {"negative kinds match too", {"aaaB", "BCDC"}, "h(0,0)(1,0)(2,0)"},
    };
    for (const Case& c : cases)
    {
        const NameGrid grid = board(c.rows);
        const std::vector<Group> horizontal = findHorizontalRuns(grid);
        // The text is compared exactly, which fixes the order too: in the L shape the bottom row
        // comes before the column, though the column starts higher.
        EXPECT_EQ(describe(findMatchGroups(grid, false), horizontal.size()), c.groups) << c.what;
        // Stopping early may leave groups out, so only emptiness is compared. The column of four
        // has no row run and must still be found.
        EXPECT_EQ(findMatchGroups(grid, true).empty(), std::string(c.groups).empty()) << c.what;
    }
}

TEST(Match3Rules, StopEarlyKeepsOnlyTheRowsAndSharedTilesAreCollectedOnce)
{
    const NameGrid grid = board({"ABC", "ACB", "AAA"});
    const std::vector<Group> early = findMatchGroups(grid, true);
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].size(), 3u);
    // The corner belongs to both groups and is removed once.
    const std::vector<Cell> cells = collectCells(findMatchGroups(grid, false));
    // Three row cells and three column cells share (0,2), so 3 + 3 - 1 = 5.
    EXPECT_EQ(cells.size(), 5u);
}

TEST(Match3Rules, PossibleMoves)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        int horizontal;
        int vertical;
    };
    // In "AABA" swapping columns 2 and 3 lines up three As, hence one horizontal move. The same
    // shape in lower case counts 0.
    const Case cases[] = {
        {"no move", {"ABAB", "CDCD", "ABAB"}, 0, 0},
        {"pair, third two cells on", {"AABA", "BCDC"}, 1, 0},
        {"pair, third before it", {"ABAA", "BCDC"}, 1, 0},
        {"pair, third below the next cell", {"AABC", "BCAD"}, 1, 0},
        {"pair, third above the cell before", {"ACDB", "BAAD"}, 1, 0},
        {"gap, middle from below", {"ABAC", "CACD"}, 1, 0},
        {"gap, middle from above", {"BACD", "ADAC"}, 1, 0},
        {"vertical pair, third beside the next cell", {"AB", "AC", "CA"}, 0, 1},
        {"vertical gap, middle from the side", {"AC", "BA", "AD"}, 0, 1},
        {"negative pair is no move", {"aaba", "bcdc"}, 0, 0},
        {"negative tiles skipped, a positive gap counts", {"aBaB", "CDBD"}, 1, 0},
    };
    for (const Case& c : cases)
    {
        const NameGrid grid = board(c.rows);
        EXPECT_EQ(countHorizontalMoves(grid), c.horizontal) << c.what;
        EXPECT_EQ(countVerticalMoves(grid), c.vertical) << c.what;
        EXPECT_EQ(hasPossibleMove(grid), c.horizontal + c.vertical > 0) << c.what;
    }
}

} // namespace
} // namespace tarnplayer::match3
