// The More-Games screen: its building, teardown, slide in and out, and the handlers of its buttons.
#include "game/MoreGamesScreen.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hrand.h"
#include "base/hresource.h"
#include "engine/Chapter.h"
#include "game/nimbra.h"
#include "ui/CallbackEvent.h"
#include "ui/Dataset.h"
#include "ui/EventArgs.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollArea.h"

namespace nimbra
{

// Builds a panel from a screen dataset and one image dataset for each usable game, slides it in
// and out, and tears it down again. These four globals are the shared state: build fills them step
// by step, the show, hide and query functions read them, and _onRetired empties them.
// createMoreGamesScreen has to succeed before show or hide does anything, and a failed build is
// undone through the same globals. The container's visible flag records whether the panel counts
// as shown, while the screen object carries the position, alpha and slide. Clicks come back
// through the handlers at the end, which hide the panel or open a game's store address.
Watched<MoreGamesScreen> moreGamesScreen;
Watched<lumenui::Container> moreGamesContainer;
Watched<lumenui::Dataset> moreGamesDataset;
std::deque<Watched<lumenui::Dataset>> gameDatasets;

namespace
{

const char* const SCREEN_FILE = "more-games/more_games.gui";
// Followed by the game's index in games. onGameButtonClick strips this prefix to get the index
// back, so both places have to use the same text.
const char* const BUTTON_PREFIX = "nimbra_mgs_button_";
const int SCREEN_ZORDER = 100000;

// A uniform draw from 0 to bound (inclusive) out of the 15-bit generator: two draws make 30 bits, and draws from
// the incomplete top range are rejected so that every value is equally likely.
int uniformDraw(int bound)
{
    // The bound must be at least 0 and below 2^30: -1 would make the range 0 and divide by zero,
    // and a range above the span would make the limit 0, so the loop would not end.
    const unsigned int range = static_cast<unsigned int>(bound) + 1;
    const unsigned int span = 1u << 30;
    // The largest multiple of range that fits in the span. For bound 2 the range is 3 and 2^30 % 3
    // is 1, so the limit is 1073741823: only the topmost value is drawn again, and 0, 1 and 2 each
    // keep 357913941 values.
    const unsigned int limit = span - span % range;
    unsigned int value = 0;
    do
    {
        value =
            (static_cast<unsigned int>(stratum::rand15()) << 15) | static_cast<unsigned int>(stratum::rand15());
    } while (value >= limit);
    return static_cast<int>(value % range);
}

// A Fisher-Yates shuffle of the games list itself, not of a copy: position p swaps with a random
// position from 0 to p. Including p lets an entry stay where it is, which an even spread over all
// orders needs. Lists of none or one are left as they are.
void shuffleGames()
{
    for (int p = 1; p < games.size(); ++p)
    {
        const int j = uniformDraw(p);
        std::swap(games[p], games[j]);
    }
}

// Destroys the object through its dataset (a script may be running in it); one outside any dataset, which no script
// reaches, is deleted.
void destroyObject(lumenui::Object* object)
{
    if (lumenui::Dataset* owner = object->getDataset())
    {
        owner->destroyObjects(object);
        return;
    }
    // Detached before the delete, so that the parent is not left with a pointer to freed memory.
    if (lumenui::Object* parent = object->getParent())
    {
        parent->removeChild(object);
    }
    delete object;
}

// The screen's datasets are retired: gone at once for scripts, freed at the frame's end. The screen dataset's root,
// attached to the screen, leaves it with them. Objects of other datasets that a script gave one of their images let
// go of it before it is freed; the screen's own objects go with the images they show.
void retireDatasets()
{
    // Plain pointers, gathered first, carry both passes below. They stay usable in the second pass
    // because a retired dataset is freed only at the frame's end.
    harray<lumenui::Dataset*> going;
    if (moreGamesDataset != nullptr)
    {
        going.add(moreGamesDataset);
    }
    for (const Watched<lumenui::Dataset>& gameDataset : gameDatasets)
    {
        // An entry can be empty: build adds it before the dataset is loaded, and a load that
        // throws leaves it so.
        if (gameDataset != nullptr)
        {
            going.add(gameDataset);
        }
    }
    for (lumenui::Dataset* dataset : going)
    {
        lumenui::retireDataset(dataset);
    }
    for (lumenui::Dataset* dataset : going)
    {
        releaseResourcesUsedElsewhere(dataset);
    }
    // With the globals emptied, a second call finds nothing to retire. rollBack relies on this,
    // since destroying the screen may already have come through here.
    moreGamesDataset = nullptr;
    gameDatasets.clear();
}

// Takes back what a failed creation built, newest first, so that nothing half-built stays behind.
void rollBack()
{
    // The build can stop at any step, so each global is tested to see how far it got. The last
    // call matters when the failure came before the screen object existed, as with a dataset that
    // has no root.
    if (lumenui::Container* container = moreGamesContainer)
    {
        destroyObject(container);
    }
    if (MoreGamesScreen* screen = moreGamesScreen)
    {
        destroyObject(screen);
    }
    retireDatasets();
}

// A picture missing from a game's "images.tex" leaves its box empty, with a warning naming the file.
void setImageOrWarn(lumenui::ImageBox* box, const stratum::String& image, const stratum::String& what,
                    const stratum::String& file)
{
    // Only the library's own exceptions count as a missing picture; others pass on to
    // createMoreGamesScreen, which rolls the build back.
    try
    {
        box->trySetImageByName(image);
    }
    catch (const stratum::_Exception&)
    {
        stratum::Log::warning(logTag, "Could not find " + what + " '" + image + "' in: " + file);
    }
}

void registerClick(lumenui::Object* object, lumenui::CallbackEvent::Function handler)
{
    object->registerEvent("Click", new lumenui::CallbackEvent(handler));
}

// Each dataset or object is put in its global as soon as it is made, so that rollBack can find it
// if a later step throws.
void build(lumenui::Object* parent, const stratum::String& screenFile)
{
    moreGamesDataset.set(createDataset(screenFile, ""));
    registerClick(moreGamesDataset->getObject(PLAY_BUTTON), &onPlayButtonClick);
    registerClick(moreGamesDataset->getObject(SPLASH_BUTTON), &onSplashButtonClick);
    lumenui::Object* root = moreGamesDataset->getRoot();
    if (root == nullptr)
    {
        throw stratum::_Exception("More-Games Screen dataset has no root object: " + screenFile, __FILE__, __LINE__);
    }
    auto* scrollArea = moreGamesDataset->getObject<lumenui::ScrollArea*>(SCROLL_AREA);

    // Has to come before the loop, because the buttons are named after positions in the shuffled
    // list.
    shuffleGames();
    // Counts the buttons placed, which can fall behind i when games are skipped. If game 1 is the
    // running one, game 2 gets the name ending in 2 but sits at one BUTTON_SPACING, leaving no
    // gap.
    int buttons = 0;
    for (int i = 0; i < games.size(); ++i)
    {
        const Game& game = games[i];
        const stratum::String imagesPath =
            stratum::format("%s/%s/%s", getGamesPath().c_str(), game.name.c_str(), "images.tex");
        const bool running = game.name == currentGame.name;
        if (game.storeUrl == "")
        {
            stratum::Log::warning(logTag, "No Store URL set for: " + game.name);
        }
        // A game without a store address is left out because its button would have nothing to
        // open. The running game gets no button, so it may lack the address, but it still needs
        // its image file for the logo.
        if ((game.storeUrl == "" && !running) || !stratum::Resource::exists(imagesPath))
        {
            stratum::Log::errorFormatted(logTag, "Could not find '%s' for '%s'!", "images.tex", game.name.c_str());
            continue;
        }
        // The watched field is made in place and filled afterwards; a deque does not move its
        // existing elements when it grows at the end.
        gameDatasets.emplace_back();
        // The name given here is the prefix under which the thumbnail and the logo are looked up.
        gameDatasets.back().set(createDataset(imagesPath, "nimbra_" + game.name));
        if (running)
        {
            continue;
        }
        auto button = std::make_unique<lumenui::ImageButton>(BUTTON_PREFIX + stratum::String(i));
        button->setY(BUTTON_SPACING * buttons);
        // The unique_ptr is empty after the move, so the returned pointer is used from here on.
        lumenui::ImageButton* placed = scrollArea->adoptChild(std::move(button));
        setImageOrWarn(placed, "nimbra_" + game.name + ".thumbnail/image", "the thumbnail", imagesPath);
        registerClick(placed, &onGameButtonClick);
        ++buttons;
    }
    scrollArea->setHeight(BUTTON_SPACING * buttons);

    // Comes after the loop, which loads the running game's dataset along with the others.
    auto* logo = moreGamesDataset->getObject<lumenui::ImageBox*>(GAME_LOGO);
    setImageOrWarn(logo, "nimbra_" + currentGame.name + ".logo/image", "the logo",
                   stratum::format("%s/%s/%s", getGamesPath().c_str(), currentGame.name.c_str(), "images.tex"));

    const float designHeight = root->getHeight();
    const float parentHeight = parent->getHeight();
    // Both heights are divisors below: the parent's for the width, the design height for the
    // scale.
    if (designHeight <= 0.0f || parentHeight <= 0.0f)
    {
        throw stratum::_Exception(stratum::format("More-Games Screen cannot be scaled: design height %f, parent "
                                                  "height %f",
                                                  designHeight, parentHeight),
                                  __FILE__, __LINE__);
    }
    // Keeps the design height and takes the parent's proportions. For a 1920 by 1080 parent and a
    // design height of 720, the width is 1280 and the scale below 1.5, which gives 1920 by 1080
    // again.
    const float width = parent->getWidth() / parentHeight * designHeight;
    root->setWidth(width);

    {
        auto container = std::make_unique<lumenui::Container>("nimbra_mgs_container");
        container->setSize(width, designHeight);
        moreGamesContainer.set(parent->adoptChild(std::move(container)));
    }
    moreGamesContainer->setZOrder(SCREEN_ZORDER);
    // isMoreGamesScreenVisible reads this flag, so a new screen counts as hidden until it is
    // shown.
    moreGamesContainer->setVisible(false);

    auto screen = std::make_unique<MoreGamesScreen>("nimbra_mgs");
    screen->setRect(0.0f, designHeight, width, designHeight);
    moreGamesScreen.set(parent->adoptChild(std::move(screen)));
    loadFonts();
    const float scale = parentHeight / designHeight;
    moreGamesScreen->setScale(planar::Vector2(scale, scale));
    // Scaling about the corner leaves the screen's own x and y as they were set.
    moreGamesScreen->setPivot(planar::Vector2(0.0f, 0.0f));
    moreGamesScreen->setZOrder(SCREEN_ZORDER);
    moreGamesScreen->addChild(root);
    moreGamesScreen->setAlpha(0);
}

} // namespace

MoreGamesScreen::MoreGamesScreen(const stratum::String& name) : lumenui::Object(name) {}

MoreGamesScreen::~MoreGamesScreen()
{
    // A screen outside any dataset is deleted without being retired first.
    MoreGamesScreen::_onRetired();
}

// Can run twice for one screen, on retirement and again from the destructor. The first run clears
// moreGamesScreen, so the second stops at the check, as does a screen that is not the registered
// one.
void MoreGamesScreen::_onRetired()
{
    if (moreGamesScreen != this)
    {
        return;
    }
    // Cleared before the datasets are retired, so that a call back into this method during that
    // work returns at once.
    moreGamesScreen = nullptr;
    moreGamesContainer = nullptr;
    // While the framework shuts down it deletes every dataset itself, these included, in its own order.
    if (lumenui::isDestroying())
    {
        moreGamesDataset = nullptr;
        gameDatasets.clear();
        return;
    }
    retireDatasets();
}

// Callers get null. A second screen could not work beside the first, because the globals hold just
// one.
lumenui::Object* MoreGamesScreen::clone() const
{
    stratum::Log::error(logTag, "nimbra.MoreGamesScreen cannot be cloned, it is a singleton!");
    return nullptr;
}

bool MoreGamesScreen::isCopyable() const
{
    return false;
}

stratum::String MoreGamesScreen::getClassName() const
{
    return "nimbra.MoreGamesScreen";
}

harray<lumenui::PropertyDescription> MoreGamesScreen::getPropertyDescriptions() const
{
    static harray<lumenui::PropertyDescription> own;
    // The static list is filled on the first call and reused, so the property is not added again
    // on later calls.
    if (own.empty())
    {
        own += lumenui::PropertyDescription("appear_speed", lumenui::PropertyDescription::FLOAT);
    }
    return lumenui::Object::getPropertyDescriptions() + own;
}

stratum::String MoreGamesScreen::getProperty(const stratum::String& name)
{
    if (name == "appear_speed")
    {
        return stratum::format("%f", slideSpeed);
    }
    return lumenui::Object::getProperty(name);
}

bool MoreGamesScreen::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "appear_speed")
    {
        float parsed = 0.0f;
        // Text that is not a number gives 0, and with a speed of 0 or below the screen jumps
        // instead of sliding. The result is still true, because the property itself is known.
        slideSpeed = stratum::scanFloat(value.c_str(), parsed) ? parsed : 0.0f;
        return true;
    }
    return lumenui::Object::setProperty(name, value);
}

