// The match-3 board's rules on a grid of image names.
#include "game/Match3Rules.h"

#include <algorithm>

namespace tarnplayer::match3
{

namespace
{

// The grid seen with its axes exchanged, so that one scan serves rows and columns.
struct Axis
{
    // Held by reference, so the grid must outlive the axis.
    const NameGrid& grid;
    bool transposed;

    int lines() const { return transposed ? grid.getColumns() : grid.getRows(); }
    int length() const { return transposed ? grid.getRows() : grid.getColumns(); }
    Cell cell(int along, int line) const { return transposed ? Cell{line, along} : Cell{along, line}; }
    const stratum::String& name(int along, int line) const
    {
        const Cell c = cell(along, line);
        return grid.name(c.column, c.row);
    }
    bool isNegative(int along, int line) const
    {
        const Cell c = cell(along, line);
        return grid.isNegative(c.column, c.row);
    }
};

// One pass per line. A run enters the result at its third tile and is replaced by its longer self
// as it grows, so five equal names give one group.
std::vector<Group> findRuns(const Axis& axis)
{
    std::vector<Group> result;
    for (int line = 0; line < axis.lines(); ++line)
    {
        Group run;
        const stratum::String* previous = nullptr;
        for (int along = 0; along < axis.length(); ++along)
        {
            const stratum::String& current = axis.name(along, line);
            if (previous == nullptr || current != *previous)
            {
                run.clear();
            }
            run.push_back(axis.cell(along, line));
            previous = &current;
            if (run.size() == 3)
            {
                result.push_back(run);
            }
            else if (run.size() > 3)
            {
                // The last entry is this same run, stored when it reached three; no other run can
                // have been added since.
                result.back() = run;
            }
        }
    }
    return result;
}

// Counts patterns, not distinct swaps: one swap may be counted more than once, so use the result
// as a test against zero.
int countMoves(const Axis& axis)
{
    const int length = axis.length();
    const int lines = axis.lines();
    int count = 0;
    for (int line = 0; line < lines; ++line)
    {
        for (int i = 0; i + 1 < length; ++i)
        {
            if (axis.isNegative(i, line))
            {
                continue;
            }
            const stratum::String& n = axis.name(i, line);
            // False for any position off the grid, so the sums below may ask for neighbours past
            // the edges. Each true adds 1.
            auto same = [&](int along, int other)
            { return along >= 0 && along < length && other >= 0 && other < lines && axis.name(along, other) == n; };
            if (same(i + 1, line))
            {
                // A pair: a third tile beside either end, in line or from a neighbouring line.
                if (i < length - 2)
                {
                    // For a pair at 0 and 1 the hole is 2: the missing tile can come from 3 in
                    // line, or from 2 in the line on either side.
                    count += same(i + 3, line) + same(i + 2, line - 1) + same(i + 2, line + 1);
                }
                if (i > 0)
                {
                    // The mirror case, with the hole just before the pair.
                    count += same(i - 2, line) + same(i - 1, line - 1) + same(i - 1, line + 1);
                }
            }
            // A gap: the middle tile comes from a neighbouring line.
            if (i < length - 2 && same(i + 2, line))
            {
                count += same(i + 1, line - 1) + same(i + 1, line + 1);
            }
        }
    }
    return count;
}

} // namespace

NameGrid::NameGrid(int columns, int rows)
    : columns(columns), rows(rows), names(static_cast<size_t>(columns * rows)),
      negative(static_cast<size_t>(columns * rows), 0)
{
}

std::vector<Group> findHorizontalRuns(const NameGrid& grid)
{
    return findRuns(Axis{grid, false});
}

std::vector<Group> findVerticalRuns(const NameGrid& grid)
{
    return findRuns(Axis{grid, true});
}

std::vector<Group> findMatchGroups(const NameGrid& grid, bool stopEarly)
{
    std::vector<Group> groups = findHorizontalRuns(grid);
    if (stopEarly && !groups.empty())
    {
        return groups;
    }
    std::vector<Group> vertical = findVerticalRuns(grid);
    // Crossing runs stay separate groups, so a shared tile appears in both.
    groups.insert(groups.end(), vertical.begin(), vertical.end());
    return groups;
}

int countHorizontalMoves(const NameGrid& grid)
{
    return countMoves(Axis{grid, false});
}

int countVerticalMoves(const NameGrid& grid)
{
    return countMoves(Axis{grid, true});
}

bool hasPossibleMove(const NameGrid& grid)
{
    return countHorizontalMoves(grid) > 0 || countVerticalMoves(grid) > 0;
}

std::vector<Cell> collectCells(const std::vector<Group>& groups)
{
    std::vector<Cell> cells;
    for (const Group& group : groups)
    {
        for (const Cell& cell : group)
        {
            // The linear search keeps first-seen order. A row and a column of three that share a
            // tile give five cells.
            if (std::find(cells.begin(), cells.end(), cell) == cells.end())
            {
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

} // namespace tarnplayer::match3
