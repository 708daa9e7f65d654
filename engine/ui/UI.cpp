#include "engine/ui/UI.h"
#include "engine/ui/UI_Shared.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/vox.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "engine/DebugSceneRecords.h"
#include "engine/MemoryBudget.h"
#include "engine/DialogManager.h"
#include "engine/Profile.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/TransitionManager.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/ItemReceiver.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/tarnUtil.h"
#include "engine/ui/CameraState.h"
#include "host/sys/Clock.h"
#include "host/sys/FontList.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/TextureAsync.h"
#include "platform/Cursor.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "text/Font.h"
#include "text/RenderLine.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"
#include "ui/MemberCallbackEvent.h"
#include "platform/lumenUtil.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"
#include "ui/objects/Object.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/TextImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarV.h"

namespace tarn
{
UI* ui = nullptr;
}

using tarn::uishared::LOG_TAG;
using tarn::uishared::quoted;

namespace
{

const char* const DEBUG_NAMES_KEY = "debug_mode_profile_names";
const char* const DEFAULT_DEBUG_NAMES = "qendo_vramb,plovimundz";
const char* const CURSORS_FOLDER = "data/ui/cursors";
const DebugOverlayHooks* debugOverlayHooks = nullptr;

} // namespace

// What the Lua frame asks of the controller: debug and developer mode, call timing, and where callback events run.
class UI::Hooks : public LuaInterface::Controller, public LuaInterface::CallbackRunner, public tarn::ProfileController
{
public:
    explicit Hooks(UI* owner) : owner(owner) {}

    bool isDebugMode() const override { return owner->isDebugModeEnabled(); }
    bool isDeveloperMode() const override { return owner->isDeveloperModeEnabled(); }
    void setLuaCallStart(unsigned int tick) override { owner->luaCallStartTick = tick; }
    void addLuaTime() override { owner->addLuaTime(); }

    void executeInScene(const stratum::String& sceneName, const stratum::String& code) override
    {
        // By name: the event may outlive its scene (a copy in another dataset, a chapter left meanwhile).
        stratum::String chapterName;
        stratum::String name;
        Chapter* chapter = nullptr;
        if (sceneName.split('.', chapterName, name))
        {
            chapter = dynamic_cast<Chapter*>(lumenui::findDataset(chapterName));
        }
        if (chapter == nullptr || !chapter->hasScene(name))
        {
            owner->showScriptError("Code of scene '" + sceneName + "' not run, the scene is not loaded: " + code);
            return;
        }
        chapter->getScene(name)->execute(code, true);
    }
    void executeGlobal(const stratum::String& code) override { owner->executeLua(code); }
    void showScriptError(const stratum::String& message) override { owner->showScriptError(message); }

    // A sync would catch a half-done state while the scene is locked, a dialog runs, a transition runs, a loading
    // screen shows or the game is paused.
    bool isSyncBlocked() override
    {
        return tarn::sceneLocked || tarn::paused || DialogManager::active || tarn::isTransitionOrLoadingActive();
    }
    void onAchievementProgressChanged(const stratum::String& id, float progress) override
    {
        owner->onAchievementProgressChanged(id, progress);
    }
    void onAchievementUnlocked(const stratum::String& id) override { owner->onAchievementUnlocked(id); }

private:
    UI* owner;
};

UI::UI() : cameraState(std::make_unique<tarn::CameraState>()), hooks(std::make_unique<Hooks>(this))
{
    tarn::ui = this;
    LuaInterface::setController(hooks.get());
    LuaInterface::setCallbackRunner(hooks.get());
    tarn::setProfileController(hooks.get());
    if (debugOverlayHooks != nullptr)
    {
        debugHooks = debugOverlayHooks;
        debugUI = debugHooks->create();
    }
}

