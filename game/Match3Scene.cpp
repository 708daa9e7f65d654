// Match3Scene: configuration, tiles, activation, the per-frame turn flow, input and gauges.
#include "game/Match3Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "audio/AudioManager.h"
#include "audio/vox.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/Chapter.h"
#include "engine/Session.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/ui/UI.h"
#include "game/Match3Element.h"
#include "game/tarnplayer.h"
#include "ui/Animator.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/MemberCallbackEvent.h"
#include "ui/objects/Object.h"

namespace tarnplayer
{

namespace
{

// The value markSolved gives solvedLock; while that is above zero, another solve is ignored.
const float SOLVED_LOCK_TIME = 2.0f;

// Indexed by the value of Setting, so the keys must stand in the enum's order.
const char* const SETTING_KEYS[] = {
    "_match3_image_base",      "_match3_x",
    "_match3_y",               "_match3_columns",
    "_match3_rows",            "_match3_width",
    "_match3_height",          "_match3_image_width",
    "_match3_image_height",    "_match3_positive",
    "_match3_neutral",         "_match3_negative",
    "_match3_time",            "_match3_positive_effect",
    "_match3_negative_effect", "_match3_health_points",
    "_match3_horizontal_bars", "_match3_click_sound",
    "_match3_positive_sound",  "_match3_neutral_sound",
    "_match3_negative_sound",
};
// Catches a missing or an extra key, but not two keys in the wrong order.
static_assert(std::size(SETTING_KEYS) == static_cast<size_t>(Match3Scene::Setting::Count));

// Indexed by Part in the same way. The last two are prefixes that findPart completes with an
// icon's number.
const char* const PART_NAMES[] = {
    "minigame_gui", "enemy_bar_progress", "player_bar_progress", "enemy_health_", "player_health_",
};
static_assert(std::size(PART_NAMES) == static_cast<size_t>(Match3Scene::Part::Count));

lumenui::Animator* pulse(lumenui::Animator* animator)
{
    animator->setFunction(lumenui::Animator::Sine);
    animator->setOffset(1.1f);
    animator->setAmplitude(0.1f);
    animator->setTimer(0.375f);
    animator->setPeriods(-1.0f);
    animator->setInheritValue(false);
    return animator;
}

// A swell (or dip) to the peak and back in a quarter of a second.
void bounce(lumenui::Animator* animator)
{
    animator->setFunction(lumenui::Animator::Sine);
    animator->setPeriods(0.5f);
}

} // namespace

Match3Scene::Match3Scene(Chapter* chapter, const stratum::String& name, const stratum::String& scriptFile)
    : MinigameScene(chapter, name, scriptFile)
{
}

Match3Scene::~Match3Scene()
{
    // Tiles outlive the scene when its root goes after it; they must not call it or name it as their owner.
    for (Match3Element* tile : tiles)
    {
        // The walk goes over tiles and not grid, because destroyGrid empties the grid while the
        // tile objects live on.
        tile->forgetOwner();
        tile->unregisterEvent(lumenui::Event::MouseDown);
    }
}

const char* Match3Scene::settingKey(Setting setting)
{
    return SETTING_KEYS[static_cast<int>(setting)];
}

const char* Match3Scene::partName(Part part)
{
    return PART_NAMES[static_cast<int>(part)];
}

void Match3Scene::createStateVariables()
{
    // A count that already exists is kept. newBoard increments this variable, so it must have been
    // created before the first deal.
    if (!tarn::variables.variables.hasKey(BOARD_COUNTER))
    {
        tarn::variables.create(BOARD_COUNTER, "0", true);
    }
}

// Returns the setting as text, whether the script wrote a string or a number; the typed readers
// below parse and check it. A missing value or one of another type throws, and the message names
// the key.
stratum::String Match3Scene::readValue(Setting setting) const
{
    // Read raw from the scene's own table (else the globals'): no script code runs, and the engine's table is found
    // whatever the game keeps under the chapter's global name.
    const LuaInterface::RawField field = LuaInterface::getRawEnvironmentField(getFullName(), settingKey(setting));
    const stratum::String& type = field.type;
    if (type == "nil")
    {
        throw stratum::_Exception(stratum::String("'") + settingKey(setting) +
                                      "' is not set: the scene script must set it (a string or a number)",
                                  __FILE__, __LINE__);
    }
    if (type != "string" && type != "number")
    {
        throw stratum::_Exception(stratum::String("'") + settingKey(setting) + "' must be a string or a number, not a " +
                                      type,
                                  __FILE__, __LINE__);
    }
    return field.text;
}

int Match3Scene::readInt(Setting setting, int minimum, int maximum) const
{
    const char* key = settingKey(setting);
    const stratum::String text = readValue(setting);
    // Whole numbers as "%d" reads them; anything else is the author's slip, named rather than read as 0.
    const double value = text.isNumber() ? text.toDouble() : NAN;
    // Written as a negated test so that NAN, which fails every comparison, is refused too. The
    // upper bound leaves room for a fraction the cast cuts off: with a maximum of 10, "10.9"
    // passes as 10 and "11" is refused.
    if (!(value >= minimum && value < static_cast<double>(maximum) + 1.0))
    {
        throw stratum::_Exception(stratum::format("'%s' must be a number from %d to %d, not '%s'", key, minimum,
                                                  maximum, text.c_str()),
                                  __FILE__, __LINE__);
    }
    // Must follow the range check, as converting a double that does not fit an int is undefined.
    return static_cast<int>(value);
}

float Match3Scene::readFloat(Setting setting, int maximum) const
{
    const char* key = settingKey(setting);
    const stratum::String text = readValue(setting);
    if (!text.isNumber())
    {
        throw stratum::_Exception(stratum::format("'%s' must be a number, not '%s'", key, text.c_str()), __FILE__,
                                  __LINE__);
    }
    // Bounded above, so that the clock's whole seconds (and the icons counted from them) stay small integers.
    const float value = text.toFloat();
    // Negated for the same reason as in readInt. There is no lower bound: a time of zero or less
    // means a board without a clock, which the tests for time > 0 rely on.
    if (!(value <= static_cast<float>(maximum)))
    {
        throw stratum::_Exception(
            stratum::format("'%s' must be a number up to %d, not '%s'", key, maximum, text.c_str()), __FILE__,
            __LINE__);
    }
    return value;
}

harray<stratum::String> Match3Scene::readList(Setting setting) const
{
    return readValue(setting).split(",", -1, true);
}

// Runs at every activation and throws at the first bad setting, with the members before it already
// replaced. onActivate catches that and leaves the board unplayable, so a half-read configuration
// is not played.
void Match3Scene::readConfiguration()
{
    // 1048576, which keeps integer sums such as y + height * (r - count) in dropAndRefill within
    // an int even for 2000 rows.
    const int limit = 1 << 20;
    imageBase = readValue(Setting::ImageBase);
    if (imageBase == "")
    {
        throw stratum::_Exception("'_match3_image_base' must not be empty", __FILE__, __LINE__);
    }
    x = readInt(Setting::X, -limit, limit);
    y = readInt(Setting::Y, -limit, limit);
    columns = readInt(Setting::Columns, 1, MAX_BOARD_SIDE);
    rows = readInt(Setting::Rows, 1, MAX_BOARD_SIDE);
    width = readInt(Setting::Width, 1, limit);
    height = readInt(Setting::Height, 1, limit);
    // 0 is allowed and means that newBoard does not set this size.
    imageWidth = readInt(Setting::ImageWidth, 0, limit);
    imageHeight = readInt(Setting::ImageHeight, 0, limit);
    positive = readList(Setting::Positive);
    neutral = readList(Setting::Neutral);
    negative = readList(Setting::Negative);
    // One kind is the least a board needs, since dealing and refilling draw from the three lists
    // joined.
    if (positive.size() + neutral.size() + negative.size() == 0)
    {
        throw stratum::_Exception("'_match3_positive', '_match3_neutral' and '_match3_negative' are all empty",
                                  __FILE__, __LINE__);
    }
    time = readFloat(Setting::Time, MAX_TIME);
    // Effects divide the gauges' full scale into icons and must take something away.
    positiveEffect = readInt(Setting::PositiveEffect, 1, FULL_HEALTH);
    negativeEffect = readInt(Setting::NegativeEffect, 1, limit);
    healthPoints = readValue(Setting::HealthPoints).toBool();
    horizontalBars = readValue(Setting::HorizontalBars).toBool();
    // The sounds are read when they play; a missing one is refused now rather than on the first click.
    for (Setting sound : {Setting::ClickSound, Setting::PositiveSound, Setting::NeutralSound, Setting::NegativeSound})
    {
        readValue(sound);
    }
}

// Does no range check: the grid must exist and the cell must lie on it.
Match3Element* Match3Scene::getTile(int column, int row) const
{
    return grid[column][row];
}

// Works in two passes. The first clears old tiles away and refuses names held by other objects;
// the second makes the tiles, so a name conflict is reported before any new tile exists.
void Match3Scene::createTiles()
{
    if (root == nullptr)
    {
        throw stratum::_Exception("the scene has no root object", __FILE__, __LINE__);
    }
    // Tiles of an earlier activation under this root are used again; tiles left from another root are replaced.
    if (hasGrid() && grid[0][0]->getParent() == root)
    {
        return;
    }
    // Forgets the cells before old tiles are destroyed below: tileGone then finds them in no cell
    // and does not take their going for the loss of a tile in play.
    destroyGrid();
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            const stratum::String tileName = stratum::format("%s_%d_%d", imageBase.c_str(), i, j);
            if (lumenui::Object* old = chapter->tryGetObject(tileName))
            {
                Match3Element* oldTile = dynamic_cast<Match3Element*>(old);
                // An object the script made, or a tile of another board, is not this scene's to
                // destroy.
                if (oldTile == nullptr || oldTile->getOwner() != this)
                {
                    throw stratum::_Exception("object '" + tileName + "' already exists and is not a tile of this board",
                                              __FILE__, __LINE__);
                }
                chapter->destroyObjects(oldTile);
            }
        }
    }
    // A loss noted for an earlier board no longer matters once a new one is made.
    lostTile = "";
    grid.assign(static_cast<size_t>(columns), std::vector<Match3Element*>(static_cast<size_t>(rows), nullptr));
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            // The root takes ownership of the tile; grid and tiles hold plain pointers, which is
            // why each tile is watched below.
            Match3Element* tile = root->adoptChild(
                std::make_unique<Match3Element>(stratum::format("%s_%d_%d", imageBase.c_str(), i, j), this));
            // The handler points at this scene, so the destructor has to unregister it from tiles
            // that live longer.
            tile->registerEvent(lumenui::Event::MouseDown,
                                new lumenui::MemberCallbackEvent<Match3Scene>(this, &Match3Scene::onTileMouseDown));
            grid[i][j] = tile;
            tiles.push_back(tile);
            tileWatch.watch(tile, [this, tile] { tileGone(tile); });
        }
    }
}

