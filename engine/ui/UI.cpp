#include "engine/ui/UI.h"

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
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
#include "engine/objects/TarnViewportObject.h"
#include "engine/tarnUtil.h"
#include "host/sys/Clock.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/TextureAsync.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn
{
UI* ui = nullptr;
}

namespace
{

const char* const LOG_TAG = "tarn";
const char* const DEBUG_NAMES_KEY = "debug_mode_profile_names";
const char* const DEFAULT_DEBUG_NAMES = "qendo_vramb,plovimundz";

stratum::String quoted(const stratum::String& text)
{
    return LuaInterface::toStringLiteral(text);
}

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

    void executeInScene(Scene* scene, const stratum::String& code) override
    {
        if (scene != nullptr)
        {
            scene->execute(code, true);
        }
        else
        {
            owner->executeLua(code);
        }
    }
    void executeGlobal(const stratum::String& code) override { owner->executeLua(code); }
    void showScriptError(const stratum::String& message) override { owner->showScriptError(message); }

    // A sync would catch a half-done state while the scene is locked, a dialog runs, a transition runs, a loading
    // screen shows or the game is paused.
    bool isSyncBlocked() override
    {
        return tarn::sceneLocked || tarn::paused || DialogManager::active || tarn::activeTransition != nullptr ||
               owner->isLoading();
    }
    void onAchievementProgressChanged(const stratum::String& id, float progress) override
    {
        owner->onAchievementProgressChanged(id, progress);
    }
    void onAchievementUnlocked(const stratum::String& id) override { owner->onAchievementUnlocked(id); }

private:
    UI* owner;
};

UI::UI() : hooks(std::make_unique<Hooks>(this))
{
    tarn::ui = this;
    LuaInterface::setController(hooks.get());
    LuaInterface::setCallbackRunner(hooks.get());
    tarn::setProfileController(hooks.get());
}

UI::~UI()
{
    if (tarn::getProfileController() == hooks.get())
    {
        tarn::setProfileController(nullptr);
    }
    LuaInterface::setCallbackRunner(nullptr);
    LuaInterface::setController(nullptr);
    // The chapter's unload deletes the root, the viewport and every UI object with it.
    delete chapter;
    chapter = nullptr;
    rootObject = nullptr;
    tarn::viewport = nullptr;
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
    rootObject = new lumenui::Object("root");
    rootObject->setPosition(0.0f, 0.0f);
    rootObject->setSize(screen.w, screen.h);
    chapter->registerObjects(rootObject);
    rootObject->setPivot(planar::Vector2(0.0f, 0.0f));
    executeLua("ui.root_object = object.getObject('ui.root')");
    if (LuaInterface::isFunction("ui.setup"))
    {
        executeLua("ui.setup()");
    }
    onBeginLoading("ui");

    TarnViewportObject* viewport = new TarnViewportObject("tarn");
    tarn::viewport = viewport;
    viewport->setPosition(0.0f, 0.0f);
    viewport->setSize(screen.w, screen.h);
    chapter->registerObjects(viewport);
    viewport->setPivot(planar::Vector2(0.0f, 0.0f));
    LuaInterface::execute(LuaInterface::mainState,
                          "tarn.viewport = object.getObject(" + quoted(viewport->getFullName()) + ")");
    rootObject->addChild(viewport);
}

