// The game's UI controller and its landing scene.
#include "game/TarnPlayerVostraNimbraUI.h"

#include <memory>

#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "base/hresource.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "engine/Session.h"
#include "engine/lua/LuaInterface.h"
#include "game/MoreGamesScreen.h"
#include "game/NimbraLua.h"
#include "game/nimbra.h"
#include "game/tarnplayer.h"
#include "ui/lumenui.h"
#include "ui/widgets/Container.h"

namespace tarnplayer
{

// Puts an optional landing scene in front of the game and wires the catalogue into start-up.
// init() sets up the catalogue and script table, then may swap the configured "scene" for the
// landing scene, keeping the real one in startScene. NimbraStart shows the More-Games screen on
// activation and polls its visibility each update, so whatever closes the screen leads on to
// startScene. An empty startScene means that no landing page was set up, and both onSceneChanged()
// and NimbraStart::onUpdate() then do nothing of their own.
stratum::String startScene;

namespace
{

const char* const SYSTEM_PATH = "data/nimbra/system";
const char* const GAMES_BASE_PATH = "data/nimbra/games";
const char* const LANDING_CHAPTER_FILE = "data/chapters/menu/menu.datadef";
const char* const LANDING_CHAPTER = "menu";
const char* const LANDING_SCENE = "NimbraStart";
const int KEY_ESCAPE = 27;

} // namespace

// Must stay equal to LANDING_CHAPTER, a dot and LANDING_SCENE: scene switches use this full name,
// while hasScene() is asked for the short one.
const char* const LANDING_SCENE_FULL_NAME = "menu.NimbraStart";

stratum::String chooseCatalogueFolder(const stratum::String& baseFolder)
{
    const harray<stratum::String> folders = stratum::ResourceDirectory::directories(baseFolder, false);
    if (folders.size() == 1)
    {
        return baseFolder + "/" + folders[0];
    }
    if (folders.contains("test"))
    {
        return baseFolder + "/test";
    }
    if (folders.size() > 0)
    {
        return baseFolder + "/" + folders[0];
    }
    return "";
}

} // namespace tarnplayer

TarnPlayerVostraNimbraUI::TarnPlayerVostraNimbraUI() = default;

TarnPlayerVostraNimbraUI::~TarnPlayerVostraNimbraUI() = default;

void TarnPlayerVostraNimbraUI::init()
{
    const stratum::String systemPath = tarnplayer::SYSTEM_PATH;
    stratum::String gamesPath = tarn::getConfigValue("nimbra_games_path");
    if (gamesPath == "")
    {
        gamesPath = tarnplayer::chooseCatalogueFolder(tarnplayer::GAMES_BASE_PATH);
    }
    if (stratum::ResourceDirectory::exists(systemPath, true))
    {
        // An empty path stays empty instead of turning into "/games". With sub-folders "a" and
        // "test" and nothing configured, the result is "data/nimbra/games/test/games"; a
        // configured path gets the suffix too.
        if (gamesPath != "")
        {
            gamesPath += "/games";
        }
        // A catalogue that does not name the running game leaves the game without its logo and rate link, not
        // without a start.
        try
        {
            nimbra::init(tarn::getConfigValue("nimbra_id"), systemPath, gamesPath);
        }
        catch (const stratum::_Exception& e)
        {
            stratum::Log::error(tarnplayer::logTag, "Cross-promotion catalogue: " + e.getMessage());
        }
        // Outside the try block, so scripts find the table even when the catalogue failed to load.
        // The engine's Lua state must already exist here.
        nimbra::registerLuaTable();
    }
    else
    {
        stratum::Log::writePlain(tarnplayer::logTag, "Unable to find nimbra games path, disabling nimbra features.");
    }
    if (tarn::getConfigValue("landing_page") == "1" && nimbra::getSystemPath() != "")
    {
        const stratum::String firstScene = tarn::getConfigValue("scene");
        if (firstScene == "")
        {
            // The landing page leads on to the first scene: without one there is nothing to lead to.
            stratum::Log::warning(tarnplayer::logTag, "No start scene set, the landing page is not shown.");
        }
        else
        {
            auto chapter = std::make_unique<Chapter>(tarnplayer::LANDING_CHAPTER_FILE);
            // From here on this function no longer owns the chapter; onSceneChanged() finds it
            // again by its dataset name.
            Chapter* landing = chapter.release();
            landing->registerManualScene(new NimbraStart(landing));
            tarnplayer::startScene = firstScene;
            tarn::setConfigValue("scene", tarnplayer::LANDING_SCENE_FULL_NAME);
        }
    }
    // Comes last, so that the script table and the replaced "scene" value are in place before the
    // engine's own set-up runs.
    UI::init();
}