// Drops the pointers and destroys no object: the tiles stay under the root and in the tiles list.
void Match3Scene::destroyGrid()
{
    grid.clear();
}

// Called for a tile that is going, so it compares the pointer without using the object. Taking it
// off the list first keeps the destructor from touching it later.
void Match3Scene::tileGone(Match3Element* tile)
{
    tiles.erase(std::remove(tiles.begin(), tiles.end(), tile), tiles.end());
    int column = 0;
    int row = 0;
    // A tile in no cell belongs to a board already given up, and its going needs no report.
    if (!findTile(tile, column, row))
    {
        return;
    }
    // The board cannot go on with a hole in it; it forgets every tile now and says why at its next update.
    lostTile = stratum::format("%s_%d_%d", imageBase.c_str(), column, row);
    destroyGrid();
    selectedColumn = selectedRow = -1;
    playable = false;
    busy = true;
}

// Stops the board for good: playable becomes true again at the end of a successful onActivate and
// nowhere else here. The what argument is a phrase such as "cannot start" or "stopped".
void Match3Scene::fail(const stratum::String& what, const stratum::String& message)
{
    playable = false;
    busy = true;
    const stratum::String text = "Match-3 scene '" + getFullName() + "' " + what + ": " + message;
    // The error screen logs what it shows: the text reaches the log once either way.
    if (tarn::ui != nullptr)
    {
        tarn::ui->showScriptError(text);
    }
    else
    {
        stratum::Log::error(logTag, text);
    }
}

