#include "engine/ui/UI.h"

#include <algorithm>
#include <cstdio>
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
#include "ui/widgets/WidgetPlaceholder.h"

namespace tarn
{
UI* ui = nullptr;
}

namespace
{

const char* const LOG_TAG = "tarn";
const char* const DEBUG_NAMES_KEY = "debug_mode_profile_names";
const char* const DEFAULT_DEBUG_NAMES = "qendo_vramb,plovimundz";
const char* const CURSORS_FOLDER = "data/ui/cursors";
// Above everything else the UI shows.
const int CURSOR_Z_ORDER = 100000;

stratum::String quoted(const stratum::String& text)
{
    return LuaInterface::toStringLiteral(text);
}

// Pointer buttons whose press in the scene is remembered; the platform delivers only 1 and 2.
const int TRACKED_BUTTONS = 16;

bool isTrackedButton(int button)
{
    return button >= 0 && button < TRACKED_BUTTONS;
}

// The object or one of its ancestors takes held items.
bool hasItemReceiver(lumenui::Object* object)
{
    for (lumenui::Object* node = object; node != nullptr; node = node->getParent())
    {
        if (dynamic_cast<ItemReceiver*>(node) != nullptr)
        {
            return true;
        }
    }
    return false;
}

// A failed save keeps the previous file and must not end the program that is closing or losing its focus.
void saveCurrentProfile()
{
    if (tarn::currentProfile == nullptr)
    {
        return;
    }
    try
    {
        tarn::currentProfile->saveToFile();
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(LOG_TAG, "Profile '" + tarn::currentProfile->getName() +
                                         "' could not be saved: " + e.getMessage());
    }
}


const char* const ERROR_SCREEN = "tarn_ui_error_bg";
const char* const WARNING_MARK = "WARNING: ";
UI::DebugFontMaker debugFontMaker = nullptr;
const DebugOverlayHooks* debugOverlayHooks = nullptr;

// Without the debug overlay's font a system font stands in, a monospaced one when there is one.
void makeStandInDebugFont()
{
    if (lumen::mainRenderSystem == nullptr)
    {
        return;
    }
    std::vector<host::sys::SystemFont> fonts;
    host::sys::listSystemFonts(fonts);
    std::string file = fonts.empty() ? std::string() : fonts.front().file;
    for (const host::sys::SystemFont& font : fonts)
    {
        if (font.name.find("Mono") != std::string::npos)
        {
            file = font.file;
            break;
        }
    }
    if (file != "")
    {
        scrib::mainRenderer->registerFont(new scribttf::FontTtf(file, "debug", 44.0f, 0.5f, 0.0f), true);
    }
}

// The failure as the screen shows it: head, stack trace and context apart, the captions coloured.
stratum::String makeErrorReport(const stratum::String& message, bool warning)
{
    stratum::String text = message;
    stratum::String head;
    stratum::String trace;
    if (message.split("\nstack traceback:\n", head, trace))
    {
        stratum::String stack;
        stratum::String context;
        if (!trace.split("Context: ", stack, context))
        {
            stack = "";
            context = "";
        }
        text = "[x:1.30]" + head + "[/x]\n\n[c:00FF00]STACK TRACE[/c]\n" + stack +
               "[c:00FF00]-----------------[/c]\nContext: " + context;
    }
    text = text.replaced("Context:", "[c:FFFF00]Context:[/c]").replaced("C++ file:", "[c:FFFF00]C++ file:[/c]");
    if (warning)
    {
        text = text.replaced(WARNING_MARK, "");
        text += "\n[c:00FF00]-----------------[/c]\n[c:00FFFF]This is a 'Warning Error'. It's not a critical issue so "
                "it won't show up in a Release build, however you should treat it as seriously as any other "
                "error.[/c]";
    }
    return text;
}

struct ErrorScreenSizes
{
    stratum::String fontName;
    stratum::String titleFontName;
    float buttonWidth = 0.0f;
    float buttonHeight = 0.0f;
    // The report's height at the label's width.
    float textHeight = 0.0f;
};

// The debug font at a scale that makes its lines about a fifth of an inch high on the display.
ErrorScreenSizes measureErrorScreen(float rootScaleY, const planar::Rectangle& area, const stratum::String& report)
{
    ErrorScreenSizes sizes;
    scrib::Renderer* renderer = scrib::mainRenderer;
    if (renderer == nullptr)
    {
        // A process without a text renderer draws no text: the buttons take their largest size and the report
        // counts as fitting.
        sizes.fontName = "debug:1.000000";
        sizes.titleFontName = "debug:1.500000";
        sizes.buttonWidth = 0.45f * area.w;
        sizes.buttonHeight = 0.17f * area.h;
        return sizes;
    }
    if (!renderer->hasFont("debug"))
    {
        (debugFontMaker != nullptr ? debugFontMaker : makeStandInDebugFont)();
    }
    scrib::Font* font = renderer->getFont("debug");
    const float lineHeight = font != nullptr ? font->getLineHeight() * font->getScale() : 0.0f;
    if (!(lineHeight > 0.0f) || !(rootScaleY > 0.0f))
    {
        throw stratum::_Exception("The script error screen has no usable font 'debug'", __FILE__, __LINE__);
    }
    const float scale = 0.2f / (rootScaleY * lineHeight / lumen::getSystemInfo().displayDpi);
    sizes.fontName = "debug:" + stratum::format("%f", scale);
    sizes.titleFontName = "debug:" + stratum::format("%f", 1.5f * scale);
    const float unlimited = 100000.0f;
    sizes.buttonWidth = std::min(1.5f * renderer->getTextWidth(sizes.fontName, "Quit Game"), 0.45f * area.w);
    sizes.buttonHeight =
        std::min(1.5f * renderer->getTextHeight(sizes.fontName, "Quit Game", unlimited), 0.17f * area.h);
    sizes.textHeight = renderer->getTextHeight(sizes.fontName, report, 0.9f * area.w);
    return sizes;
}

// A label of the error screen in the debug font at the given scale.
lumenui::Label* makeErrorScreenLabel(const stratum::String& name, const stratum::String& font, const char* formatting)
{
    lumenui::Label* label = new lumenui::Label(name);
    label->setFont(font);
    label->setProperty("horz_formatting", formatting);
    return label;
}

// Widgets not built yet stand in as plain objects that describe none of these settings.
void setDescribed(lumenui::BaseObject* object, const char* name, const stratum::String& value)
{
    if (object->hasProperty(name))
    {
        object->setProperty(name, value);
    }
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
        cameraState->zoomPhaseInDistance = std::sscanf(phaseIn.c_str(), "%f", &distance) == 1 ? distance : 0.0f;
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
        stratum::Log::warning(LOG_TAG, stratum::String(CURSORS_FOLDER) + " not found, skipping system cursor creation");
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
    if (rootObject != nullptr)
    {
        rootObject->draw();
    }
    if (debugUI != nullptr && isDebugModeEnabled())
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
        executeLua(stratum::format("if ui.update ~= nil then ui.update(%f) end", timeDelta));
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

planar::Vector2 UI::getCursorPosition()
{
    const planar::Vector2 cursor = lumenui::getCursorPosition();
    if (rootObject == nullptr)
    {
        return cursor;
    }
    // A root scaled to fill the window still answers in its own unscaled coordinates.
    const planar::Rectangle bounds = rootObject->getBoundingRect();
    const planar::Vector2 size = rootObject->getSize();
    const float x = bounds.w != 0.0f ? (cursor.x - bounds.x) * size.x / bounds.w : cursor.x - bounds.x;
    const float y = bounds.h != 0.0f ? (cursor.y - bounds.y) * size.y / bounds.h : cursor.y - bounds.y;
    return planar::Vector2(x, y);
}

bool UI::updateCursorPosition()
{
    // On touch devices a hovering pointer means nothing.
    if (getIdiom() != 1 && !primaryPointerDown && getCameraMode() != 2)
    {
        return false;
    }
    if (lumen::mainWindow != nullptr)
    {
        lumenui::setCursorPosition(lumenui::transformWindowPoint(lumen::mainWindow->getCursorPosition()));
    }
    if (!isScriptErrorScreenShown() && LuaInterface::isFunction("ui.updateCursorPosition"))
    {
        const planar::Vector2 position = getCursorPosition();
        executeLua(stratum::format("ui.updateCursorPosition(%f,%f)", position.x, position.y));
    }
    return true;
}

bool UI::onPointerPressed(float, float, int button)
{
    if (button == 1)
    {
        primaryPointerDown = true;
    }
    if (isInputGatedByLoading() || rootObject == nullptr)
    {
        return false;
    }
    updateCursorPosition();
    if (debugUI != nullptr && isDebugModeEnabled())
    {
        if (button == 2 && debugHooks->isOverlayOpen(debugUI))
        {
            return false;
        }
        if (debugHooks->pressMultiTouchCursor())
        {
            return false;
        }
    }
    if (!isScriptErrorScreenShown())
    {
        if (button == 1)
        {
            callHandler("OnPointerPressed");
        }
        else
        {
            callHandler("OnAltPointerPressed", stratum::String(button));
        }
    }
    if (tarn::activeScene != nullptr && isTrackedButton(button) && isInActiveScene(rootObject->getChildUnderCursor()))
    {
        pressedInScene[button] = true;
        if (button == 1)
        {
            tarn::activeScene->onPointerPressed();
        }
        else
        {
            tarn::activeScene->onAltPointerPressed(button);
        }
    }
    // The object tree receives only the primary button.
    if (button != 1)
    {
        return false;
    }
    if (getIdiom() != 1)
    {
        // Touch presses come without hovering, so no remembered hit test may stand.
        for (const auto& dataset : lumenui::datasets)
        {
            for (const auto& object : dataset.second->getObjects())
            {
                object.second->clearChildUnderCursor();
            }
        }
    }
    const bool taken = rootObject->onMouseDown(1);
    if (getIdiom() == 1 && tarn::activeScene != nullptr)
    {
        cameraState->onPointerPressed();
    }
    return taken;
}

void UI::onPointerMoved(float x, float y)
{
    if (isInputGatedByLoading() || rootObject == nullptr)
    {
        return;
    }
    if (updateCursorPosition())
    {
        rootObject->onMouseMove();
        if (getIdiom() == 1)
        {
            cameraState->onPointerMoved();
        }
    }
    if (tarn::activeScene != nullptr)
    {
        tarn::activeScene->onPointerMoved(x, y);
    }
}

void UI::onMouseScroll(float x, float y)
{
    if (isInputGatedByLoading())
    {
        return;
    }
    updateCursorPosition();
    if (getIdiom() == 1)
    {
        if (rootObject != nullptr)
        {
            rootObject->onMouseScroll(x, y);
        }
        cameraState->onMouseScroll(x, y);
    }
}

bool UI::onPointerReleased(float, float, int button)
{
    if (button == 1)
    {
        primaryPointerDown = false;
    }
    if (isInputGatedByLoading() || rootObject == nullptr)
    {
        return false;
    }
    updateCursorPosition();
    if (debugUI != nullptr && isDebugModeEnabled() && !debugHooks->onPointerReleased(debugUI, button))
    {
        return false;
    }
    const bool errorScreen = isScriptErrorScreenShown();
    if (!errorScreen)
    {
        if (button == 1)
        {
            callHandler("OnPointerReleased");
        }
        else
        {
            callHandler("OnAltPointerReleased", stratum::String(button));
            if (button == 2 && getSelectedItem() != "")
            {
                // A right click drops the held item.
                setSelectedItem("");
                return true;
            }
        }
        if (button == 1 && getSelectedItem() != "")
        {
            lumenui::Object* target = rootObject->getChildUnderCursor();
            const bool inViewport = target == nullptr || target == tarn::viewport ||
                                    (tarn::viewport != nullptr && target->isDescendantOf(tarn::viewport));
            if (!inViewport)
            {
                // Released on the UI: only an item receiver keeps the item, and handles it through its own events.
                if (!hasItemReceiver(target))
                {
                    setSelectedItem("");
                    return true;
                }
            }
            else if (getCameraMode() != 2)
            {
                deselectPending = true;
            }
        }
        if (tarn::activeScene != nullptr && isTrackedButton(button) && pressedInScene[button])
        {
            pressedInScene[button] = false;
            if (isInActiveScene(rootObject->getChildUnderCursor()))
            {
                if (button == 1)
                {
                    tarn::activeScene->onPointerReleased();
                }
                else
                {
                    tarn::activeScene->onAltPointerReleased(button);
                }
            }
            else
            {
                // The press left the scene.
                tarn::activeScene->onPointerCanceled(button);
            }
        }
    }
    rootObject->onMouseUp(button);
    if (!errorScreen)
    {
        if (getIdiom() == 1)
        {
            cameraState->onPointerReleased();
        }
        if (deselectPending)
        {
            // A clicked object's handlers run now; any of them that takes or sets the item cancels the failure.
            lumenui::processEvents();
            if (deselectPending && getSelectedItem() != "")
            {
                const stratum::String item = getSelectedItem();
                onUseItemFail(item);
                setSelectedItem("");
            }
            deselectPending = false;
        }
    }
    return true;
}

void UI::onPointerCanceled(int button)
{
    if (rootObject == nullptr)
    {
        return;
    }
    if (button == 1)
    {
        primaryPointerDown = false;
    }
    callHandler("OnPointerCanceled", stratum::String(button));
    if (tarn::activeScene != nullptr && isTrackedButton(button) && pressedInScene[button])
    {
        pressedInScene[button] = false;
        tarn::activeScene->onPointerCanceled(button);
    }
    rootObject->onMouseCancel(button);
}

bool UI::onKeyDown(int keyCode)
{
    if (debugUI != nullptr && !debugHooks->onKeyDown(debugUI, keyCode))
    {
        return false;
    }
    return routeKey(keyCode, true);
}

bool UI::onKeyUp(int keyCode)
{
    if (debugUI != nullptr && !debugHooks->onKeyUp(debugUI, keyCode))
    {
        return false;
    }
    return routeKey(keyCode, false);
}

bool UI::routeKey(int keyCode, bool down)
{
    if (isInputGatedByLoading())
    {
        return false;
    }
    if (rootObject != nullptr)
    {
        // A focused edit box takes text keys; the script hears of the key all the same.
        down ? rootObject->onKeyDown(keyCode) : rootObject->onKeyUp(keyCode);
    }
    if (!isScriptErrorScreenShown())
    {
        callHandler(down ? "OnKeyDown" : "OnKeyUp", stratum::String(keyCode));
    }
    return true;
}

bool UI::onChar(unsigned int charCode)
{
    if (isInputGatedByLoading() || rootObject == nullptr)
    {
        return false;
    }
    return rootObject->onChar(static_cast<int>(charCode));
}

void UI::onTouch(const harray<planar::Vector2>& touches)
{
    touchCount = touches.size();
    if (primaryPointerDown && touchCount != 1)
    {
        primaryPointerDown = false;
    }
    // The world stands still under the error screen: neither the script nor the camera hears of touches.
    if (isInputGatedByLoading() || isScriptErrorScreenShown())
    {
        return;
    }
    if (LuaInterface::isFunction("ui.OnTouch"))
    {
        harray<stratum::String> points;
        for (const planar::Vector2& touch : touches)
        {
            points.add(stratum::format("{x=%f,y=%f}", touch.x, touch.y));
        }
        harray<stratum::String> results;
        executeLuaWithResults("return ui.OnTouch({" + points.joined(",") + "})", results);
        if (results.size() > 0 && (results[0] == "0" || results[0] == "false"))
        {
            return;
        }
    }
    cameraState->onTouch(touches);
}

bool UI::onInputModeChanged(int mode)
{
    stratum::String name;
    switch (mode)
    {
    case 0:
        name = "mouse";
        if (getIdiom() != 1)
        {
            tarn::config["target"] = "pc";
        }
        break;
    case 1:
        name = "touch";
        if (getIdiom() != 3)
        {
            tarn::config["target"] = "tablet";
        }
        break;
    case 2:
        name = "controller";
        break;
    default:
        stratum::Log::error("ui", "Trying to set non-supported input mode!");
        return true;
    }
    if (LuaInterface::isFunction("ui.OnInputModeChanged"))
    {
        log("Input mode changed to '" + name + "', calling Lua handler function");
        executeLua("ui.OnInputModeChanged(" + quoted(name) + ")");
        return true;
    }
    log("Input mode changed to '" + name + "'. Warning: Lua handler function not defined!");
    return false;
}

void UI::onLowMemoryWarning()
{
    stratum::Log::writePlain(LOG_TAG, "Low memory warning received");
    if (loading && tarn::activeScene != nullptr && tarn::activeScene->getRoot() != nullptr)
    {
        // Counted as just used, the textures of the scene being loaded survive the cleaning.
        harray<lumenui::Texture*> textures;
        tarn::collectTextures(tarn::activeScene->getRoot(), textures);
        for (lumenui::Texture* texture : textures)
        {
            texture->resetIdleTime();
            for (lumenui::Texture* linked : texture->getLinks())
            {
                linked->resetIdleTime();
            }
        }
    }
    tarn::cleanMemory();
}

void UI::onWindowSizeChanged(float width, float height)
{
    if (!initialised)
    {
        // Replayed at the end of init; no script runs before then.
        if (rootObject != nullptr)
        {
            if (!deferredEvents.contains("size"))
            {
                deferredEvents.add("size");
            }
            rootObject->setSize(width, height);
        }
        return;
    }
    if (LuaInterface::isFunction("ui.OnWindowSizeChanged"))
    {
        executeLua(stratum::format("ui.OnWindowSizeChanged(%f,%f)", width, height));
        return;
    }
    if (!sizeChangeIgnoredLogged)
    {
        sizeChangeIgnoredLogged = true;
        stratum::Log::writePlain(LOG_TAG, "Ignoring ui.onWindowSizeChanged call, function not defined");
    }
    // Without a script layout the root keeps its size and is scaled to fill the window.
    if (rootObject != nullptr && rootObject->getWidth() > 0.0f && rootObject->getHeight() > 0.0f)
    {
        rootObject->setScale(planar::Vector2(width / rootObject->getWidth(), height / rootObject->getHeight()));
    }
}

bool UI::onWindowClose(bool canCancel)
{
    if (canCancel)
    {
        if (LuaInterface::isFunction("ui.OnWindowClose"))
        {
            // The script ends the program itself, for example after asking the player.
            executeLua("ui.OnWindowClose()");
            return false;
        }
        return true;
    }
    saveCurrentProfile();
    return true;
}

void UI::onFocusChanged(bool focused)
{
    vox::AudioManager* audio = vox::mainAudioManager;
    if (focused)
    {
        if (audioSuspendedOnFocusLoss && audio != nullptr)
        {
            audio->resumeAudio();
        }
        audioSuspendedOnFocusLoss = false;
    }
    else
    {
        // Audio a script suspended stays suspended when the focus comes back.
        if (audio == nullptr || audio->isSuspended())
        {
            audioSuspendedOnFocusLoss = false;
        }
        else
        {
            audio->suspendAudio();
            audioSuspendedOnFocusLoss = true;
        }
        if (primaryPointerDown)
        {
            onPointerReleased(0.0f, 0.0f, 1);
            onTouch(harray<planar::Vector2>());
        }
        else if (touchCount > 0)
        {
            onTouch(harray<planar::Vector2>());
        }
        saveCurrentProfile();
    }
    if (tarn::activeScene != nullptr)
    {
        callHandler("OnFocusChanged", focused ? "true" : "false");
    }
}

int UI::getCameraMode() const
{
    return cameraState->mode;
}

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
    clearDebugSceneRecords();
}

void UI::onSceneReset()
{
    callHandler("OnSceneReset");
    refreshDebugSceneRecords();
}

void UI::onSceneTransitionBegan(const stratum::String& sceneName, const stratum::String& transitionName, float duration)
{
    callHandler("OnSceneTransitionBegan",
                quoted(sceneName) + "," + quoted(transitionName) + stratum::format(", %f", duration));
}

stratum::String UI::onSceneChanging(const stratum::String& target)
{
    stratum::String redirect;
    if (LuaInterface::isFunction("ui.OnSceneChanging"))
    {
        previousScene = tarn::getActiveSceneName();
        harray<stratum::String> results;
        executeLuaWithResults("return ui.OnSceneChanging(" + quoted(target) + "," + quoted(previousScene) + ")",
                              results);
        if (results.size() > 0)
        {
            redirect = results[0];
        }
    }
    // The new scene records its own names.
    clearDebugSceneRecords();
    return redirect;
}

void UI::onSceneChanged()
{
    callHandler("OnSceneChanged", quoted(tarn::getActiveSceneName()) + "," + quoted(previousScene));
    refreshDebugSceneRecords();
}

void UI::clearDebugSceneRecords()
{
    if (tarn::debugSceneRecords != nullptr && isDebugModeEnabled())
    {
        tarn::debugSceneRecords->clear();
    }
}

void UI::refreshDebugSceneRecords()
{
    if (tarn::debugSceneRecords != nullptr && tarn::debugSceneRecords->onSceneRefreshed)
    {
        tarn::debugSceneRecords->onSceneRefreshed();
    }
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

void UI::setDebugFontMaker(DebugFontMaker maker)
{
    debugFontMaker = maker;
}

bool UI::isScriptErrorScreenShown() const
{
    return chapter != nullptr && chapter->tryGetObject(ERROR_SCREEN) != nullptr;
}

void UI::showScriptError(const stratum::String& message)
{
    const bool warning = message.contains(WARNING_MARK);
    stratum::Log::writePlain("scripting", warning ? message : "Scripting Error: " + message);
    scriptErrorMessage = message;
    if (chapter == nullptr || rootObject == nullptr)
    {
        // Nothing to show the report on yet: the log line is all.
        return;
    }
    const stratum::String report = makeErrorReport(message, warning);
    if (isScriptErrorScreenShown())
    {
        // A failure raised under the screen (by the cursor's script, say) joins the report shown; the screen is
        // made anew so that a report grown too long gets its scroll bar.
        scriptErrorReport += "\n\n" + report;
        scriptErrorWarningOnly = scriptErrorWarningOnly && warning;
        chapter->destroyObjects(chapter->tryGetObject(ERROR_SCREEN));
    }
    else
    {
        scriptErrorReport = report;
        scriptErrorWarningOnly = warning;
    }
    buildScriptErrorScreen(scriptErrorWarningOnly);
}

void UI::buildScriptErrorScreen(bool warning)
{
    const planar::Rectangle area = rootObject->getRect();
    ErrorScreenSizes sizes;
    try
    {
        sizes = measureErrorScreen(rootObject->getScale().y, area, scriptErrorReport);
    }
    catch (const stratum::_Exception& e)
    {
        tarn::showFatalErrorBox("TARN ERROR!", e.getMessage());
        return;
    }
    const stratum::String font = sizes.fontName;

    lumenui::ImageBox* background = new lumenui::ImageBox(ERROR_SCREEN);
    chapter->registerObjects(background);
    // Sized first: an image given to an object without a size would size it and move its pivot.
    background->setRect(0.0f, 0.0f, area.w, area.h);
    background->setImageByName("0x000000AF");
    background->setZOrder(5000);
    background->setAnchorLeft(true);
    background->setAnchorRight(true);
    background->setAnchorTop(true);
    background->setAnchorBottom(true);
    rootObject->addChild(background);

    lumenui::Label* title =
        makeErrorScreenLabel(stratum::String(ERROR_SCREEN) + "/title", sizes.titleFontName, "center_wrapped");
    title->setText(warning ? "Warning!" : "Scripting Error!");
    title->setTextColor(lumen::Color(warning ? "00FFFF" : "FFFF00"));
    chapter->registerObjects(title);
    title->setRect(0.0f, 0.0f, area.w, 0.17f * area.h);
    background->addChild(title);

    lumenui::Label* label = makeErrorScreenLabel(stratum::String(ERROR_SCREEN) + "/label", font, "left_wrapped");
    chapter->registerObjects(label);
    const planar::Rectangle labelRect(0.05f * area.w, 0.175f * area.h, 0.9f * area.w,
                                      0.82f * area.h - 1.5f * sizes.buttonHeight);
    label->setRect(labelRect);
    const float textHeight = sizes.textHeight;
    if (textHeight > labelRect.h)
    {
        lumenui::Container* container = new lumenui::Container(stratum::String(ERROR_SCREEN) + "/container");
        lumenui::ScrollArea* scrollArea = new lumenui::ScrollArea(stratum::String(ERROR_SCREEN) + "/scrollarea");
        lumenui::ScrollBarV* scrollBar = new lumenui::ScrollBarV(stratum::String(ERROR_SCREEN) + "/scrollbar");
        chapter->registerObjects(container);
        chapter->registerObjects(scrollArea);
        chapter->registerObjects(scrollBar);
        container->setRect(labelRect);
        scrollArea->setRect(0.0f, 0.0f, labelRect.w, textHeight);
        // The report stays inside its area until the scroll area widget clips it itself.
        scrollArea->setClip(true);
        setDescribed(scrollArea, "allow_drag", "1");
        scrollBar->setRect(labelRect.w, 0.0f, 0.01f * area.w, labelRect.h);
        setDescribed(scrollBar, "color", "FFFFFF");
        setDescribed(scrollBar, "use_fading", "0");
        label->setRect(0.0f, 0.0f, labelRect.w, textHeight);
        scrollArea->addChild(label);
        container->addChild(scrollArea);
        container->addChild(scrollBar);
        background->addChild(container);
    }
    else
    {
        background->addChild(label);
    }
    label->setText(scriptErrorReport);

    struct Button
    {
        const char* name;
        const char* text;
        float x;
        void (UI::*click)(lumenui::EventArgs*);
    };
    const Button buttons[] = {
        {"/quit", "Quit Game", 0.48f * area.w - sizes.buttonWidth, &UI::onErrorScreenQuit},
        {"/continue", "Continue", 0.52f * area.w, &UI::onErrorScreenContinue},
    };
    for (const Button& entry : buttons)
    {
        lumenui::TextImageButton* button = new lumenui::TextImageButton(stratum::String(ERROR_SCREEN) + entry.name);
        button->setText(entry.text);
        button->setProperty("background_color", "0000007F");
        button->setFont(font);
        chapter->registerObjects(button);
        button->setRect(entry.x, area.h - 1.5f * sizes.buttonHeight, sizes.buttonWidth, sizes.buttonHeight);
        button->registerEvent("Click", new lumenui::MemberCallbackEvent<UI>(this, entry.click));
        background->addChild(button);
    }
}

void UI::dismissScriptError()
{
    onErrorScreenContinue(nullptr);
}

void UI::onErrorScreenContinue(lumenui::EventArgs*)
{
    if (chapter != nullptr)
    {
        lumenui::Object* screen = chapter->tryGetObject(ERROR_SCREEN);
        if (screen != nullptr)
        {
            chapter->destroyObjects(screen);
        }
    }
    scriptErrorMessage = "";
    scriptErrorReport = "";
}

void UI::onErrorScreenQuit(lumenui::EventArgs*)
{
    try
    {
        LuaInterface::execute(LuaInterface::mainState, "tarn.endProgram()");
    }
    catch (const stratum::_Exception& e)
    {
        // A script that replaced tarn.endProgram still lets the player quit.
        stratum::Log::error(LOG_TAG, "Quitting through tarn.endProgram() failed: " + e.getMessage());
        if (lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->terminateMainLoop();
        }
    }
}

stratum::String UI::getDebugCursorObjectName() const
{
    return debugUI != nullptr ? debugHooks->getCursorObjectName(debugUI) : stratum::String();
}

bool UI::isSimulatingMultiTouch()
{
    return debugUI != nullptr && isDebugModeEnabled() && debugHooks->isSimulatingMultiTouch();
}

void UI::setDebugOverlayHooks(const DebugOverlayHooks* hooks)
{
    debugOverlayHooks = hooks;
}

void UI::destroyCursorObject()
{
    if (cursorObject == nullptr)
    {
        return;
    }
    lumenui::Object* cursor = cursorObject;
    cursorObject = nullptr;
    if (LuaInterface::isFunction("ui.destroyCursor"))
    {
        executeLua("ui.destroyCursor(object.getObject(" + quoted(cursor->getFullName()) + "))");
    }
    else if (chapter != nullptr)
    {
        chapter->destroyObjects(cursor);
    }
}

void UI::updateCursor()
{
    const stratum::String debugCursor = getDebugCursorObjectName();
    stratum::String wantedSystemCursor;
    updateCursorPosition();
    stratum::String wantedMode;
    if (debugCursor != "")
    {
        wantedMode = debugCursor;
    }
    else if (lumen::mainWindow != nullptr && !lumen::mainWindow->isCursorInside())
    {
        wantedMode = "";
    }
    else if (LuaInterface::isFunction("ui.getCursorMode"))
    {
        // A failure here leaves the update: the frame shows it on the error screen.
        harray<stratum::String> results;
        LuaInterface::executeAndGetResults("return ui.getCursorMode()", "", results);
        if (results.size() > 0)
        {
            wantedMode = results[0];
        }
        if (results.size() > 1)
        {
            wantedSystemCursor = results[1];
        }
    }
    const bool systemCursorChanged = getIdiom() == 1 && wantedSystemCursor != systemCursorName;
    if (wantedMode != cursorMode || systemCursorChanged)
    {
        destroyCursorObject();
        if (wantedMode != "" && rootObject != nullptr && chapter != nullptr &&
            (debugCursor != "" || LuaInterface::isFunction("ui.createCursor")))
        {
            lumenui::Object* cursor = new lumenui::Container(lumen::generateName("tarn_cursor"));
            chapter->registerObjects(cursor);
            cursor->setHitTest(lumenui::Object::DisabledRecursive);
            rootObject->addChild(cursor);
            cursor->setZOrder(CURSOR_Z_ORDER);
            cursorObject = cursor;
            if (debugCursor == "")
            {
                executeLua("ui.createCursor(" + quoted(wantedMode) + ", object.getObject(" +
                           quoted(cursor->getFullName()) + "))");
            }
            else
            {
                debugHooks->updateDebugCursors(debugUI, debugCursor, cursor);
            }
        }
        else if (wantedMode != "")
        {
            showScriptError("Unable to create " + wantedMode + " cursor UI, function ui.createCursor() doesn't exist.");
        }
        // Remembered also when it could not be made, so the failure is reported once.
        cursorMode = wantedMode;
        if (systemCursorChanged)
        {
            systemCursorName = wantedSystemCursor;
            if (systemCursorName == "default")
            {
                if (lumen::mainWindow != nullptr)
                {
                    lumen::mainWindow->setCursor(nullptr);
                }
            }
            else if (systemCursorName != "")
            {
                if (!systemCursors.hasKey(systemCursorName))
                {
                    showScriptError("Unable to set system cursor '" + systemCursorName + "', cursor not found.");
                }
                else if (lumen::mainWindow != nullptr)
                {
                    lumen::mainWindow->setCursor(systemCursors[systemCursorName].get());
                }
            }
        }
    }
    if (cursorObject != nullptr)
    {
        const planar::Vector2 position = getCursorPosition();
        cursorObject->setX(position.x);
        cursorObject->setY(position.y);
    }
    const bool visible = wantedSystemCursor != "";
    if (lumen::mainWindow != nullptr && lumen::mainWindow->isCursorVisible() != visible &&
        lumen::mainWindow->isCursorInside())
    {
        lumen::mainWindow->setCursorVisible(visible);
    }
}