UI::~UI()
{
    if (tarn::getProfileController() == hooks.get())
    {
        tarn::setProfileController(nullptr);
    }
    LuaInterface::setCallbackRunner(nullptr);
    LuaInterface::setController(nullptr);
    // The window must not keep showing a cursor that is about to go.
    if (lumen::mainWindow != nullptr && lumen::mainWindow->getCursor() != nullptr)
    {
        for (const auto& entry : systemCursors)
        {
            if (entry.second.get() == lumen::mainWindow->getCursor())
            {
                lumen::mainWindow->setCursor(nullptr);
            }
        }
    }
    systemCursors.clear();
    if (debugUI != nullptr)
    {
        debugHooks->destroy(debugUI);
        debugUI = nullptr;
    }
    // The queued boxes release their script references and objects while the UI dataset still exists.
    discardQueue();
    // Let go of the watched objects while their dataset exists: a chapter whose load failed may leave them.
    cursorObject = nullptr;
    rootObject = nullptr;
    tarn::viewport = nullptr;
    // The chapter's unload deletes the root, the viewport and every UI object with it.
    delete chapter;
    chapter = nullptr;
    if (tarn::ui == this)
    {
        tarn::ui = nullptr;
    }
}

lumenui::Object* UI::getRootObject() const
{
    return rootObject;
}

void UI::log(const stratum::String& text)
{
    stratum::Log::writePlain("ui", text);
}