// The order matters. The tiles need the configured size and image base, the deal needs the tiles,
// and the gauges need the configured effects and time. playable is set last, so an exception at
// any step leaves the board closed to clicks and updates.
void Match3Scene::onActivate()
{
    playable = false;
    gaugesResolved = false;
    gauges.reset();
    timeUp = false;
    restartPending = false;
    resolvePending = false;
    dropPending = false;
    checkPending = false;
    try
    {
        // Read again each time, so changes the script made since the last activation take effect.
        readConfiguration();
        createTiles();
        busy = true;
        newBoard();
        lumenui::Object* gui = getGui();
        // The fade is an animation that isAtRest sees, so the first move waits for it as well as
        // for the growing tiles.
        gui->setAlpha(0);
        gui->fadeAlpha(255, 1.0f);
        // Also ends the busy state left by a solved, skipped or failed board.
        busy = false;
        updateGauges();
        playable = true;
    }
    catch (const stratum::_Exception& e)
    {
        fail("cannot start", e.getMessage());
    }
}

// The tile objects stay where they are; what goes are the pointers to cells and gauges, which the
// next activation finds or makes anew.
void Match3Scene::onDeactivate()
{
    destroyGrid();
    gaugesResolved = false;
    gauges.reset();
}

// A negative index asks for a single part by its plain name; otherwise the number is appended, so
// EnemyIcon with 3 looks for "enemy_health_3".
lumenui::Object* Match3Scene::findPart(Part part, int index)
{
    const stratum::String name =
        index < 0 ? stratum::String(partName(part)) : stratum::format("%s%d", partName(part), index);
    return chapter->getObject(name);
}

