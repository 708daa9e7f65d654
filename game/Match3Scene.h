// Match3Scene: the match-3 minigame, a scene whose board, tiles, gauges and clock are configured by the scene's
// script and played until the enemy's health is gone.
#pragma once

#include <vector>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "game/Match3Rules.h"
#include "game/MinigameScene.h"

namespace lumenui
{
class EventArgs;
class Object;
} // namespace lumenui

namespace tarnplayer
{

class Match3Element;

class Match3Scene : public MinigameScene
{
public:
    // The enemy's health at the start of every board, and the full scale of the gauges.
    static constexpr int FULL_HEALTH = 1000;
    // The largest number of columns or rows a board may have.
    static constexpr int MAX_BOARD_SIDE = 16;
    // How often a board is dealt, or a refill drawn, before the last attempt is kept.
    static constexpr int MAX_DEALS = 200;
    static constexpr int MAX_REFILLS = 100;

    Match3Scene(Chapter* chapter, const stratum::String& name, const stratum::String& scriptFile);
    ~Match3Scene() override;

    // "inn_templar_count", the number of boards dealt, unless the game made it already; only before the state
    // variables are locked.
    static void createStateVariables();

    // Reads the configuration, makes the tiles (once per root), deals a board and shows the gauges; the script's
    // OnActivate is not run. A configuration it cannot play is shown as a script error and leaves no board.
    void onActivate() override;
    // Forgets the grid (the tiles go with the scene's root); the script's OnDeactivate is not run.
    void onDeactivate() override;
    // The script's OnUpdate, the solved lock, the board's steps, the win and the clock, then the gauges.
    void onUpdate(float timeDelta) override;
    void onSolved() override;
    void skip() override;

    // The "MouseDown" handler of every tile.
    void onTileMouseDown(lumenui::EventArgs* args);
    // Selects, deselects or swaps.
    void onTileClicked(Match3Element* tile);
    // Sets the solved lock and plays the solved sound, unless the lock still runs.
    void markSolved();

    // Board rules over the tiles' image names.
    match3::NameGrid snapshot() const;
    bool hasMatches() const;
    bool hasPossibleMove() const;
    // Deals a board without a match and with a possible move; the attempts are bounded.
    void newBoard();
    // The two tiles exchange images; each is placed at the other's cell, to be animated home.
    void swapTiles(int column1, int row1, int column2, int row2);
    // The two tiles exchange image, y, scale, angle and alpha (gravity within one column).
    void dropTile(int column1, int row1, int column2, int row2);
    // Applies the effects of every match and starts the removal animations and sounds; images stay.
    void resolveMatches();
    // Lets the survivors fall, draws new tiles above the board and lets everything fall into place.
    void dropAndRefill();
    // No running animation on "minigame_gui" or any tile.
    bool isAtRest();
    void updateGauges();

    // The kind of a tile: its image's own name without imageBase.
    stratum::String kindOf(const Match3Element* tile) const;
    bool isPositive(const stratum::String& kind) const { return positive.contains(kind); }
    bool isNegative(const stratum::String& kind) const { return negative.contains(kind); }

    Match3Element* getTile(int column, int row) const;
    bool hasGrid() const { return !grid.empty(); }
    // False once the set-up or a later step failed: the board is then left alone.
    bool isPlayable() const { return playable; }
    bool isBusy() const { return busy; }
    bool isAnimating() const { return animating; }
    bool isTimeUp() const { return timeUp; }
    bool isRestartPending() const { return restartPending; }
    bool isResolvePending() const { return resolvePending; }
    bool isDropPending() const { return dropPending; }
    bool isCheckPending() const { return checkPending; }
    int getSelectedColumn() const { return selectedColumn; }
    int getSelectedRow() const { return selectedRow; }
    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    int getEnemyHealth() const { return enemyHealth; }
    float getTimeLeft() const { return timeLeft; }
    float getTime() const { return time; }
    // Cell position of column i, row j in the scene root's space.
    float cellX(int column) const { return static_cast<float>(x + width * column); }
    float cellY(int row) const { return static_cast<float>(y + height * row); }

private:
    // The configuration value of the scene's script named key ("_match3_x"), as text.
    stratum::String readValue(const char* key) const;
    int readInt(const char* key, int minimum, int maximum) const;
    float readFloat(const char* key) const;
    harray<stratum::String> readList(const char* key) const;
    void readConfiguration();
    void createTiles();
    void destroyGrid();
    // Plays the sound the key names in the scene's chapter; "" plays nothing.
    void playConfiguredSound(const char* key);
    // Shows the failure as a script error and leaves the board alone from then on.
    void fail(const stratum::String& what, const stratum::String& message);
    void boardSteps();
    void clockStep(float timeDelta);
    lumenui::Object* getGui();
    // A random kind's image for the tile, drawn again (a few times) while it would complete a run with the two
    // tiles before it in its row or column.
    void dealImage(int column, int row, const harray<stratum::String>& pool);
    void setRestingLook(Match3Element* tile);
    bool findTile(const Match3Element* tile, int& column, int& row) const;

    // grid[column][row]
    std::vector<std::vector<Match3Element*>> grid;
    bool busy = false;
    bool timeUp = false;
    bool restartPending = false;
    int selectedColumn = -1;
    int selectedRow = -1;
    stratum::String imageBase;
    int x = 0;
    int y = 0;
    int rows = 0;
    int width = 0;
    int height = 0;
    int columns = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    harray<stratum::String> positive;
    harray<stratum::String> neutral;
    harray<stratum::String> negative;
    float time = 300.0f;
    float timeLeft = 300.0f;
    bool healthPoints = false;
    int enemyHealth = FULL_HEALTH;
    int positiveEffect = 10;
    int negativeEffect = 10;
    bool animating = false;
    bool horizontalBars = false;
    bool resolvePending = false;
    bool dropPending = false;
    bool checkPending = false;
    bool playable = false;
};

} // namespace tarnplayer