// Passes the reset on to the objects of all the screen's datasets, whether or not they hang below
// the screen. A screen that is no longer the registered one resets only itself.
void MoreGamesScreen::clearChildUnderCursor()
{
    lumenui::Object::clearChildUnderCursor();
    if (moreGamesScreen != this)
    {
        return;
    }
    harray<lumenui::Dataset*> datasets;
    datasets.add(moreGamesDataset);
    for (const Watched<lumenui::Dataset>& gameDataset : gameDatasets)
    {
        datasets.add(gameDataset);
    }
    for (lumenui::Dataset* owned : datasets)
    {
        // A watched dataset reads null once it is gone, so the list may hold nulls.
        if (owned == nullptr)
        {
            continue;
        }
        for (const auto& entry : owned->getObjects())
        {
            entry.second->clearChildUnderCursor();
        }
    }
}

// Returns null with a debug line when the setup offers no screen to build, and the existing screen
// when there is one. A null parent or a failed build throws instead.
MoreGamesScreen* createMoreGamesScreen(lumenui::Object* parent)
{
    if (games.size() == 0)
    {
        stratum::Log::debug(logTag, "No games have been loaded!");
        return nullptr;
    }
    if (getSystemPath() == "")
    {
        stratum::Log::debug(logTag, "Can't create More-Games Screen, system path not set!");
        return nullptr;
    }
    if (lumenui::findDataset("nimbra") == nullptr)
    {
        stratum::Log::debug(logTag, "Can't create More-Games Screen, no nimbra dataset found!");
        return nullptr;
    }
    const stratum::String screenFile = stratum::Path::join(getSystemPath(), SCREEN_FILE);
    if (!stratum::Resource::exists(screenFile))
    {
        stratum::Log::debug(logTag, "More-Games Screen dataset file does not exist: " + screenFile);
        return nullptr;
    }
    // Must be checked before build, which would overwrite the globals of the living screen.
    if (moreGamesScreen != nullptr)
    {
        stratum::Log::error(logTag, "More-Games Screen already exists!");
        return moreGamesScreen;
    }
    if (parent == nullptr)
    {
        throw stratum::_Exception("More-Games Screen needs a parent object", __FILE__, __LINE__);
    }
    stratum::Log::writePlain(logTag, "Creating More-Games Screen.");
    try
    {
        build(parent, screenFile);
    }
    catch (...)
    {
        // Runs before the rethrow, so the caller gets the original exception with the globals
        // empty, and may try again.
        rollBack();
        throw;
    }
    return moreGamesScreen;
}