// Counts the pointers that are set, each comparison adding 0 or 1. Bars and icons exclude each
// other, and without a clock the player's side stays empty, so a small count can be complete.
int Match3Scene::Gauges::holding() const
{
    int count = (gui != nullptr) + (enemyBar != nullptr) + (playerBar != nullptr);
    for (const auto* icons : {&enemyIcons, &playerIcons})
    {
        for (const Watched<lumenui::Object>& icon : *icons)
        {
            count += icon != nullptr;
        }
    }
    return count;
}

// Looks the gauge objects up by name once and keeps them. updateGauges and getGui both come
// through here first, so neither needs the lookup done beforehand.
void Match3Scene::resolveGauges()
{
    if (hasGaugesResolved())
    {
        return;
    }
    // Stays false until the whole set is found: if findPart throws halfway, the next call starts
    // over with fresh gauges.
    gaugesResolved = false;
    gauges = std::make_unique<Gauges>();
    gauges->gui = findPart(Part::Gui);
    if (!healthPoints)
    {
        gauges->enemyBar = findPart(Part::EnemyBar);
        if (time > 0.0f)
        {
            gauges->playerBar = findPart(Part::PlayerBar);
        }
    }
    else
    {
        // One icon for each whole positive effect in the full scale. If that scale were 100, an
        // effect of 30 would ask for three icons, numbered 0 to 2.
        for (int i = 0; i < FULL_HEALTH / positiveEffect; ++i)
        {
            gauges->enemyIcons.emplace_back();
            gauges->enemyIcons.back() = findPart(Part::EnemyIcon, i);
        }
        if (time > 0.0f)
        {
            // Whole seconds divided by the effect and rounded down: a time of 60.5 with an effect
            // of 7 gives 60 / 7 = 8 icons.
            const int icons = static_cast<int>(std::floor(time)) / negativeEffect;
            for (int i = 0; i < icons; ++i)
            {
                gauges->playerIcons.emplace_back();
                gauges->playerIcons.back() = findPart(Part::PlayerIcon, i);
            }
        }
    }
    gauges->found = gauges->holding();
    gaugesResolved = true;
}

lumenui::Object* Match3Scene::getGui()
{
    resolveGauges();
    return gauges->gui;
}

// At rest means that neither the GUI nor any tile has a dynamic animator left. A pulsing selected
// tile counts as movement, so boardSteps does not reset its scale while it is selected.
bool Match3Scene::isAtRest()
{
    if (!getGui()->getDynamicAnimators().empty())
    {
        return false;
    }
    for (const auto& column : grid)
    {
        for (Match3Element* tile : column)
        {
            if (!tile->getDynamicAnimators().empty())
            {
                return false;
            }
        }
    }
    return true;
}

