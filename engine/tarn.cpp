// Engine start and stop.
#include "engine/tarn.h"

#include "audio/AudioManager.h"
#include "audio/Category.h"
#include "audio/vox.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hrand.h"
#include "engine/Achievements.h"
#include "engine/Config.h"
#include "engine/DialogManager.h"
#include "engine/EngineLog.h"
#include "engine/MemoryBudget.h"
#include "engine/Profile.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/VariableDictionary.h"
#include "engine/kudosys/kudosys.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/ActionMapObject.h"
#include "engine/objects/DelayedCall.h"
#include "engine/objects/DraggableContainer.h"
#include "engine/objects/HiddenObject.h"
#include "engine/objects/InventoryPane.h"
#include "engine/objects/ItemReceiver.h"
#include "engine/objects/LineObject.h"
#include "engine/objects/LoopSound.h"
#include "engine/objects/ObjectDestructor.h"
#include "engine/objects/PausableObject.h"
#include "engine/objects/PolyObject.h"
#include "engine/objects/SceneSwitchDestructor.h"
#include "engine/objects/TarnImageBox.h"
#include "engine/objects/TarnVideoObject.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "engine/vask.h"
#include "host/sys/Clock.h"
#include "particles/lumenparticle.h"
#include "particles/ui/lumenuiparticle.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/scribttf.h"
#include "ui/Animator.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/widgets/ListBox.h"
#include "video/ui/lumenvideo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>

