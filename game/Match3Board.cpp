// Match3Scene: the operations on the board itself: dealing, swapping, resolving matches, gravity and refill.
#include <cmath>

#include "base/hlog.h"
#include "engine/VariableDictionary.h"
#include "game/Match3Element.h"
#include "game/Match3Scene.h"
#include "game/tarnplayer.h"
#include "ui/Animator.h"
#include "ui/BaseImage.h"

namespace tarnplayer
{

namespace
{

// How often a tile's kind is drawn again while it would complete a run as it is dealt.
const int DEAL_REDRAWS = 8;

// Shapes a queued scale animator into a sine wave around offset. The wave spans offset ±
// amplitude: 1.15 and 0.15 swing between 1.0 and 1.3, 1.05 and 0.05 between 1.0 and 1.1. Speed 4
// is shared, so the delays in newBoard must fit it.
void shapeSettle(lumenui::Animator* animator, float offset, float amplitude, float timer, float periods)
{
    animator->setFunction(lumenui::Animator::Sine);
    animator->setOffset(offset);
    animator->setAmplitude(amplitude);
    animator->setSpeed(4.0f);
    animator->setTimer(timer);
    animator->setPeriods(periods);
    animator->setInheritValue(false);
}

} // namespace

// Copies names and negative flags out of the tiles, so the rules work on plain data and later
// changes to the board do not reach a snapshot already taken. Without a grid the result is 0 by 0,
// in which the rules find neither a match nor a move.
match3::NameGrid Match3Scene::snapshot() const
{
    match3::NameGrid names(columns, rows);
    if (!hasGrid())
    {
        return match3::NameGrid();
    }
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            names.setName(i, j, grid[i][j]->getImageName());
            names.setNegative(i, j, isNegative(kindOf(grid[i][j])));
        }
    }
    return names;
}

bool Match3Scene::hasMatches() const
{
    // Stopping at the horizontal runs is enough here, because the question is just whether there
    // is one.
    return !match3::findMatchGroups(snapshot(), true).empty();
}

bool Match3Scene::hasPossibleMove() const
{
    return match3::hasPossibleMove(snapshot());
}

// Strips the image base from the image's name: with base "gem_", "gem_red" gives "red", the form
// in which the configured lists name kinds. A tile without an image gives an empty string.
stratum::String Match3Scene::kindOf(const Match3Element* tile) const
{
    const lumenui::BaseImage* image = tile->getImage();
    return image == nullptr ? stratum::String() : image->getName().replaced(imageBase, "");
}

// Looks left and up, not right or down, so the caller must deal columns from the left and rows
// from the top; otherwise the neighbours compared are those of the previous deal.
void Match3Scene::dealImage(int column, int row, const harray<stratum::String>& pool)
{
    Match3Element* tile = grid[column][row];
    for (int attempt = 0;; ++attempt)
    {
        tile->setImageByName(imageBase + pool.random());
        const stratum::String& name = tile->getImageName();
        // The bound is tested before the grid is indexed: columns 0 and 1 have no two tiles to
        // their left.
        const bool rowRun =
            column >= 2 && grid[column - 1][row]->getImageName() == name && grid[column - 2][row]->getImageName() == name;
        const bool columnRun =
            row >= 2 && grid[column][row - 1]->getImageName() == name && grid[column][row - 2]->getImageName() == name;
        // Attempt 0 is the first draw, so a cell gets nine draws at most. The last one stays even
        // if it completes a run, which lets a pool of a single kind finish; newBoard judges the
        // whole board afterwards.
        if ((!rowRun && !columnRun) || attempt == DEAL_REDRAWS)
        {
            return;
        }
    }
}