// Clears what a turn leaves behind: the raised z-order of a swap, a removal's tint and fade, a
// spin. The position is left alone. Removed tiles look whole again here, but dropAndRefill gives
// them a new image and place within the same step.
void Match3Scene::setRestingLook(Match3Element* tile)
{
    tile->setZOrder(REST_ZORDER);
    tile->setAngle(0.0f);
    tile->setColor(lumen::Color(255, 255, 255, 255));
    tile->setScale(planar::Vector2(1.0f, 1.0f));
}

// Runs the turn as a chain of pending flags, each link waiting for the animations of the one
// before. A swap sets resolvePending, the removal sets dropPending, the fall sets checkPending,
// and a match found then starts the chain again. When the check finds none, animating stays false
// and clicks are accepted.
void Match3Scene::boardSteps()
{
    if (columns > 0 && rows > 0 && isAtRest())
    {
        animating = false;
        for (const auto& column : grid)
        {
            for (Match3Element* tile : column)
            {
                setRestingLook(tile);
            }
        }
        // Once time is up or the board is being replaced, falling tiles start no further round of
        // matches.
        if (!timeUp && !restartPending && checkPending)
        {
            checkPending = false;
            if (hasMatches())
            {
                resolvePending = true;
                // Ends this step at the test below, so the new matches are removed at the next
                // update.
                animating = true;
            }
        }
    }
    if (animating)
    {
        return;
    }
    // Tested before resolvePending, which sets this flag: in the other order the tiles would be
    // replaced in the same step, before their removal could be seen.
    if (dropPending)
    {
        dropPending = false;
        checkPending = true;
        animating = true;
        dropAndRefill();
    }
    if (resolvePending)
    {
        resolvePending = false;
        dropPending = true;
        // Set here because clicks are tested against animating and not against the animators
        // themselves.
        animating = true;
        resolveMatches();
    }
    // Tested before timeUp for the same reason: the new board has to wait until the old one has
    // faded.
    if (restartPending)
    {
        // Also fills the clock and the enemy's health again, and resets the tiles that the fade
        // left small, red and transparent.
        newBoard();
        lumenui::Object* gui = getGui();
        gui->setAlpha(0);
        gui->fadeAlpha(255, 1.0f);
        restartPending = false;
    }
    if (timeUp)
    {
        timeUp = false;
        animating = true;
        restartPending = true;
        for (const auto& column : grid)
        {
            for (Match3Element* tile : column)
            {
                tile->scale(0.75f, 0.75f, 1.0f);
                tile->fadeGreen(0, 4.0f);
                tile->fadeBlue(0, 4.0f);
                tile->fadeAlpha(0, 1.0f);
            }
        }
        getGui()->fadeAlpha(0, 1.0f);
    }
}

// The enemy's health is tested first, so a win in the same update beats a clock that has run out.
// The clock does not wait for animations: it goes on while tiles grow or fall, and stops once time
// is up until the new board is dealt.
void Match3Scene::clockStep(float timeDelta)
{
    if (enemyHealth == 0)
    {
        // Set before the script call, so that the next update does not solve the same board again.
        busy = true;
        onSolved();
    }
    else if (!timeUp && !restartPending && time > 0.0f)
    {
        timeLeft -= timeDelta;
        if (timeLeft <= 0.0f)
        {
            timeLeft = 0.0f;
            // Just a note for boardSteps, which acts on it once the tiles are at rest.
            timeUp = true;
        }
    }
}