void UI::init()
{
    frameCounter = 0;
    if (chapter == nullptr)
    {
        load();
    }
    chapter->load();
    chapter->keepLoaded = true;
    chapter->setRootObject(rootObject);
    tarn::variables.lock();
    if (LuaInterface::isFunction("ui.init"))
    {
        stratum::Log::writePlain(LOG_TAG, "Initializing UI scripts");
        executeLua("ui.init()");
    }
    lumenui::hoverEffectEnabled = getIdiom() == 1;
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
    if (rootObject != nullptr && lumen::mainRenderSystem != nullptr)
    {
        rootObject->draw();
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
    if (scriptErrorShown)
    {
        // The error screen's buttons react in this frame; the game itself stands still.
        chapter->processEvents();
        return;
    }
    try
    {
        tarn::updateSession(timeDelta);
        executeLua(stratum::format("if ui.update ~= nil then ui.update(%f) end", timeDelta));
        if (tarn::sceneLocked && getSelectedItem() != "")
        {
            setSelectedItem("");
        }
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
    if (LuaInterface::mainState != nullptr && LuaInterface::isFunction("ui.getUIIdiomOverride"))
    {
        stratum::String failure;
        try
        {
            harray<stratum::String> results;
            LuaInterface::executeAndGetResults("return getUIIdiomOverride()", "ui", results);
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
    const stratum::String target = tarn::getConfigValue("target");
    idiomMemo = target == "pc" ? 1 : (target == "tablet" ? 3 : 2);
    return idiomMemo;
}

void UI::onPointerPressed(int) {}

void UI::onPointerMoved(float, float) {}

void UI::onMouseScroll(float, float) {}

void UI::onPointerReleased(int) {}

void UI::onPointerCanceled(int) {}

void UI::onKeyDown(int) {}

void UI::onKeyUp(int) {}

void UI::onChar(unsigned int) {}

void UI::onTouch(int count)
{
    touchCount = count;
}

void UI::onInputModeChanged(int) {}

void UI::onLowMemoryWarning() {}

void UI::onWindowSizeChanged(int width, int height)
{
    if (!initialised)
    {
        if (!deferredEvents.contains("size"))
        {
            deferredEvents.add("size");
        }
    }
    if (rootObject != nullptr)
    {
        rootObject->setSize(static_cast<float>(width), static_cast<float>(height));
    }
}

bool UI::onWindowClose(bool)
{
    return true;
}

void UI::onFocusChanged(bool) {}

void UI::callHandler(const char* handler, const stratum::String& arguments, bool fatal)
{
    const stratum::String name = stratum::String("ui.") + handler;
    if (LuaInterface::isFunction(name))
    {
        executeLua(name + "(" + arguments + ")", fatal);
    }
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

void UI::onBeginInGameLoading(const stratum::String& fromScene, const stratum::String& toScene,
                              const stratum::String& effect)
{
    loadingTimeLeft = 3.0f;
    loadingProgress = 0.0f;
    loading = true;
    callHandler("OnBeginInGameLoading", quoted(fromScene) + ", " + quoted(toScene) + ", " + quoted(effect));
}

void UI::onFinishInGameLoading()
{
    loadingTimeLeft = 0.0f;
    loadingProgress = 1.0f;
    loading = false;
    callHandler("OnFinishInGameLoading");
}

void UI::onBeginLoading(const stratum::String& name)
{
    loadingTimeLeft = 10.0f;
    loadingProgress = 0.0f;
    loading = true;
    if (LuaInterface::isFunction("ui.OnBeginLoading") && LuaInterface::isFunction("ui.OnFinishLoading"))
    {
        executeLua("ui.OnBeginLoading(" + quoted(name) + ")", name == "ui");
        redraw();
    }
}

void UI::onFinishLoading(const stratum::String& name)
{
    loadingTimeLeft = 0.0f;
    loadingProgress = 1.0f;
    loading = false;
    if (LuaInterface::isFunction("ui.OnBeginLoading") && LuaInterface::isFunction("ui.OnFinishLoading"))
    {
        executeLua("ui.OnFinishLoading(" + quoted(name) + ")");
        if (chapter != nullptr)
        {
            chapter->update(0.0f);
        }
    }
}

void UI::onUpdateLoading(float progress, bool redrawNow)
{
    if (progress < loadingProgress)
    {
        stratum::Log::writeFormatted(
            "ui", "WARNING: loading screen update trying to set progress lower than the one alredy set: %.3f -> %.3f",
            loadingProgress, progress);
        return;
    }
    loadingProgress = progress;
    if (LuaInterface::isFunction("ui.OnUpdateLoading"))
    {
        executeLua(stratum::format("ui.OnUpdateLoading(%f)", progress));
        if (redrawNow)
        {
            redraw();
        }
    }
}

void UI::updateLoadingProgress(float timeDelta)
{
    if (!loading || tarn::activeScene == nullptr)
    {
        return;
    }
    int done = 0;
    int total = 0;
    if (tarn::activeScene->getRoot() != nullptr)
    {
        harray<lumenui::Texture*> textures;
        tarn::collectTextures(tarn::activeScene->getRoot(), textures);
        bool loaderBusy = lumen::TextureAsync::isRunning();
        const bool busyAtStart = loaderBusy;
        for (lumenui::Texture* texture : textures)
        {
            total += 3;
            lumen::Texture* platformTexture = texture->getTexture();
            if (platformTexture != nullptr && (platformTexture->isLoaded() || platformTexture->isLoadedAsync()))
            {
                done += 3;
            }
            else if (!loaderBusy && texture->loadAsync(true))
            {
                // One texture started per frame.
                loaderBusy = true;
            }
        }
        if (!busyAtStart && !loaderBusy && !lumen::TextureAsync::isRunning())
        {
            done = total;
        }
    }
    const float base = tarn::previousScene != nullptr ? 0.0f : 0.6f;
    const float progress = total > 0 ? base + (1.0f - base) * done / total : 1.0f;
    if (progress != loadingProgress)
    {
        onUpdateLoading(progress, false);
    }
    bool finished = done == total;
    if (loadingTimeLeft > 0.0f)
    {
        loadingTimeLeft -= timeDelta;
        if (loadingTimeLeft <= 0.0f)
        {
            loadingTimeLeft = 0.0f;
            finished = true;
        }
    }
    if (!finished)
    {
        return;
    }
    onUpdateLoading(1.0f, false);
    if (tarn::previousScene == nullptr)
    {
        onFinishLoading(tarn::activeScene->getChapter()->getName());
    }
    else
    {
        onFinishInGameLoading();
    }
    if (tarn::activeTransition != nullptr)
    {
        tarn::activeTransition->onSceneLoaded();
    }
    Scene::finishActivation();
}

stratum::String UI::getSelectedItem()
{
    return selectedItem;
}

void UI::setSelectedItem(const stratum::String& name)
{
    selectedItem = name;
    deselectPending = false;
}

void UI::onAchievementProgressChanged(const stratum::String& id, float progress)
{
    callHandler("OnAchievementProgressChanged", quoted(id) + stratum::format(", %f", progress));
}

void UI::onAchievementUnlocked(const stratum::String& id)
{
    if (!LuaInterface::isFunction("ui.OnAchievementUnlocked"))
    {
        log("WARNING: Unlocked an achievement but unable to notify UI since lua function ui.OnAchievementUnlocked() "
            "is not defined");
        return;
    }
    callHandler("OnAchievementUnlocked", quoted(id));
}

void UI::reservedHook() {}

void UI::onUseItemFail(const stratum::String& item)
{
    callHandler("OnUseItemFail", quoted(item));
}

void UI::onItemAdded(const stratum::String& item)
{
    callHandler("OnItemAdded", quoted(item));
}

void UI::onItemRemoved(const stratum::String& item)
{
    callHandler("OnItemRemoved", quoted(item));
}

void UI::onSceneResetting()
{
    callHandler("OnSceneResetting");
}

void UI::onSceneReset()
{
    callHandler("OnSceneReset");
}

void UI::onSceneTransitionBegan(const stratum::String& sceneName, const stratum::String& transitionName, float duration)
{
    callHandler("OnSceneTransitionBegan",
                quoted(sceneName) + "," + quoted(transitionName) + stratum::format(", %f", duration));
}

stratum::String UI::onSceneChanging(const stratum::String& target)
{
    if (!LuaInterface::isFunction("ui.OnSceneChanging"))
    {
        return "";
    }
    previousScene = tarn::getActiveSceneName();
    harray<stratum::String> results;
    executeLuaWithResults("return ui.OnSceneChanging(" + quoted(target) + "," + quoted(previousScene) + ")", results);
    return results.size() > 0 ? results[0] : stratum::String();
}

void UI::onSceneChanged()
{
    callHandler("OnSceneChanged", quoted(tarn::getActiveSceneName()) + "," + quoted(previousScene));
}

void UI::onSceneTransitionEnded()
{
    callHandler("OnSceneTransitionEnded");
}

void UI::onChapterLoaded(Chapter*) {}

void UI::onSceneActivating()
{
    callHandler("OnSceneActivating", quoted(tarn::getActiveSceneName()));
}

void UI::onSceneActivated()
{
    callHandler("OnSceneActivated", quoted(tarn::getActiveSceneName()));
}

void UI::onGamePaused()
{
    callHandler("OnGamePaused");
}

void UI::onGameUnpaused()
{
    callHandler("OnGameUnpaused");
}

void UI::startDialog()
{
    callHandler("startDialog");
}

void UI::endDialog()
{
    if (!LuaInterface::isFunction("ui.endDialog"))
    {
        showScriptError("ui.endDialog() not implemented!");
        return;
    }
    callHandler("endDialog");
}

void UI::displayDialogReplies(const harray<stratum::String>& replies)
{
    if (!LuaInterface::isFunction("ui.displayDialogReplies"))
    {
        showScriptError("ui.displayDialogReplies() not implemented!");
        return;
    }
    harray<stratum::String> items;
    for (const stratum::String& reply : replies)
    {
        items.add(quoted(reply));
    }
    executeLua("ui.displayDialogReplies{" + items.joined(",") + "}");
}

float UI::displayDialog(const stratum::String& speaker, const stratum::String& text)
{
    const float untilSkipped = 3.4028235e38f;
    if (!LuaInterface::isFunction("ui.displayDialog"))
    {
        showScriptError("ui.displayDialog() not implemented!");
        return untilSkipped;
    }
    harray<stratum::String> results;
    executeLuaWithResults("return ui.displayDialog(" + quoted(speaker) + "," + quoted(text) + ")", results);
    if (results.size() != 1)
    {
        showScriptError(stratum::format("ui.displayDialog() must return only 1 float value, got %d", results.size()));
        return untilSkipped;
    }
    float seconds = 0.0f;
    std::sscanf(results[0].c_str(), "%f", &seconds);
    return seconds;
}

void UI::executeLua(const stratum::String& code, bool fatal)
{
    try
    {
        LuaInterface::execute(LuaInterface::mainState, code);
    }
    catch (const stratum::_Exception& e)
    {
        if (fatal)
        {
            stratum::Log::writePlain(LOG_TAG, "ERROR: " + e.getMessage());
            tarn::showFatalErrorBox("Scripting Error!", e.getMessage());
            return;
        }
        showScriptError(e.getMessage());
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

void UI::showScriptError(const stratum::String& message)
{
    // The report screen over the game is drawn by the error screen; until it is dismissed the game stands still.
    stratum::Log::writePlain("scripting", message);
    scriptErrorShown = true;
    scriptErrorMessage = message;
}

void UI::dismissScriptError()
{
    scriptErrorShown = false;
    scriptErrorMessage = "";
}