// Needs the configuration read, the tiles made and the board counter created. It serves the first
// deal as well as the one after time has run out, so it resets whatever the last board left on the
// tiles.
void Match3Scene::newBoard()
{
    tarn::variables.get(BOARD_COUNTER).increment();
    const harray<stratum::String> pool = positive + neutral + negative;
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            Match3Element* tile = grid[i][j];
            // Tiles appear in a wave from the top left, a column counting twice as much as a row:
            // column 3, row 4 waits (6 + 4) * 0.05 = 0.5 seconds.
            const float delay = (2 * i + j) * 0.05f;
            dealImage(i, j, pool);
            if (imageWidth > 0)
            {
                tile->setWidth(static_cast<float>(imageWidth));
            }
            if (imageHeight > 0)
            {
                tile->setHeight(static_cast<float>(imageHeight));
            }
            // Taken after the size is set, so that scaling and spinning turn about the tile's
            // final centre.
            tile->setPivot(tile->getSize() / 2);
            tile->setPosition(cellX(i), cellY(j));
            tile->setScale(planar::Vector2(0.0f, 0.0f));
            tile->setAngle(0.0f);
            tile->setColor(lumen::Color(255, 255, 255, 255));
            tile->setZOrder(REST_ZORDER);
            // Animations left from the last board would go on changing the values just set and
            // would mix with the ones queued below.
            tile->stopMove();
            tile->stopScale();
            tile->stopRotate();
            tile->stopChangeColor();
            // Grows from nothing, overshoots, settles and bounces once.
            tile->scaleQueue(1.3f, 1.3f, 4.0f, delay);
            tile->scaleXQueue(1.0f, 4.0f, delay + 0.25f);
            // The queue call just above made this animator, so it must be shaped before the next
            // call adds another. A timer of 0.0625 at speed 4 is a quarter period, the crest at
            // 1.3 where the growth ended; 0.75 periods is the trough at 1.0.
            shapeSettle(tile->newestAnimator(), 1.15f, 0.15f, 0.0625f, 0.75f);
            tile->scaleYQueue(1.0f, 4.0f, delay + 0.25f);
            shapeSettle(tile->newestAnimator(), 1.15f, 0.15f, 0.0625f, 0.75f);
            tile->scaleXQueue(1.0f, 4.0f, delay + 0.375f);
            // Starts in the trough, 0.1875 * 4 = 0.75 periods, and ends one full period later, so
            // the tile is back at 1.0 after swelling to 1.1.
            shapeSettle(tile->newestAnimator(), 1.05f, 0.05f, 0.1875f, 1.75f);
            tile->scaleYQueue(1.0f, 4.0f, delay + 0.375f);
            shapeSettle(tile->newestAnimator(), 1.05f, 0.05f, 0.1875f, 1.75f);
        }
    }
    // The deal made in the loop above counts as the first.
    int deals = 1;
    for (;; ++deals)
    {
        const match3::NameGrid names = snapshot();
        if (match3::findMatchGroups(names, false).empty() && match3::hasPossibleMove(names))
        {
            break;
        }
        if (deals == MAX_DEALS)
        {
            stratum::Log::errorFormatted(logTag,
                                         "Match-3 scene '%s': no board without a match and with a possible move "
                                         "in %d deals, playing the last one",
                                         getFullName().c_str(), MAX_DEALS);
            break;
        }
        for (int i = 0; i < columns; ++i)
        {
            for (int j = 0; j < rows; ++j)
            {
                // Just the images change; the positions and the queued growth stay as they were
                // set up.
                dealImage(i, j, pool);
            }
        }
    }
    timeLeft = time;
    enemyHealth = FULL_HEALTH;
    // Keeps clicks out until boardSteps finds the board at rest.
    animating = true;
    selectedColumn = selectedRow = -1;
}

// The tiles keep their cells in the grid and trade images instead. Each is then placed on the
// other's cell, so the picture is unchanged until the caller moves both tiles home.
void Match3Scene::swapTiles(int column1, int row1, int column2, int row2)
{
    Match3Element* first = grid[column1][row1];
    Match3Element* second = grid[column2][row2];
    const stratum::String firstImage = first->getImageName();
    first->setImageByName(second->getImageName());
    second->setImageByName(firstImage);
    second->setPosition(cellX(column1), cellY(row1));
    first->setPosition(cellX(column2), cellY(row2));
}

// The counterpart of swapTiles for gravity: it trades the image and the current look of two tiles
// in one column, so x needs no exchange. Of the colour just alpha is traded; dropAndRefill sets
// the whole colour later.
void Match3Scene::dropTile(int column1, int row1, int column2, int row2)
{
    Match3Element* a = grid[column1][row1];
    Match3Element* b = grid[column2][row2];
    const stratum::String imageA = a->getImageName();
    a->setImageByName(b->getImageName());
    b->setImageByName(imageA);
    const float yA = a->getY();
    a->setY(b->getY());
    b->setY(yA);
    const planar::Vector2 scaleA = a->getScale();
    a->setScale(b->getScale());
    b->setScale(scaleA);
    const float angleA = a->getAngle();
    a->setAngle(b->getAngle());
    b->setAngle(angleA);
    const unsigned char alphaA = a->getAlpha();
    a->setAlpha(b->getAlpha());
    b->setAlpha(alphaA);
}