void destroyMoreGamesScreen()
{
    if (moreGamesScreen == nullptr)
    {
        stratum::Log::error(logTag, "More-Games Screen does not exist!");
        return;
    }
    // The container goes first: destroying the screen clears moreGamesContainer in _onRetired, and
    // after that it could not be reached from here.
    if (lumenui::Container* container = moreGamesContainer)
    {
        destroyObject(container);
    }
    destroyObject(moreGamesScreen);
}

bool isMoreGamesScreenVisible()
{
    // Follows the container, not the screen's alpha. Show and hide switch it as the slide starts,
    // so a screen still sliding out already counts as hidden.
    return moreGamesContainer != nullptr && moreGamesContainer->isVisible() && moreGamesContainer->getAlpha() > 0;
}

bool isMoreGamesScreenBusy()
{
    // Any running animator on the screen counts, not only those of show and hide.
    return moreGamesScreen != nullptr && moreGamesScreen->getDynamicAnimators().size() > 0;
}

// True means the slide was started or the jump made; false means nothing was changed.
bool showMoreGamesScreen()
{
    if (moreGamesScreen == nullptr)
    {
        stratum::Log::error(logTag, "More-Games Screen does not exist!");
        return false;
    }
    if (isMoreGamesScreenBusy())
    {
        stratum::Log::debug(logTag, "Can't show More-Games Screen, already showing/hiding!");
        return false;
    }
    if (isMoreGamesScreenVisible())
    {
        stratum::Log::debug(logTag, "Can't show More-Games Screen, already visible!");
        return false;
    }
    // Needed because both build and an earlier hide leave the alpha at 0.
    moreGamesScreen->setAlpha(255);
    const float height = moreGamesScreen->getHeight();
    const float speed = moreGamesScreen->getSlideSpeed();
    if (speed > 0.0f)
    {
        moreGamesScreen->animateY(height, -height, speed, 0.0f, 0.25f, 0.0f);
    }
    else
    {
        // Without a usable speed the screen takes its shown position at once.
        moreGamesScreen->setY(0.0f);
    }
    if (moreGamesContainer != nullptr)
    {
        moreGamesContainer->setVisible(true);
    }
    return true;
}