void Match3Scene::onUpdate(float timeDelta)
{
    Scene::onUpdate(timeDelta);
    if (isReleased())
    {
        // The script left this chapter: the board's objects are gone and the scene is deleted as update returns.
        return;
    }
    // Stands before the playable and busy tests, so it gets the time on a stopped or solved board
    // too.
    updateSolvedLock(timeDelta);
    // Must come before the playable test, because tileGone has already cleared that flag and the
    // return there would swallow the message. The name is cleared first, so the loss is reported
    // once.
    if (lostTile != "")
    {
        const stratum::String name = lostTile;
        lostTile = "";
        fail("stopped", "its tile '" + name + "' was destroyed");
    }
    if (!playable)
    {
        return;
    }
    try
    {
        // A solved or skipped board takes no more steps, but its gauges are still updated below
        // and show the final health.
        if (!busy)
        {
            boardSteps();
            clockStep(timeDelta);
            // Solving runs script code, which may leave the chapter; the gauges must not be
            // touched after that.
            if (isReleased())
            {
                return;
            }
        }
        updateGauges();
    }
    catch (const stratum::_Exception& e)
    {
        fail("stopped", e.getMessage());
    }
}

void Match3Scene::updateGauges()
{
    resolveGauges();
    if (!healthPoints)
    {
        // The cast comes before the division: dividing integers would give 0 for every health
        // below the full scale.
        const float enemyScale = static_cast<float>(enemyHealth) / FULL_HEALTH;
        horizontalBars ? gauges->enemyBar->setScaleX(enemyScale) : gauges->enemyBar->setScaleY(enemyScale);
        if (gauges->playerBar != nullptr)
        {
            // The player's bar is looked up just when time is above zero, so the null test also
            // rules out a division by zero.
            horizontalBars ? gauges->playerBar->setScaleX(timeLeft / time) : gauges->playerBar->setScaleY(timeLeft / time);
        }
        return;
    }
    for (int i = 0; i < static_cast<int>(gauges->enemyIcons.size()); ++i)
    {
        // Icons mark what has been lost. With an effect of 10 and a health of 25, icon 2 stays
        // hidden and icon 3 shows, as 25 < 30.
        gauges->enemyIcons[i]->setVisible(enemyHealth < i * positiveEffect);
    }
    for (int i = 0; i < static_cast<int>(gauges->playerIcons.size()); ++i)
    {
        // The same for the clock: with an effect of 5 and 12 seconds left, icon 3 shows, as 15 >
        // 12.
        gauges->playerIcons[i]->setVisible(static_cast<float>(i * negativeEffect) > timeLeft);
    }
}

// Reads the setting at each play, so the script may change a sound during the game. That read is
// outside the try: a setting that has become invalid stops the board through the caller, whereas a
// sound that fails to play is just logged.
void Match3Scene::playConfiguredSound(Setting setting)
{
    const stratum::String sound = readValue(setting);
    if (sound == "" || vox::mainAudioManager == nullptr)
    {
        return;
    }
    try
    {
        vox::mainAudioManager->play(chapter->makeFullName(sound), 0.0f, 1.0f);
    }
    catch (const stratum::_Exception& e)
    {
        // A missing sound file is no reason to stop the board.
        stratum::Log::error(logTag, e.getMessage());
    }
}

// Leaves the cell in column and row when it returns true; after false they hold positions past the
// end. The bounds come from the grid itself, so an empty grid is simply not searched.
bool Match3Scene::findTile(const Match3Element* tile, int& column, int& row) const
{
    for (column = 0; column < static_cast<int>(grid.size()); ++column)
    {
        for (row = 0; row < static_cast<int>(grid[column].size()); ++row)
        {
            if (grid[column][row] == tile)
            {
                return true;
            }
        }
    }
    return false;
}

void Match3Scene::onTileMouseDown(lumenui::EventArgs* args)
{
    // A click in the middle of a turn is dropped, not queued.
    if (!playable || animating || resolvePending)
    {
        return;
    }
    try
    {
        playConfiguredSound(Setting::ClickSound);
        onTileClicked(dynamic_cast<Match3Element*>(args->object));
    }
    catch (const stratum::_Exception& e)
    {
        fail("stopped", e.getMessage());
    }
}

