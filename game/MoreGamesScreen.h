// nimbra::MoreGamesScreen: the one screen that shows the catalogue's games as a scrolling column of thumbnail
// buttons with the running game's logo, slid in and out over its parent.
#pragma once

#include <deque>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "engine/objects/ObjectWatch.h"
#include "ui/objects/Object.h"

namespace lumenui
{
class Container;
class Dataset;
class EventArgs;
} // namespace lumenui

namespace nimbra
{

class MoreGamesScreen : public lumenui::Object
{
public:
    explicit MoreGamesScreen(const stratum::String& name);
    // Does what _onRetired does, for a screen deleted without being destroyed first (outside any dataset, or with
    // its dataset).
    ~MoreGamesScreen() override;

    // A singleton: not copyable, and clone() logs an error and gives null.
    lumenui::Object* clone() const override;
    bool isCopyable() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    // "appear_speed": the slide speed as by "%f"; 0 when the text is no number.
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void clearChildUnderCursor() override;
    // Destroyed (by nimbra.destroyMoreGamesScreen, a script or its chapter's unload): the module forgets it and its
    // container, and its datasets are retired (lumenui::retireDataset), unless the UI framework is deleting every
    // dataset itself.
    void _onRetired() override;

    float getSlideSpeed() const { return slideSpeed; }

protected:
    float slideSpeed = 3.0f;
};

// The height of one game button's row in the scroll area.
constexpr float BUTTON_SPACING = 196.0f;

// The objects "more_games.gui" must hold: the buttons that close the screen (the splash area clicks the play
// button), the ScrollArea the engine fills with a button per catalogue game, and the ImageBox of the running game's
// logo. A missing one, or one of another class, fails the screen's creation.
inline constexpr const char* PLAY_BUTTON = "nimbra_mgs_button_play";
inline constexpr const char* SPLASH_BUTTON = "nimbra_mgs_button_splash";
inline constexpr const char* SCROLL_AREA = "nimbra_mgs_scroll_area";
inline constexpr const char* GAME_LOGO = "nimbra_mgs_game_logo";
inline constexpr const char* REQUIRED_OBJECTS[] = {PLAY_BUTTON, SPLASH_BUTTON, SCROLL_AREA, GAME_LOGO};


// The screen, in its parent's dataset: null from the moment it is destroyed.
extern Watched<MoreGamesScreen> moreGamesScreen;
// "nimbra_mgs_container": its visible flag marks the screen as shown. A script may destroy it: null from then on.
extern Watched<lumenui::Container> moreGamesContainer;
// The dataset of "more-games/more_games.gui": null once retired.
extern Watched<lumenui::Dataset> moreGamesDataset;
// "nimbra_" + game name, from each game's "images.tex"; each null once retired.
extern std::deque<Watched<lumenui::Dataset>> gameDatasets;

// Builds the screen under the parent, hidden: null (logged) when the catalogue, the system path, the library
// dataset or the screen file is missing; the existing screen (with an error line) when there is one. A failure of
// the UI framework part-way leaves nothing built and is rethrown.
MoreGamesScreen* createMoreGamesScreen(lumenui::Object* parent);
// Destroys the container and the screen through their datasets, which retires the screen's datasets: all of it is
// gone at once for scripts and freed at the frame's end, so a handler of the screen's own buttons may call it. Nothing
// but an error line without a screen.
void destroyMoreGamesScreen();
// True when the slide in or out was started (or done at once with speed 0); false with a log line otherwise.
bool showMoreGamesScreen();
bool hideMoreGamesScreen();
// The container's visible flag is set and its alpha is above 0.
bool isMoreGamesScreenVisible();
// The screen has a running dynamic animator.
bool isMoreGamesScreenBusy();

// The named object of the screen dataset, or null (logged at debug level).
lumenui::Object* getButton(const stratum::String& label, const stratum::String& objectName);
lumenui::Object* getPlayButton();

// The Click handlers of the play button, the splash area and the game buttons.
void onPlayButtonClick(lumenui::EventArgs* args);
void onSplashButtonClick(lumenui::EventArgs* args);
void onGameButtonClick(lumenui::EventArgs* args);

} // namespace nimbra