bool hideMoreGamesScreen()
{
    if (moreGamesScreen == nullptr)
    {
        stratum::Log::error(logTag, "More-Games Screen does not exist!");
        return false;
    }
    if (isMoreGamesScreenBusy())
    {
        stratum::Log::debug(logTag, "Can't hide More-Games Screen, already showing/hiding!");
        return false;
    }
    if (!isMoreGamesScreenVisible())
    {
        stratum::Log::debug(logTag, "Can't hide More-Games Screen, already hidden!");
        return false;
    }
    const float height = moreGamesScreen->getHeight();
    const float speed = moreGamesScreen->getSlideSpeed();
    if (speed > 0.0f)
    {
        // The same call as in showMoreGamesScreen except for the fourth argument, 0.25 instead of
        // 0.
        moreGamesScreen->animateY(height, -height, speed, 0.25f, 0.25f, 0.0f);
        moreGamesScreen->setAlpha(255);
        moreGamesScreen->fadeAlpha(0, speed);
    }
    else
    {
        // Leaves the screen as build does, at alpha 0 and one height down, ready for the next
        // show.
        moreGamesScreen->setAlpha(0);
        moreGamesScreen->setY(height);
    }
    if (moreGamesContainer != nullptr)
    {
        moreGamesContainer->setVisible(false);
    }
    return true;
}

