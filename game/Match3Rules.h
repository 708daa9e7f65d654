// The match-3 board's rules on a grid of image names: runs of three or more, and the count of swaps that would
// make one.
#pragma once

#include <vector>

#include "base/hstring.h"

namespace tarnplayer::match3
{

struct Cell
{
    int column = 0;
    int row = 0;
    bool operator==(const Cell& other) const { return column == other.column && row == other.row; }
};

// One run of at least three equal names in a row or a column, in board order.
using Group = std::vector<Cell>;

// A snapshot of the board: the image name of every cell and whether its kind is negative (negative tiles never
// start a possible move). Column-major, row 0 at the top.
class NameGrid
{
public:
    NameGrid() = default;
    NameGrid(int columns, int rows);

    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    const stratum::String& name(int column, int row) const { return names[index(column, row)]; }
    void setName(int column, int row, const stratum::String& value) { names[index(column, row)] = value; }
    bool isNegative(int column, int row) const { return negative[index(column, row)] != 0; }
    void setNegative(int column, int row, bool value) { negative[index(column, row)] = value ? 1 : 0; }

private:
    int index(int column, int row) const { return column * rows + row; }

    int columns = 0;
    int rows = 0;
    std::vector<stratum::String> names;
    std::vector<char> negative;
};

// Each row top to bottom, left to right: a run of five is one group of five; a tile that ends one run and starts
// another belongs to both.
std::vector<Group> findHorizontalRuns(const NameGrid& grid);
std::vector<Group> findVerticalRuns(const NameGrid& grid);
// The horizontal groups, then (unless stopEarly found some already) the vertical ones.
std::vector<Group> findMatchGroups(const NameGrid& grid, bool stopEarly);
// Near-matches one swap of neighbours would complete, counted along rows and along columns.
int countHorizontalMoves(const NameGrid& grid);
int countVerticalMoves(const NameGrid& grid);
bool hasPossibleMove(const NameGrid& grid);
// The cells of all groups in group order, each once.
std::vector<Cell> collectCells(const std::vector<Group>& groups);

} // namespace tarnplayer::match3