void TarnPlayerVostraNimbraUI::update(float timeDelta)
{
    UI::update(timeDelta);
}

bool TarnPlayerVostraNimbraUI::onKeyDown(int keyCode)
{
    return UI::onKeyDown(keyCode);
}

bool TarnPlayerVostraNimbraUI::onKeyUp(int keyCode)
{
    if (keyCode == tarnplayer::KEY_ESCAPE && nimbra::isMoreGamesScreenVisible())
    {
        // The result is ignored: Escape is consumed even when the hide is refused.
        nimbra::hideMoreGamesScreen();
        return true;
    }
    return UI::onKeyUp(keyCode);
}

void TarnPlayerVostraNimbraUI::onSceneChanged()
{
    UI::onSceneChanged();
    if (tarnplayer::startScene == "")
    {
        return;
    }
    // The cast gives null both for a missing dataset and for one that is no Chapter; the
    // hasScene() test prevents a second registration.
    Chapter* landing = dynamic_cast<Chapter*>(lumenui::findDataset(tarnplayer::LANDING_CHAPTER));
    if (landing != nullptr && !landing->hasScene(tarnplayer::LANDING_SCENE))
    {
        landing->registerManualScene(new NimbraStart(landing));
    }
}

NimbraStart::NimbraStart(Chapter* chapter) : Scene(chapter, tarnplayer::LANDING_SCENE, "") {}

stratum::String NimbraStart::getScript()
{
    // The landing page has no background of its own; the screen covers it. An empty name is "no image" (the older
    // 'null' is deprecated and warns).
    return LuaInterface::isFunction("scene.setBackground") ? "scene.setBackground('')" : "";
}

void NimbraStart::onActivate()
{
    // The same scene object can be activated again; a flag left over from the previous visit would
    // stop onUpdate() from ever moving on.
    leaving = false;
    Scene::onActivate();
    nimbra::MoreGamesScreen* screen = nullptr;
    // A broken screen file costs the player the landing page, not the game: the next frame moves on.
    try
    {
        screen = nimbra::createMoreGamesScreen(tarn::ui->getRootObject());
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(tarnplayer::logTag, "The landing page has no More-Games Screen: " + e.getMessage());
    }
    if (screen == nullptr)
    {
        return;
    }
    // Must precede the show call: speed 0 makes the screen appear at once, so the first onUpdate()
    // does not take it for closed.
    screen->setProperty("appear_speed", "0");
    nimbra::showMoreGamesScreen();
    screen->setZOrder(0);
}

void NimbraStart::onUpdate(float)
{
    if (leaving || tarnplayer::startScene == "" || nimbra::isMoreGamesScreenVisible())
    {
        return;
    }
    // Later updates during the fade return early, so the switch is requested once per visit.
    leaving = true;
    tarn::setConfigValue("scene", tarnplayer::startScene);
    // The watched pointer is null when creation failed or a script destroyed the screen;
    // destroying without one would log an error.
    if (nimbra::moreGamesScreen != nullptr)
    {
        nimbra::destroyMoreGamesScreen();
    }
    tarn::switchScene(tarnplayer::startScene, "fade", 0.1f, "");
}