// The label serves the log only; the object is looked up by objectName. Callers have to expect
// null, both without a screen and when the dataset lacks the object.
lumenui::Object* getButton(const stratum::String& label, const stratum::String& objectName)
{
    if (moreGamesScreen == nullptr || moreGamesDataset == nullptr)
    {
        stratum::Log::debug(logTag, "Could not get '" + label + "' button, More-Games screen does not exist!");
        return nullptr;
    }
    lumenui::Object* button = moreGamesDataset->tryGetObject(objectName);
    if (button == nullptr)
    {
        stratum::Log::debug(logTag, "Could not get '" + label + "' button!");
    }
    return button;
}

lumenui::Object* getPlayButton()
{
    return getButton("Play", PLAY_BUTTON);
}

void onPlayButtonClick(lumenui::EventArgs*)
{
    // The same conditions hideMoreGamesScreen checks, tested here so that a click during a slide
    // is dropped without a log line.
    if (moreGamesScreen != nullptr && !isMoreGamesScreenBusy() && isMoreGamesScreenVisible())
    {
        hideMoreGamesScreen();
    }
}

// Fires the play button's own Click event rather than hiding directly, so other handlers
// registered there run as well.
void onSplashButtonClick(lumenui::EventArgs*)
{
    if (lumenui::Object* play = getPlayButton())
    {
        play->triggerEvent("Click");
    }
}

void onGameButtonClick(lumenui::EventArgs* args)
{
    const stratum::String name = args != nullptr && args->baseObject != nullptr ? args->baseObject->getName() : "";
    int index = 0;
    // A button named "nimbra_mgs_button_3" leaves "3" and opens games[3]. This holds only while
    // games keeps the order it had when the buttons were named.
    std::sscanf(name.replaced(BUTTON_PREFIX, "").c_str(), "%d", &index);
    openAddress(games.at(index).storeUrl);
}

} // namespace nimbra
