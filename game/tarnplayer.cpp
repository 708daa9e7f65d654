// The game shell's hooks around the engine's start and stop.
#include "game/tarnplayer.h"

#include "debug/DebugUI.h"
#include "engine/Config.h"
#include "engine/Scene.h"
#include "engine/tarn.h"
#include "engine/ui/UI.h"
#include "game/TestDriver.h"
#include "ui/lumenui.h"

namespace tarnplayer
{

stratum::String logTag = "tarnplayer";

stratum::String getInstanceName()
{
    return "TARN";
}

void init(const harray<stratum::String>&)
{
    tarn::loadConfig(true);
    Scene::getFactorySlot("match3.scene") = &createMatch3Scene;
    tarn::createUIHook = &createUI;
    // The UI the engine start makes carries the developer overlay (active only in debug mode).
    installDebugOverlay();
    tarn::init();
    TestDriver::installFromEnvironment();
}

UI* createUI()
{
    if (tarn::config.hasKey("locale"))
    {
        lumenui::setLocalization(tarn::getConfigValue("locale"));
    }
    // The game's own UI with its landing page and more-games screen comes with the game shell's UI; until then the
    // engine's UI runs the game.
    return new UI();
}

Scene* createMatch3Scene(Chapter* chapter, const stratum::String& name, const stratum::String& scriptFile)
{
    // The match-3 board is not built yet: its scenes run as plain scenes.
    return new Scene(chapter, name, scriptFile);
}

void destroy()
{
    // The more-games library is released here once it exists (it is never set up yet).
    TestDriver::uninstall();
    tarn::destroy();
}

} // namespace tarnplayer
