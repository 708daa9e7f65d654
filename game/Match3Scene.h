// Match3Scene: the match-3 minigame, a scene whose board, tiles, gauges and clock are configured by the scene's
// script and played until the enemy's health is gone.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "engine/objects/ObjectWatch.h"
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
    // The longest clock a board may have, in seconds: a day. Icon mode shows one icon per negativeEffect seconds.
    static constexpr int MAX_TIME = 86400;
    // The draw order of a tile at rest.
    static constexpr int REST_ZORDER = 9001;
    // The state variable that counts the boards dealt, the sound of a win and the script's handler for it.
    static constexpr const char* BOARD_COUNTER = "inn_templar_count";
    static constexpr const char* SOLVED_SOUND = "ui.minigame_solved";
    static constexpr const char* SOLVED_CALL = "OnSolved()";

    // The values the scene's script sets, in the order they are read; the board reads them only through settingKey.
    enum class Setting
    {
        ImageBase,
        X,
        Y,
        Columns,
        Rows,
        Width,
        Height,
        ImageWidth,
        ImageHeight,
        Positive,
        Neutral,
        Negative,
        Time,
        PositiveEffect,
        NegativeEffect,
        HealthPoints,
        HorizontalBars,
        ClickSound,
        PositiveSound,
        NeutralSound,
        NegativeSound,
        Count
    };
    // "_match3_image_base" and so on.
    static const char* settingKey(Setting setting);

    // The objects of the scene's chapter the board drives, found by these names (the icons by the name followed by
    // their index); the board finds them only through partName.
    enum class Part
    {
        Gui,
        EnemyBar,
        PlayerBar,
        EnemyIcon,
        PlayerIcon,
        Count
    };
    static const char* partName(Part part);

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
    // Whether the board has the gauges found, since the activation or since one of them went.
    bool hasGaugesResolved() const { return gaugesResolved && gauges->holding() == gauges->found; }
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
    // The configuration value the scene's script sets, as text.
    stratum::String readValue(Setting setting) const;
    int readInt(Setting setting, int minimum, int maximum) const;
    float readFloat(Setting setting, int maximum) const;
    harray<stratum::String> readList(Setting setting) const;
    void readConfiguration();
    void createTiles();
    void destroyGrid();
    // Plays the sound the setting names in the scene's chapter; "" plays nothing.
    void playConfiguredSound(Setting setting);
    // Shows the failure as a script error and leaves the board alone from then on.
    void fail(const stratum::String& what, const stratum::String& message);
    void boardSteps();
    void clockStep(float timeDelta);
    lumenui::Object* getGui();
    // Finds "minigame_gui" and the gauges once, and again only after one of them went.
    void resolveGauges();
    lumenui::Object* findPart(Part part, int index = -1);
    // A tile this scene made was destroyed; one of the board's own stops the board.
    void tileGone(Match3Element* tile);
    // A random kind's image for the tile, drawn again (a few times) while it would complete a run with the two
    // tiles before it in its row or column.
    void dealImage(int column, int row, const harray<stratum::String>& pool);
    void setRestingLook(Match3Element* tile);
    bool findTile(const Match3Element* tile, int& column, int& row) const;

    // grid[column][row]
    std::vector<std::vector<Match3Element*>> grid;
    // Every tile this scene made that still exists, in or out of the grid.
    std::vector<Match3Element*> tiles;
    ObjectWatch tileWatch;
    // The name of a board tile a script destroyed, until the next update stops the board with it.
    stratum::String lostTile;
    // Each reads null once a script destroyed its object; the board then finds them all again by name.
    struct Gauges
    {
        Watched<lumenui::Object> gui;
        Watched<lumenui::Object> enemyBar;
        Watched<lumenui::Object> playerBar;
        // Deques: a watched field stays where it was made.
        std::deque<Watched<lumenui::Object>> enemyIcons;
        std::deque<Watched<lumenui::Object>> playerIcons;
        // The fields that held an object when they were found.
        int found = 0;
        // Counts the fields that hold an object now.
        int holding() const;
    };
    // Null until found.
    std::unique_ptr<Gauges> gauges;
    // Every gauge was found (else the last search failed part-way).
    bool gaugesResolved = false;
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