// Applies the effects and starts the removal animations, but leaves the images alone:
// dropAndRefill finds the same matches again from the unchanged names.
void Match3Scene::resolveMatches()
{
    const std::vector<match3::Group> groups = match3::findMatchGroups(snapshot(), false);
    for (const match3::Group& group : groups)
    {
        const stratum::String kind = kindOf(grid[group[0].column][group[0].row]);
        // A run of three counts 1, four 2, five 3. With a positive effect of 10, a run of four
        // takes 20 from the enemy.
        const int extra = static_cast<int>(group.size()) - 2;
        if (isPositive(kind))
        {
            // Held at zero because clockStep tests for exactly 0.
            enemyHealth = std::max(enemyHealth - extra * positiveEffect, 0);
        }
        else if (isNegative(kind))
        {
            timeLeft = std::max(timeLeft - static_cast<float>(extra * negativeEffect), 0.0f);
        }
    }
    bool played[3] = {false, false, false};
    // A tile where a row and a column run cross is animated once, although both runs have counted
    // above.
    for (const match3::Cell& cell : match3::collectCells(groups))
    {
        Match3Element* tile = grid[cell.column][cell.row];
        const stratum::String kind = kindOf(tile);
        if (isPositive(kind))
        {
            // Grows, turns green and fades.
            tile->scale(1.3f, 1.3f, 1.0f);
            tile->fadeAlpha(0, 1.0f);
            tile->fadeRed(0, 2.0f);
            tile->fadeBlue(0, 2.0f);
            played[0] = true;
        }
        else if (isNegative(kind))
        {
            // Shrinks, turns red and fades.
            tile->scale(0.75f, 0.75f, 1.0f);
            tile->fadeGreen(0, 4.0f);
            tile->fadeBlue(0, 4.0f);
            tile->fadeAlpha(0, 1.0f);
            played[2] = true;
        }
        else
        {
            // Spins away.
            tile->rotate(360.0f, 2.0f);
            tile->scale(0.0f, 0.0f, 2.0f);
            tile->fadeAlpha(0, 2.0f);
            played[1] = true;
        }
    }
    // Same order as the indices of played: positive, neutral, negative. Each kind sounds once,
    // however many tiles it lost.
    const Setting sounds[3] = {Setting::PositiveSound, Setting::NeutralSound, Setting::NegativeSound};
    for (int i = 0; i < 3; ++i)
    {
        if (played[i])
        {
            playConfiguredSound(sounds[i]);
        }
    }
}

void Match3Scene::dropAndRefill()
{
    const std::vector<match3::Cell> matched = match3::collectCells(match3::findMatchGroups(snapshot(), false));
    std::vector<std::vector<bool>> removed(static_cast<size_t>(columns), std::vector<bool>(static_cast<size_t>(rows)));
    for (const match3::Cell& cell : matched)
    {
        removed[cell.column][cell.row] = true;
    }
    const harray<stratum::String> pool = positive + neutral + negative;
    std::vector<Match3Element*> refill;
    for (int i = 0; i < columns; ++i)
    {
        // Survivors sink in order to the bottom; their y travels with them, so each is still drawn where it was.
        int bottom = rows - 1;
        // bottom is the lowest row still to be filled. With five rows and rows 2 to 4 removed, row
        // 1 drops to 4 and row 0 to 3; bottom ends at 2, so three new tiles are needed.
        for (int j = rows - 1; j >= 0; --j)
        {
            if (removed[i][j])
            {
                continue;
            }
            if (j != bottom)
            {
                dropTile(i, bottom, i, j);
                removed[i][j] = true;
                removed[i][bottom] = false;
            }
            --bottom;
        }
        // The emptied cells at the top get new tiles stacked above the board.
        const int count = bottom + 1;
        for (int r = 0; r < count; ++r)
        {
            Match3Element* tile = grid[i][r];
            tile->setImageByName(imageBase + pool.random());
            // With a count of 3, rows 0, 1 and 2 start 3, 2 and 1 heights above the board, so each
            // falls exactly three cells.
            tile->setPosition(cellX(i), static_cast<float>(y + height * (r - count)));
            refill.push_back(tile);
        }
    }
    for (int i = 0; i < columns; ++i)
    {
        for (int r = 0; r < rows; ++r)
        {
            Match3Element* tile = grid[i][r];
            tile->setScale(planar::Vector2(1.0f, 1.0f));
            // The whole colour, not only alpha: a removal's tint must not stay on the image that falls in.
            tile->setColor(lumen::Color(255, 255, 255, 255));
            const float cells = std::fabs((tile->getY() - static_cast<float>(y)) / static_cast<float>(height) - r);
            // Skips tiles already in place despite rounding, and keeps the division below away
            // from zero.
            if (cells > 0.001f)
            {
                // Every tile starts at three cells a second and speeds up.
                tile->moveY(cellY(r), 3.0f / cells);
                tile->newestAnimator()->setAcceleration(2.5f);
            }
        }
    }
    // The new tiles are still above the board: drawing them again is not seen.
    for (int attempt = 0; !refill.empty() && !hasPossibleMove(); ++attempt)
    {
        if (attempt == MAX_REFILLS)
        {
            stratum::Log::errorFormatted(logTag, "Match-3 scene '%s': no possible move after %d refills",
                                         getFullName().c_str(), MAX_REFILLS);
            break;
        }
        for (Match3Element* tile : refill)
        {
            // A redraw may complete a run; that is allowed, since the check after the fall
            // resolves it.
            tile->setImageByName(imageBase + pool.random());
        }
    }
}

} // namespace tarnplayer