void UI::load()
{
    chapter = new Chapter("data/ui/ui.dts");
    const int width = lumen::mainWindow != nullptr ? lumen::mainWindow->getWidth() : 0;
    const int height = lumen::mainWindow != nullptr ? lumen::mainWindow->getHeight() : 0;
    const planar::Rectangle screen(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    lumenui::setViewport(screen);
    if (lumen::mainRenderSystem != nullptr)
    {
        lumen::mainRenderSystem->setOrthoProjection(screen);
    }
    // The UI is laid out at the size the game asked the window for. Where the window has other pixels (a fullscreen
    // start over a larger display, a scaled desktop), the end of init tells the UI the window's size, so that it
    // fills the window as it does after a switch to fullscreen.
    planar::Vector2 design = lumen::mainWindow != nullptr ? lumen::mainWindow->getRequestedSize() : planar::Vector2();
    if (design.x <= 0.0f || design.y <= 0.0f)
    {
        design.set(screen.w, screen.h);
    }
    else if ((design.x != screen.w || design.y != screen.h) && !deferredEvents.contains("size"))
    {
        deferredEvents.add("size");
    }
    auto root = std::make_unique<lumenui::Object>("root");
    root->setPosition(0.0f, 0.0f);
    root->setSize(design.x, design.y);
    rootObject = chapter->adopt(std::move(root));
    rootObject->setPivot(planar::Vector2(0.0f, 0.0f));
    executeLua("ui.root_object = object.getObject('ui.root')");
    if (LuaInterface::isFunction("ui.setup"))
    {
        executeLua("ui.setup()");
    }
    onBeginLoading("ui");

    auto ownedViewport = std::make_unique<TarnViewportObject>("tarn");
    ownedViewport->setPosition(0.0f, 0.0f);
    ownedViewport->setSize(design.x, design.y);
    TarnViewportObject* viewport = chapter->adopt(std::move(ownedViewport));
    tarn::viewport = viewport;
    viewport->setPivot(planar::Vector2(0.0f, 0.0f));
    LuaInterface::execute(LuaInterface::mainState,
                          "tarn.viewport = object.getObject(" + quoted(viewport->getFullName()) + ")");
    rootObject->addChild(viewport);
}

void UI::init()
{
    frameCounter = 0;
    UIMessageBoxManager::init();
    if (chapter == nullptr)
    {
        load();
    }
    chapter->load();
    chapter->keepLoaded = true;
    chapter->setRootObject(rootObject);
    const stratum::String phaseIn = tarn::getConfigValue("zoomPhaseInDistance");
    if (phaseIn != "")
    {
        float distance = 0.0f;
        cameraState->zoomPhaseInDistance = stratum::scanFloat(phaseIn.c_str(), distance) ? distance : 0.0f;
    }
    tarn::variables.lock();
    if (LuaInterface::isFunction("ui.init"))
    {
        stratum::Log::writePlain(LOG_TAG, "Initializing UI scripts");
        executeLua("ui.init()");
    }
    if (debugUI != nullptr)
    {
        stratum::Log::writePlain(LOG_TAG, "Initializing DebugUI");
        debugHooks->loadLocalVarsDiff(debugUI);
    }
    cursorObject = nullptr;
    createSystemCursors();
    const bool touch = lumen::mainWindow != nullptr && lumen::mainWindow->getInputMode() == lumen::InputMode::TOUCH;
    lumenui::hoverEffectEnabled = !touch && getIdiom() == 1;
    waitForUITextures();
    onFinishLoading("ui");
    const stratum::String firstScene = tarn::getConfigValue("scene");
    if (firstScene != "")
    {
        stratum::Log::writeFormatted(LOG_TAG, "UI init done, switching to scene: %s", firstScene.c_str());
        tarn::switchScene(firstScene, "", 0.0f, "");
    }
    else
    {
        stratum::Log::error(LOG_TAG, "ERROR: Failed switching to first scene, not defined in config file!");
    }
    initialised = true;
    if (deferredEvents.contains("size"))
    {
        deferredEvents.remove("size");
        if (lumen::mainWindow != nullptr)
        {
            onWindowSizeChanged(lumen::mainWindow->getWidth(), lumen::mainWindow->getHeight());
        }
    }
}

void UI::waitForUITextures()
{
    harray<lumenui::Texture*> textures;
    tarn::collectTextures(rootObject, textures);
    for (lumenui::Texture* texture : textures)
    {
        texture->loadAsync(false);
    }
    if (!lumen::TextureAsync::isRunning())
    {
        return;
    }
    // The first frame shows the UI complete when its textures arrive in time; the rest loads in the background.
    const float limit = 10.0f;
    stratum::Log::writeFormatted(LOG_TAG, "Waiting for async textures to load (max %.1f second)", limit);
    lumen::RenderSystem::waitForAsyncTextures(limit);
    if (lumen::TextureAsync::isRunning())
    {
        stratum::Log::writeFormatted(LOG_TAG, "Failed to load all async textures within %.1f seconds", limit);
    }
    else
    {
        stratum::Log::writePlain(LOG_TAG, "Async textures loaded");
    }
}

void UI::createSystemCursors()
{
    if (!stratum::ResourceDirectory::exists(CURSORS_FOLDER, true))
    {
        // Cursors of its own are optional for a game: without them the system's are used, which is no warning. A
        // cursor a script names that is not there is its own script error.
        stratum::Log::writePlain(LOG_TAG, "no " + stratum::String(CURSORS_FOLDER) + ": the system's cursors are used");
        return;
    }
    stratum::Log::writePlain(LOG_TAG, "creating system cursors");
    if (lumen::mainWindow == nullptr)
    {
        return;
    }
    for (const stratum::String& name : stratum::ResourceDirectory::directories(CURSORS_FOLDER))
    {
        std::unique_ptr<lumen::Cursor> cursor(
            lumen::mainWindow->createCursorFromFile(stratum::String(CURSORS_FOLDER) + "/" + name + "/" + name));
        if (cursor != nullptr)
        {
            stratum::Log::writePlain(LOG_TAG, "  - " + name);
            systemCursors[name] = std::move(cursor);
        }
    }
}

bool UI::isDebugModeEnabled()
{
    // Asked on every script warning: the answer is kept for as long as the current profile stays the same object,
    // so a changed "debug_mode" takes effect with the next profile. Without a profile the setting alone answers.
    Profile* profile = tarn::currentProfile.get();
    if (debugMemoValid && profile == debugMemoProfile)
    {
        return debugMemoAnswer;
    }
    bool enabled = false;
    if (profile != nullptr)
    {
        const stratum::String name = profile->getName().lowerCase();
        enabled = name != "" && debugModeProfileNames().contains(name);
    }
    debugMemoAnswer = enabled || tarn::getConfigValue("debug_mode") == "1";
    debugMemoProfile = profile;
    debugMemoValid = true;
    return debugMemoAnswer;
}

harray<stratum::String> UI::debugModeProfileNames()
{
    // A game turns the profile-name switch off by setting the list empty.
    const stratum::String text =
        tarn::config.hasKey(DEBUG_NAMES_KEY) ? tarn::config[DEBUG_NAMES_KEY] : stratum::String(DEFAULT_DEBUG_NAMES);
    harray<stratum::String> names;
    for (const stratum::String& part : text.split(','))
    {
        const stratum::String name = part.trimmed().lowerCase();
        if (name != "")
        {
            names.add(name);
        }
    }
    return names;
}

bool UI::isDeveloperModeEnabled()
{
    return tarn::getConfigValue("developer_mode") == "1";
}

bool UI::reservedQuery()
{
    return false;
}

void UI::draw()
{
    ++frameCounter;
    if (lumen::mainRenderSystem == nullptr)
    {
        return;
    }
    lumen::mainRenderSystem->clear(true, false);
    const bool debugging = debugUI != nullptr && isDebugModeEnabled();
    if (debugging)
    {
        debugHooks->keepOnTop(debugUI);
    }
    if (rootObject != nullptr)
    {
        rootObject->draw();
    }
    if (debugging)
    {
        debugHooks->drawFpsCounter(debugUI);
    }
}

void UI::update(float timeDelta)
{
    if (chapter == nullptr)
    {
        throw stratum::_Exception("Error updating UI, dataset is NULL!", __FILE__, __LINE__);
    }
    if (!chapter->isLoaded())
    {
        return;
    }
    const bool loadingAtStart = loading;
    // Failures added to the report since the last frame show from this one on.
    refreshScriptErrorScreen();
    if (debugUI != nullptr)
    {
        // The overlay scales the game's time (fast forward, slow motion) for the rest of the frame.
        debugHooks->update(debugUI, timeDelta);
    }
    if (!loadingAtStart)
    {
        tarn::updateEdgePanning(timeDelta);
        try
        {
            UIMessageBoxManager::update();
        }
        catch (const stratum::_Exception& e)
        {
            showScriptError(e.getMessage());
        }
    }
    // Animations and event handlers of every dataset run also while loading and under the error screen.
    lumenui::processEvents();
    lumenui::update(timeDelta);
    if (isScriptErrorScreenShown())
    {
        // A failing cursor script joins the report shown instead of ending the game.
        try
        {
            updateCursor();
        }
        catch (const stratum::_Exception& e)
        {
            showScriptError(e.getMessage());
        }
        // The error screen's buttons react in this frame; the game itself stands still.
        chapter->processEvents();
        return;
    }
    try
    {
        tarn::updateSession(timeDelta);
        callLua("ui.update", {static_cast<double>(timeDelta)});
        if (tarn::sceneLocked && getSelectedItem() != "")
        {
            setSelectedItem("");
        }
        updateCursor();
    }
    catch (const stratum::_Exception& e)
    {
        showScriptError(e.getMessage());
    }
    updateLoadingProgress(timeDelta);
}

int UI::getIdiom()
{
    // Constant within a frame: the frame counter grows with every draw.
    if (idiomMemoFrame == frameCounter)
    {
        return idiomMemo;
    }
    idiomMemoFrame = frameCounter;
    if (LuaInterface::mainState != nullptr)
    {
        stratum::String failure;
        try
        {
            // The look-up runs Lua code (the ui table's __index) and may fail too: an interruption meets it at
            // any frame. Called, not compiled: this runs every frame.
            harray<stratum::String> results;
            if (!LuaInterface::callFunction(LuaInterface::mainState, "ui.getUIIdiomOverride", {}, &results, "",
                                            "ui.getUIIdiomOverride()"))
            {
                return idiomFromSettings();
            }
            if (results.size() > 0)
            {
                const stratum::String& value = results[0];
                if (value == "pc" || value == "tablet" || value == "mobile")
                {
                    idiomMemo = value == "pc" ? 1 : (value == "tablet" ? 3 : 2);
                    return idiomMemo;
                }
                failure = "ui.getUIIdiomOverride() returned invalid value '" + value +
                          "', valid values are 'pc', 'tablet' or 'mobile'.";
            }
            else
            {
                failure = "ui.getUIIdiomOverride() must return 1 string value.";
            }
        }
        catch (const _LuaError& e)
        {
            failure = e.getMessage();
        }
        // A bad override is reported once and then gone for good.
        executeLua("ui.getUIIdiomOverride = nil");
        showScriptError(failure);
    }
    return idiomFromSettings();
}

int UI::idiomFromSettings()
{
    const stratum::String target = tarn::getConfigValue("target");
    idiomMemo = target == "pc" ? 1 : (target == "tablet" ? 3 : 2);
    return idiomMemo;
}

bool UI::isInputGatedByLoading() const
{
    // The error screen's buttons keep working during a loading screen.
    return loading && !isScriptErrorScreenShown();
}

bool UI::isInActiveScene(lumenui::Object* object) const
{
    if (object == nullptr || tarn::activeScene == nullptr || tarn::activeScene->getRoot() == nullptr)
    {
        return false;
    }
    lumenui::Object* sceneRoot = tarn::activeScene->getRoot();
    return object == sceneRoot || object->isDescendantOf(sceneRoot);
}

int UI::getCameraMode() const
{
    return cameraState->mode;
}

void UI::callHandler(const char* handler, std::initializer_list<LuaInterface::Argument> arguments, bool fatal)
{
    callLua(stratum::String("ui.") + handler, arguments, nullptr, fatal);
}

bool UI::callLua(const stratum::String& name, std::initializer_list<LuaInterface::Argument> arguments,
                 harray<stratum::String>* results, bool fatal)
{
    try
    {
        return LuaInterface::callFunction(LuaInterface::mainState, name, arguments, results);
    }
    catch (const stratum::_Exception& e)
    {
        reportLuaFailure(e, fatal);
        return true;
    }
}

void UI::reportLuaFailure(const stratum::_Exception& e, bool fatal)
{
    if (fatal)
    {
        stratum::Log::writePlain(LOG_TAG, "ERROR: " + e.getMessage());
        tarn::showFatalErrorBox("Scripting Error!", e.getMessage());
        return;
    }
    showScriptError(e.getMessage());
}

void UI::redraw()
{
    if (chapter != nullptr)
    {
        chapter->update(0.0f);
    }
    draw();
    if (lumen::mainWindow != nullptr && lumen::mainRenderSystem != nullptr)
    {
        lumen::mainWindow->presentFrame();
    }
}

void UI::executeLua(const stratum::String& code, bool fatal)
{
    try
    {
        LuaInterface::execute(LuaInterface::mainState, code);
    }
    catch (const stratum::_Exception& e)
    {
        reportLuaFailure(e, fatal);
    }
}

void UI::executeLuaWithResults(const stratum::String& code, harray<stratum::String>& results)
{
    try
    {
        LuaInterface::executeAndGetResults(code, "", results);
    }
    catch (const stratum::_Exception& e)
    {
        showScriptError(e.getMessage());
    }
}

void UI::addLuaTime()
{
    if (!isDeveloperModeEnabled())
    {
        return;
    }
    const unsigned long long now = host::sys::tickCount();
    if (now > luaCallStartTick)
    {
        accumulatedLuaTime += static_cast<float>(now - luaCallStartTick);
    }
    if (now >= lastAverageTick + 1000)
    {
        avgLuaUpdateTime = accumulatedLuaTime * 1000.0f / static_cast<float>(now - lastAverageTick);
        accumulatedLuaTime = 0.0f;
        lastAverageTick = now;
    }
}

float UI::getDebugStat(const stratum::String& name)
{
    if (name == "avgLuaUpdateTime")
    {
        return avgLuaUpdateTime;
    }
    throw stratum::_Exception("Unknown UI debug stat: " + name, __FILE__, __LINE__);
}

stratum::String UI::getDebugCursorObjectName() const
{
    return debugUI != nullptr ? debugHooks->getCursorObjectName(debugUI) : stratum::String();
}

bool UI::isSimulatingMultiTouch()
{
    return debugUI != nullptr && isDebugModeEnabled() && debugHooks->isSimulatingMultiTouch();
}

float UI::getDebugTimeFactor()
{
    if (debugUI == nullptr || debugHooks->getTimeFactor == nullptr || !isDebugModeEnabled())
    {
        return 1.0f;
    }
    return debugHooks->getTimeFactor(debugUI);
}

void UI::setDebugOverlayHooks(const DebugOverlayHooks* hooks)
{
    debugOverlayHooks = hooks;
}