void Match3Scene::onTileClicked(Match3Element* tile)
{
    int column = 0;
    int row = 0;
    if (tile == nullptr || !findTile(tile, column, row))
    {
        return;
    }
    // The first click just selects; the tile pulses until a second click ends the selection.
    if (selectedColumn < 0 || selectedRow < 0)
    {
        selectedColumn = column;
        selectedRow = row;
        tile->scaleX(1.1f, 2.0f);
        pulse(tile->newestAnimator());
        tile->scaleY(1.1f, 2.0f);
        // An eighth of a second is a quarter period at speed 2, so height swells after width and
        // the tile wobbles.
        pulse(tile->newestAnimator())->setDelay(0.125f);
        return;
    }
    Match3Element* selected = grid[selectedColumn][selectedRow];
    if (column == selectedColumn && row == selectedRow)
    {
        tile->scale(1.0f, 1.0f, 8.0f);
        selectedColumn = selectedRow = -1;
        return;
    }
    // The sum of the distances is 1 for the four side neighbours and 2 for a diagonal one. A click
    // farther off leaves the selection as it is.
    if (std::abs(selectedRow - row) + std::abs(selectedColumn - column) != 1)
    {
        return;
    }
    // Only a swap that makes a match is accepted.
    std::swap(grid[column][row], grid[selectedColumn][selectedRow]);
    // The tiles trade places in the grid for the length of this test, and the snapshot sees the
    // board as if swapped. They must go back at once, since tiles keep their cells for good and
    // swapTiles trades the images.
    const bool matches = hasMatches();
    std::swap(grid[column][row], grid[selectedColumn][selectedRow]);
    if (!matches)
    {
        // The selection stands, so the player can try another neighbour.
        return;
    }
    const int fromColumn = selectedColumn;
    const int fromRow = selectedRow;
    selectedColumn = selectedRow = -1;
    // The pulse has to end here, or the board would not come to rest and the pending removal would
    // wait forever. It may stop in mid-swell, hence the scale set below.
    selected->stopScale();
    selected->setScale(planar::Vector2(1.0f, 1.0f));
    swapTiles(fromColumn, fromRow, column, row);
    // After swapTiles this tile shows the image that was selected and stands on that image's old
    // cell; the move below brings it home.
    Match3Element* clicked = grid[column][row];
    Match3Element* other = grid[fromColumn][fromRow];
    clicked->setZOrder(9200);
    other->setZOrder(9100);
    clicked->move(cellX(column), cellY(row), 4.0f);
    other->move(cellX(fromColumn), cellY(fromRow), 4.0f);
    for (Match3Element* tile : {clicked, other})
    {
        // The selected image swells to 1.3 and passes in front, while the other dips to 0.7 behind
        // it.
        const float peak = tile == clicked ? 1.3f : 0.7f;
        tile->scaleX(peak, 2.0f);
        bounce(tile->newestAnimator());
        tile->scaleY(peak, 2.0f);
        bounce(tile->newestAnimator());
    }
    animating = true;
    // The removal waits in boardSteps until both tiles have arrived.
    resolvePending = true;
}

// Starts the lock and plays the win sound, without telling the script. While the lock runs it does
// nothing, so skip and onSolved cannot play the sound twice in a row.
void Match3Scene::markSolved()
{
    if (solvedLock > 0.0f)
    {
        return;
    }
    solvedLock = SOLVED_LOCK_TIME;
    // The win sound is optional: a game without it plays none, and says so only as a plain line.
    if (vox::mainAudioManager != nullptr && !vox::mainAudioManager->hasSound(SOLVED_SOUND))
    {
        stratum::Log::writePlain(logTag, stratum::String("No win sound '") + SOLVED_SOUND + "' to play.");
    }
    else if (vox::mainAudioManager != nullptr)
    {
        try
        {
            vox::mainAudioManager->play(SOLVED_SOUND, 0.0f, 1.0f);
        }
        catch (const stratum::_Exception& e)
        {
            stratum::Log::error(logTag, e.getMessage());
        }
    }
}

void Match3Scene::onSolved()
{
    // Tested here too, as markSolved returns silently and the script call below would otherwise
    // run again.
    if (solvedLock > 0.0f)
    {
        return;
    }
    markSolved();
    // The call goes to the active scene if there is one, else to this scene.
    Scene* scene = tarn::activeScene != nullptr ? tarn::activeScene : this;
    scene->execute(SOLVED_CALL, true);
}

// Ends the board without the script call: busy keeps clockStep from running, which would see zero
// health and call onSolved. The gauges still follow and show the enemy at zero.
void Match3Scene::skip()
{
    markSolved();
    enemyHealth = 0;
    busy = true;
}

} // namespace tarnplayer
