// The game shell's hooks around the engine's start and stop.
#include "game/tarnplayer.h"

#include "base/hexception.h"
#include "base/hlog.h"
#include "debug/DebugUI.h"
#include "engine/Config.h"
#include "engine/Scene.h"
#include "engine/tarn.h"
#include "engine/ui/UI.h"
#include "game/Match3Scene.h"
#include "game/TarnPlayerVostraNimbraUI.h"
#include "game/TestDriver.h"
#include "game/nimbra.h"
#include "ui/lumenui.h"

namespace tarnplayer
{

stratum::String logTag = "tarnplayer";

stratum::String getInstanceName()
{
    return "TARN";
}

namespace
{

// The catalogue's font and dataset go after the UI, whose objects may show its images, and while the text renderer
// and the UI framework still exist.
void releaseCatalogue()
{
    if (nimbra::getSystemPath() != "")
    {
        nimbra::destroy();
    }
}

} // namespace

void init(const harray<stratum::String>&)
{
    // A driven run's seed must be set before the engine starts drawing random numbers.
    TestDriver::prepareFromEnvironment();
    tarn::loadConfig(true);
    Scene::getFactorySlot("match3.scene") = &createMatch3Scene;
    tarn::createUIHook = &createUI;
    // Also for the stop after a failed start.
    tarn::releaseLibrariesHook = &releaseCatalogue;
    // The UI the engine start makes carries the developer overlay (active only in debug mode).
    installDebugOverlay();
    tarn::init();
    TestDriver::installFromEnvironment();
}

UI* createUI()
{
    // The engine calls this after its own state variables and before they are locked.
    Match3Scene::createStateVariables();
    if (tarn::config.hasKey("locale"))
    {
        // The player's locale was checked with the settings; one of the game's own files may still name none.
        try
        {
            lumenui::setLocalization(tarn::getConfigValue("locale"));
        }
        catch (const stratum::_Exception& e)
        {
            stratum::Log::error(logTag, "The setting 'locale' is not used, the default texts are: " + e.getMessage());
        }
    }
    return new TarnPlayerVostraNimbraUI();
}

Scene* createMatch3Scene(Chapter* chapter, const stratum::String& name, const stratum::String& scriptFile)
{
    return new Match3Scene(chapter, name, scriptFile);
}

void destroy()
{
    TestDriver::uninstall();
    tarn::destroy();
    tarn::releaseLibrariesHook = nullptr;
}

} // namespace tarnplayer