namespace tarn
{

float memoryBudget = 256.0f;
UI* (*createUIHook)() = nullptr;
void (*releaseLibrariesHook)() = nullptr;
std::optional<std::uint32_t> startSeed;

namespace
{

using tarn::LOG_TAG;
const char* const VERSION = "3.7.4";

// What the current start has brought up, so that a stop after a failed start releases only that.
struct Started
{
    bool platform = false;
    bool lua = false;
    bool text = false;
    bool textTtf = false;
    bool framework = false;
    bool video = false;
    bool particles = false;
    bool osServices = false;
    bool audio = false;
    bool transitions = false;
    bool profile = false;
};
Started started;

void (*exitHookBeforeFailedStart)() = nullptr;

// One step of the engine's stop: what it throws (a script's mistake met on the way out) is logged, and the stop goes
// on, so that the quit always ends cleanly.
template <typename Step> void stopStep(const char* what, Step&& step)
{
    try
    {
        step();
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(LOG_TAG, stratum::String(what) + " failed: " + e.getMessage());
    }
    catch (const std::exception& e)
    {
        stratum::Log::error(LOG_TAG, stratum::String(what) + " failed: " + e.what());
    }
}

// Runs as the fatal exit's hook after a failed start: the box has been closed, the process is about to end.
void releaseAfterFailedStart()
{
    exitHook = exitHookBeforeFailedStart;
    try
    {
        destroy();
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(LOG_TAG, "Releasing the failed start: " + e.getMessage());
    }
    catch (const std::exception& e)
    {
        stratum::Log::error(LOG_TAG, stratum::String("Releasing the failed start: ") + e.what());
    }
    if (exitHook != nullptr)
    {
        exitHook();
    }
}

void startPlatform(const WindowSetup& setup)
{
    kudosys::platformInit();
    started.platform = true;
    lumen::init();
    lumen::createRenderSystem();
    lumen::createWindow();
    lumen::logStartupInfo();
    lumen::RenderSystem::Options renderOptions;
    renderOptions.depthBuffer = false;
    lumen::mainRenderSystem->create(renderOptions);
    for (const stratum::String& key : config.keys())
    {
        if (!key.startsWith("lumen."))
        {
            continue;
        }
        stratum::String library;
        stratum::String name;
        key.split(".", library, name);
        const stratum::String value = config[key];
        stratum::Log::writeFormatted(LOG_TAG, "Setting lumen window param %s = %s", name.c_str(), value.c_str());
        lumen::mainWindow->setParam(name, value);
    }
    lumen::Window::Options options;
    options.resizable = setup.resizable;
    options.fpsCounter = setup.fpsCounter;
    options.hotkeyFullscreen = false;
    options.defaultWindowModeResolutionFactor = setup.factor;
    const int width = static_cast<int>(setup.width);
    const int height = static_cast<int>(setup.height);
    if (!lumen::mainWindow->create(width, height, setup.fullscreen, config["display_title"], options))
    {
        // The render system cannot be given a window that does not exist. The window system's reason goes into
        // the box too: a player without a display learns there why nothing opened.
        stratum::String message = stratum::format("Could not create the main window (%d x %d)!", width, height);
        if (lumen::mainWindow->getCreationError() != "")
        {
            message += "\n" + lumen::mainWindow->getCreationError();
        }
        throw stratum::_Exception(message, __FILE__, __LINE__);
    }
    lumen::mainRenderSystem->assignWindow(lumen::mainWindow);
    lumen::mainWindow->setCursorVisible(false);
    lumen::mainWindow->setMouseDelegate(&eventDelegate);
    lumen::mainWindow->setKeyboardDelegate(&eventDelegate);
    lumen::mainWindow->setTouchDelegate(&eventDelegate);
    lumen::mainWindow->setSystemDelegate(&eventDelegate);
    lumen::mainWindow->setUpdateDelegate(&eventDelegate);
}

void logSystemReport(const lumen::SystemInfo& info)
{
    stratum::String locale = info.locale;
    if (info.localeVariant != "")
    {
        locale += "-" + info.localeVariant;
    }
    const lumen::RenderSystem::Caps caps = lumen::mainRenderSystem->getCaps();
    stratum::Log::writeFormatted(
        LOG_TAG,
        "\nSystem Info:\n------------\nname: %s (OS version: %s)\ncpuArch: %s (%d bit)\ncpuCores: %d\nram: %d "
        "MB\nmemory budget: %d MB\nmaxTextureSize: %d\ndisplayResolution: %d, %d\ndisplayDpi: %.1f\nlocale: "
        "%s\n------------",
        info.name.c_str(), info.osRelease.c_str(), info.architecture.c_str(), info.architectureBits,
        info.cpuCores, info.ram, static_cast<int>(memoryBudget), caps.maxTextureSize,
        static_cast<int>(info.displayResolution.x), static_cast<int>(info.displayResolution.y),
        static_cast<double>(info.displayDpi), locale.c_str());
}

// Under the class name a nameless instance reports, so that datasets name the type as the class names itself.
template <typename T> void registerObjectType()
{
    const T probe("");
    lumenui::registerObjectFactory(probe.getClassName(), &T::createInstance);
}

void registerObjectTypes()
{
    // Every dataset's "ImageBox" is the engine's from here on; its class keeps the framework's name.
    lumenui::unregisterObjectFactory("ImageBox");
    lumenui::registerObjectFactory("ImageBox", &TarnImageBox::createInstance);
    // Every dataset's video object is the engine's; the library's type name no longer makes anything.
    lumenui::unregisterObjectFactory("lumenvideo.VideoObject");
    registerObjectType<TarnVideoObject>();
    registerObjectType<PausableObject>();
    registerObjectType<LineObject>();
    registerObjectType<PolyObject>();
    registerObjectType<LoopSound>();
    registerObjectType<DraggableContainer>();
    registerObjectType<HiddenObject>();
    registerObjectType<ItemReceiver>();
    registerObjectType<InventoryPane>();
    registerObjectType<ActionMapObject>();
    registerObjectType<DelayedCall>();
    registerObjectType<ObjectDestructor>();
    registerObjectType<SceneSwitchDestructor>();
}

// A volume the settings leave out is 0, silence: a game that forgot one plays silent, or without its effects or
// music, and this line is the only word of why.
void logMissingVolumes()
{
    stratum::String missing;
    for (const char* key : {"master_volume", "fx_volume", "music_volume", "ambient_volume", "voice_volume"})
    {
        if (config[key].trimmed().empty())
        {
            missing += (missing.empty() ? "" : ", ") + stratum::String(key);
        }
    }
    if (!missing.empty())
    {
        stratum::Log::writePlain(LOG_TAG,
                                 "Volumes not in the settings, so at 0 (silent until a script sets them): " + missing);
    }
}

void startAudio()
{
    const int systemType = config["audio_mute"] == "1" ? vox::AS_DISABLED : vox::AS_DIRECTSOUND;
    vox::init(systemType, lumen::mainWindow->getBackendId(), 0.01f, "");
    started.audio = true;
    vox::mainAudioManager->createCategory("fx", 3, 0);
    vox::mainAudioManager->createCategory("fx_streamed", 5, 0);
    vox::mainAudioManager->createCategory("music", 5, 0);
    vox::mainAudioManager->createCategory("ambient", 5, 0);
    vox::mainAudioManager->createCategory("voice", 5, 0);
    setVolumes();
    if (systemType != vox::AS_DISABLED)
    {
        logMissingVolumes();
    }
}

void start()
{
    const std::uint32_t seed = startSeed ? *startSeed : host::sys::clock().ticks();
    stratum::seedRand15(seed);
    std::srand(seed); // Lua's math.random draws from the C library's generator
    lumenui::Animator::seedNoise(seed);
    lumenui::registerObjectFactory("TarnViewport", &TarnViewportObject::createInstance);
    const stratum::String userFolder = getUserFolder();
    stratum::Log::writeFormatted(LOG_TAG, "Initializing TARN (v%s, %s)", VERSION,
                                 LuaInterface::getLuaVersion().c_str());
    if (startSeed)
    {
        stratum::Log::writeFormatted(LOG_TAG, "Random generators seeded with %u", static_cast<unsigned>(seed));
    }
    const lumen::SystemInfo info = lumen::getSystemInfo();
    const WindowSetup setup = windowSetupFor(info);
    startPlatform(setup);
    stratum::Log::writePlain(LOG_TAG, "Starting project '" + getConfigValue("title") + "'");

    const MachineBudget budget = budgetFor(info.ram, info.cpuCores);
    memoryBudget = budget.memoryBudget;
    logSystemReport(info);

    started.lua = true;
    LuaInterface::init();
    createSystemVariables();

    started.text = true;
    scrib::init();
    scrib::mainRenderer->setCacheSize(budget.textCacheSize);
    started.textTtf = true;
    scribttf::init();

    started.framework = true;
    lumenui::init();
    lumenui::limitCursorToViewport = false;
    lumenui::textureIdleUnloadTime = budget.textureIdleUnloadTime;
    lumenui::defaultManagedTextures = true;
    lumenui::defaultTextureLoadMode = lumen::Texture::LOAD_ON_DEMAND;
    started.video = true;
    lumenvideo::init(budget.videoWorkers);
    started.particles = true;
    lumenparticle::init();
    lumenuiparticle::init();
    registerObjectTypes();
    uiextras::init();

    const stratum::String extensions = config["texture_extensions"];
    if (extensions != "")
    {
        setTextureExtensions(extensions);
    }
    started.osServices = true;
    vask::init();
    Profile::tidyUserFolder();
    initAchievements(userFolder);

    startAudio();

    started.transitions = true;
    createTransitions();
    resetSessionFrame();
    resetMemoryBudgetCheck();
    config["screenshot"] = "0";

    started.profile = true;
    currentProfile = std::make_unique<DummyProfile>();
    currentProfile->loadFromFile();

    keepPlayerStartSceneUsable();
    if (createUIHook != nullptr)
    {
        createUIHook();
    }
    else
    {
        new UI();
    }
    if (ui == nullptr)
    {
        throw stratum::_Exception("The game's UI factory made no UI!", __FILE__, __LINE__);
    }
    ui->init();
    // Told at load in the log; the player sees it once there is a screen to show it on.
    for (const stratum::String& report : takePlayerSettingsReports())
    {
        ui->showScriptError("WARNING: " + report);
    }
}

} // namespace

MachineBudget budgetFor(int ramMb, int cpuCores)
{
    MachineBudget budget;
    budget.memoryBudget = std::max(static_cast<float>(ramMb) * 0.33f, 256.0f);
    budget.textCacheSize = ramMb < 512 ? 100 : ramMb < 1024 ? 200 : 1000;
    budget.textureIdleUnloadTime = ramMb < 512 ? 30.0f : 600.0f;
    budget.videoWorkers = std::max(cpuCores, 2);
    return budget;
}

WindowSetup windowSetupFor(const lumen::SystemInfo& info)
{
    WindowSetup setup;
    const stratum::String factor = getConfigValue("windowModeResolutionFactor");
    setup.factor = factor != "" ? factor.toFloat() : 0.85f;
    // Read as the player's values were checked (which fell back to these): the game's own reach here as written, so
    // text ("640px"), a side past any display (which would overflow the window's integer size) or a height of 0
    // beside a width ends the start. A game without a width has the default 0.
    const stratum::String widthText = config.hasKey("width") ? config["width"] : stratum::String("0");
    const std::optional<double> width = readSettingNumber(widthText);
    const std::optional<double> height = readSettingNumber(getConfigValue("height"));
    bool valid = false;
    if (width && *width == 0.0)
    {
        setup.width = info.displayResolution.x;
        setup.height = info.displayResolution.y;
        if (config["fullscreen"] == "0")
        {
            setup.width *= setup.factor;
            setup.height *= setup.factor;
        }
        // The factor is the game's as written too. A display larger than the bound is no fault of the game's: its
        // size is scaled down to it, keeping its aspect.
        valid =
            std::isfinite(setup.width) && std::isfinite(setup.height) && setup.width >= 0.0f && setup.height >= 0.0f;
        const float largest = std::max(setup.width, setup.height);
        if (valid && largest > kMaxWindowSide)
        {
            const float scale = static_cast<float>(kMaxWindowSide) / largest;
            setup.width = std::min(setup.width * scale, static_cast<float>(kMaxWindowSide));
            setup.height = std::min(setup.height * scale, static_cast<float>(kMaxWindowSide));
        }
    }
    else if (width && height && isWindowSide(*width) && isWindowSide(*height) && *height != 0.0)
    {
        setup.width = static_cast<float>(*width);
        setup.height = static_cast<float>(*height);
        valid = true;
    }
    if (!valid)
    {
        throw stratum::_Exception(
            stratum::format("The game's settings give the window %s x %s (factor %s), not a width of 0 for the "
                            "display's size or sides from 1 to %g!",
                            settingExcerpt(widthText).c_str(), settingExcerpt(getConfigValue("height")).c_str(),
                            settingExcerpt(factor).c_str(), kMaxWindowSide),
            __FILE__, __LINE__);
    }
    setup.fullscreen = config["fullscreen"].toBool();
    setup.resizable = getConfigValue("resizable_window") == "1";
    setup.fpsCounter = getConfigValue("developer_mode") == "1";
    return setup;
}

stratum::String getVersion()
{
    return VERSION;
}

void createSystemVariables()
{
    for (const char* name : {"items", "active_scene", "prev_scene", "profile_name", "profile_dir"})
    {
        variables.create(name, "", false);
    }
}

void setVolumes()
{
    vox::AudioManager* audio = vox::mainAudioManager;
    if (audio == nullptr)
    {
        return;
    }
    audio->setGlobalGain(config["master_volume"].toFloat() / 100.0f);
    const float fx = config["fx_volume"].toFloat() / 100.0f;
    const struct
    {
        const char* category;
        float gain;
    } gains[] = {{"fx", fx},
                 {"fx_streamed", fx},
                 {"music", config["music_volume"].toFloat() / 100.0f},
                 {"ambient", config["ambient_volume"].toFloat() / 100.0f},
                 {"voice", config["voice_volume"].toFloat() / 100.0f}};
    for (const auto& entry : gains)
    {
        if (vox::Category* category = audio->getCategory(entry.category))
        {
            category->setGain(entry.gain);
        }
    }
}

void init()
{
    started = Started();
    try
    {
        try
        {
            start();
        }
        catch (const std::bad_alloc&)
        {
            throw stratum::_Exception("Out of memory while starting the engine!", __FILE__, __LINE__);
        }
    }
    catch (const stratum::_Exception& e)
    {
        exitHookBeforeFailedStart = exitHook;
        exitHook = &releaseAfterFailedStart;
        reportFatalException(e);
    }
}

namespace
{

bool stopping = false;

// A dirty profile saves itself when deleted, through the scripts and the achievements: both must still be there. The
// player's files are written before anything an object of a script points at is freed, so that no fault on the way
// loses them; the achievements stay for the stop's later steps.
void saveThePlayer()
{
    currentProfile.reset();
    if (kudosys::manager != nullptr)
    {
        kudosys::manager->save();
    }
}

} // namespace

bool isStopping()
{
    return stopping;
}

void destroy()
{
    stopping = true;
    // The last scene's OnDeactivate still has the player's profile (it may sync what it leaves); it frees nothing, as
    // its objects are only retired.
    if (activeScene != nullptr)
    {
        stopStep("Deactivating the active scene", [] { activeScene->deactivate(false); });
    }
    stopStep("Ending the dialog sequence", [] { DialogManager::clearSequence(); });
    stopStep("Saving the player", [] { saveThePlayer(); });
    if (started.transitions)
    {
        stopStep("Destroying the transitions", [] { destroyTransitions(); });
    }
    // The worker is joined first, so that no entry is deleted while it starts the entry's player.
    LoopSound::stopAll();
    delete ui;
    ui = nullptr;
    if (releaseLibrariesHook != nullptr)
    {
        stopStep("Releasing the libraries", [] { releaseLibrariesHook(); });
    }
    if (started.video)
    {
        // The datasets still loaded keep their video objects until the UI framework stops: their clips are
        // released now, while the manager can still wait for the workers decoding them.
        lumenvideo::destroy();
    }

    if (achievementDelegate != nullptr)
    {
        achievementDelegate.reset();
        kudosys::destroy();
    }
    if (started.osServices)
    {
        vask::destroy();
    }
    if (started.particles)
    {
        stratum::Log::writePlain(LOG_TAG, "destroying LumenUIParticle.");
        lumenparticle::destroy();
    }
    if (started.framework)
    {
        lumenui::destroy();
    }
    activeScene = nullptr;
    previousScene = nullptr;
    if (started.textTtf)
    {
        scribttf::destroy();
    }
    if (started.text)
    {
        scrib::destroy();
    }
    if (started.platform)
    {
        lumen::destroy();
    }
    if (started.audio)
    {
        vox::destroy();
    }
    if (started.lua)
    {
        LuaInterface::destroy();
    }
    started = Started();
    stopping = false;
    stratum::Log::writePlain(LOG_TAG, "TARN destroyed");
    stratum::Log::mergeSegments();
}

} // namespace tarn
