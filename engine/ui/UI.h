// UI: the engine's UI controller: the UI dataset and root object, the scene viewport, loading screens and the
// calls from the engine into the handlers of the script table "ui".
#pragma once

#include <memory>

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"
#include "base/planar/Vector2.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/ObjectWatch.h"
#include "engine/ui/UIMessageBoxManager.h"

class Chapter;
class DebugUI;
class Profile;

namespace stratum
{
class _Exception;
}

namespace lumen
{
class Cursor;
}

namespace lumenui
{
class EventArgs;
class Object;
} // namespace lumenui

namespace tarn
{
class CameraState;
}

// What the engine UI asks of the developer debug overlay. The overlay lives in a layer above the engine, so the
// game (and the tests) install these before making the UI; without them the UI runs with no overlay.
struct DebugOverlayHooks
{
    DebugUI* (*create)();
    void (*destroy)(DebugUI* overlay);
    void (*loadLocalVarsDiff)(DebugUI* overlay);
    // May scale the time step in place.
    void (*update)(DebugUI* overlay, float& timeStep);
    // Before the UI root draws: keeps the overlay's panel above everything the game put in the UI root.
    void (*keepOnTop)(DebugUI* overlay);
    void (*drawFpsCounter)(DebugUI* overlay);
    stratum::String (*getCursorObjectName)(DebugUI* overlay);
    void (*updateDebugCursors)(DebugUI* overlay, const stratum::String& kind, lumenui::Object* parent);
    // False when the overlay consumed the event.
    bool (*onKeyDown)(DebugUI* overlay, int key);
    bool (*onKeyUp)(DebugUI* overlay, int key);
    bool (*onPointerReleased)(DebugUI* overlay, int button);
    bool (*isOverlayOpen)(DebugUI* overlay);
    // True while the open overlay's panel or its open console is the topmost object under the pointer: the
    // pointer is then the overlay's alone, the game's handlers, scene, held item and camera do not hear it.
    bool (*holdsPointer)(DebugUI* overlay);
    // True when the multitouch debug cursor exists: the mouse then stands for its simulated fingers.
    bool (*isSimulatingMultiTouch)();
    // Starts the multitouch debug cursor's simulated touch; false when there is no such cursor.
    bool (*pressMultiTouchCursor)();
    // The factor the overlay scales time by (held keys); videos with sound play at it.
    float (*getTimeFactor)(DebugUI* overlay);
};

class UI : public UIMessageBoxManager
{
public:
    // The hooks every UI made afterwards uses (null: none); the caller keeps them alive.
    static void setDebugOverlayHooks(const DebugOverlayHooks* hooks);

    // Clears every field and becomes tarn::ui; loads nothing.
    UI();
    virtual ~UI();
    UI(const UI&) = delete;
    UI& operator=(const UI&) = delete;

    // The UI chapter "ui" from "data/ui/ui.dts", the root object "root" and the scene viewport "tarn".
    virtual void load();
    // Loads the UI chapter (building it first when load has not run), runs the script's set-up and switches to
    // the scene of the setting "scene".
    virtual void init();
    // True for a profile whose lower-cased name is listed in the setting "debug_mode_profile_names"
    // (comma-separated), else when "debug_mode" is "1"; remembered until the current profile object changes.
    virtual bool isDebugModeEnabled();
    virtual bool isDeveloperModeEnabled();
    virtual bool reservedQuery();
    virtual void draw();
    virtual void update(float timeDelta);
    // 1 pc, 2 mobile, 3 tablet: from the script's ui.getUIIdiomOverride, else the setting "target"; constant
    // within a frame.
    virtual int getIdiom();
    // The input and window events the platform event delegate hands on. Positions are not used: the pointer is
    // where the UI framework's cursor is. The scene hears of pointer buttons 0 to 15 only; other numbers still
    // reach the script's handlers. True when the object tree took the press.
    virtual bool onPointerPressed(float x, float y, int button);
    virtual void onPointerMoved(float x, float y);
    virtual void onMouseScroll(float x, float y);
    virtual bool onPointerReleased(float x, float y, int button);
    virtual void onPointerCanceled(int button);
    // False when the key was consumed before it reached the UI.
    virtual bool onKeyDown(int keyCode);
    virtual bool onKeyUp(int keyCode);
    virtual bool onChar(unsigned int charCode);
    // The touch points in window pixels; an empty list lifts every finger.
    virtual void onTouch(const harray<planar::Vector2>& touches);
    // 0 mouse, 1 touch, 2 controller. True when a script handler took the change or the mode is not supported;
    // false asks the caller to deliver it again later.
    virtual bool onInputModeChanged(int mode);
    virtual void onLowMemoryWarning();
    virtual void onWindowSizeChanged(float width, float height);
    // True when the window may close.
    virtual bool onWindowClose(bool canCancel);
    virtual void onFocusChanged(bool focused);
    // The UI framework's cursor in the root object's own (unscaled) coordinates.
    planar::Vector2 getCursorPosition();
    // Takes the window's cursor into the UI framework and tells ui.updateCursorPosition; false (nothing done)
    // off pc unless the primary pointer is down or the camera pans.
    bool updateCursorPosition();
    // The scene camera's gesture state: 0 idle, 1 pan armed, 2 panning, 3 zooming.
    int getCameraMode() const;
    virtual void onBeginInGameLoading(const stratum::String& fromScene, const stratum::String& toScene,
                                      const stratum::String& effect);
    virtual void onFinishInGameLoading();
    virtual void onBeginLoading(const stratum::String& name);
    virtual void onFinishLoading(const stratum::String& name);
    virtual void onUpdateLoading(float progress, bool redraw);
    virtual stratum::String getSelectedItem();
    virtual void setSelectedItem(const stratum::String& name);
    virtual void onAchievementProgressChanged(const stratum::String& id, float progress);
    virtual void onAchievementUnlocked(const stratum::String& id);
    virtual void reservedHook();
    virtual void onUseItemFail(const stratum::String& item);
    virtual void onItemAdded(const stratum::String& item);
    virtual void onItemRemoved(const stratum::String& item);
    virtual void onSceneResetting();
    virtual void onSceneReset();
    virtual void onSceneTransitionBegan(const stratum::String& sceneName, const stratum::String& transitionName,
                                        float duration);
    // The full name of the scene to go to instead, "" to go on as asked.
    virtual stratum::String onSceneChanging(const stratum::String& target);
    virtual void onSceneChanged();
    virtual void onSceneTransitionEnded();
    // Called with a chapter a scene switch has just loaded; empty here.
    virtual void onChapterLoaded(Chapter* chapter);
    virtual void onSceneActivating();
    virtual void onSceneActivated();
    virtual void onGamePaused();
    virtual void onGameUnpaused();
    virtual void startDialog();
    virtual void endDialog();
    virtual void displayDialogReplies(const harray<stratum::String>& replies);
    // Seconds the line shows; 0 or less waits until it is skipped.
    virtual float displayDialog(const stratum::String& speaker, const stratum::String& text);

    lumenui::Object* getRootObject() const;
    Chapter* getChapter() const { return chapter; }
    // A line under the tag "ui".
    void log(const stratum::String& text);
    // Runs code in the globals; a failure goes to the script error screen, or with fatal ends the process.
    void executeLua(const stratum::String& code, bool fatal = false);
    // Runs code in the globals and appends every result as text; a failure goes to the script error screen.
    void executeLuaWithResults(const stratum::String& code, harray<stratum::String>& results);
    // Logs a script failure and shows its report over the game with the buttons Continue and Quit Game; while
    // the screen is up, later failures are logged and added to its report, the first MAX_SCRIPT_ERROR_REPORTS of
    // them, the rest counted. The screen shows the added reports from the next frame's update on: it is built at
    // most once per frame. A report keeps the first MAX_SCRIPT_ERROR_REPORT_BYTES of its failure (cutReport); the
    // log keeps the whole text. A screen that cannot be built leaves the failure in the log, and the game goes on.
    void showScriptError(const stratum::String& message);
    static constexpr int MAX_SCRIPT_ERROR_REPORTS = 20;
    static constexpr int MAX_SCRIPT_ERROR_REPORT_BYTES = 4096;
    // The text whole when it has at most MAX_SCRIPT_ERROR_REPORT_BYTES bytes; else its first bytes up to that bound
    // (whole characters) and "... <n> more bytes, in the log".
    static stratum::String cutReport(const stratum::String& text);
    // How many times the error screen's objects were made, for its once-per-frame rule.
    int getScriptErrorScreenBuilds() const { return scriptErrorScreenBuilds; }
    // Script errors (not warnings) this process reported to showScriptError, of every UI; the first one's message.
    static int getScriptErrorCount();
    static const stratum::String& getFirstScriptError();
    // The error screen is up (its object exists, not destroyed).
    bool isScriptErrorScreenShown() const;
    // The last failure shown or added to the report.
    const stratum::String& getScriptErrorMessage() const { return scriptErrorMessage; }
    // The reports kept, as the screen shows them with their formatting tags; the screen adds a line that counts
    // the failures not kept.
    const stratum::String& getScriptErrorReport() const { return scriptErrorReport; }
    // Closes the script error screen and lets the game go on, as its Continue button does.
    void dismissScriptError();
    // The Click handlers of the screen's buttons: Continue closes it, Quit Game ends the program.
    void onErrorScreenContinue(lumenui::EventArgs* args);
    void onErrorScreenQuit(lumenui::EventArgs* args);
    // Makes sure the text renderer has the font "debug" the error screen is written in; the debug overlay sets
    // its own maker, without one a system font stands in.
    using DebugFontMaker = void (*)();
    static void setDebugFontMaker(DebugFontMaker maker);
    // The loading-screen handler of the ui table that runs now ("OnUpdateLoading", say), null when none does;
    // the script's loading-screen calls are refused inside one.
    const char* getRunningLoadingHandler() const { return runningLoadingHandler; }
    // Measures how far the active scene has loaded and ends the loading screen when it is ready.
    void updateLoadingProgress(float timeDelta);
    // Three units per video object of the active scene, one per buffered third passed; starts the next video's
    // clip once none is buffering.
    void countVideoProgress(bool loaderBusy, int& done, int& total);
    bool isLoading() const { return loading; }
    float getLoadingProgress() const { return loadingProgress; }
    bool isInitialised() const { return initialised; }
    bool isPrimaryPointerDown() const { return primaryPointerDown; }
    // A pan that starts lets go of the primary button, so the press does not end as a click.
    void clearPrimaryPointerDown() { primaryPointerDown = false; }
    tarn::CameraState* getCameraState() const { return cameraState.get(); }
    // The developer debug overlay; null when the game runs without one.
    DebugUI* getDebugUI() const { return debugUI; }
    // In debug mode the mouse drives the multitouch debug cursor instead of emulating one touch.
    bool isSimulatingMultiTouch();
    // The overlay's time factor in debug mode, else 1.
    float getDebugTimeFactor();
    // Once a frame: asks the script for the cursor mode and the system cursor, rebuilds the software cursor when
    // either changed, moves it to the pointer and shows the system pointer exactly when a system cursor is wanted.
    void updateCursor();
    lumenui::Object* getCursorObject() const { return cursorObject.get(); }
    const stratum::String& getCursorMode() const { return cursorMode; }
    const stratum::String& getSystemCursorName() const { return systemCursorName; }
    // The system cursors made from "data/ui/cursors" at init, by folder name.
    const stratum::Map<stratum::String, std::unique_ptr<lumen::Cursor>>& getSystemCursors() const
    {
        return systemCursors;
    }
    // After every protected Lua call: in developer mode adds the call's milliseconds and, once a second has
    // passed since the last average, makes the average of milliseconds spent in Lua per second.
    void addLuaTime();
    // "avgLuaUpdateTime"; any other name throws stratum::_Exception.
    float getDebugStat(const stratum::String& name);

protected:
    // Calls "ui.<handler>" with the arguments as values when the script defines the handler.
    void callHandler(const char* handler, std::initializer_list<LuaInterface::Argument> arguments = {},
                     bool fatal = false);
    // Calls the function the dotted name designates with the arguments as values (LuaInterface::callFunction),
    // adding the results' texts when asked; false when there is no such function. A failure goes to the script
    // error screen, or with fatal ends the process.
    bool callLua(const stratum::String& name, std::initializer_list<LuaInterface::Argument> arguments = {},
                 harray<stratum::String>* results = nullptr, bool fatal = false);
    void reportLuaFailure(const stratum::_Exception& e, bool fatal);
    // Shows the loading screen at once while the main thread is about to block.
    void redraw();
    // Starts loading every texture of the UI tree and waits up to 10 seconds for the loader.
    void waitForUITextures();

    int frameCounter = 0;
    bool primaryPointerDown = false;
    bool initialised = false;
    // By button number; numbers outside the array are never tracked.
    bool pressedInScene[16] = {};
    harray<stratum::String> deferredEvents;
    int touchCount = 0;
    Chapter* chapter = nullptr;
    // Both refused to scripts while held; watched all the same, so neither outlives its object (the cursor
    // container goes through ui.destroyCursor, the root with the chapter).
    Watched<lumenui::Object> rootObject;
    Watched<lumenui::Object> cursorObject;
    // The error screen's background, which holds its parts; null while none is shown.
    Watched<lumenui::Object> errorScreen;
    stratum::String cursorMode;
    stratum::String selectedItem;
    stratum::String previousScene;
    stratum::String systemCursorName;
    bool loading = false;
    bool deselectPending = false;
    float loadingProgress = 0.0f;
    float loadingTimeLeft = 0.0f;
    DebugUI* debugUI = nullptr;
    // The hooks the overlay was made with, so the one that made it also deletes it.
    const DebugOverlayHooks* debugHooks = nullptr;
    std::unique_ptr<tarn::CameraState> cameraState;
    stratum::Map<stratum::String, std::unique_ptr<lumen::Cursor>> systemCursors;
    unsigned long long luaCallStartTick = 0;
    unsigned long long lastAverageTick = 0;
    float accumulatedLuaTime = 0.0f;
    float avgLuaUpdateTime = 0.0f;

    int idiomMemoFrame = -1;
    int idiomMemo = 2;
    bool debugMemoValid = false;
    Profile* debugMemoProfile = nullptr;
    bool debugMemoAnswer = false;
    stratum::String scriptErrorMessage;
    stratum::String scriptErrorReport;
    const char* runningLoadingHandler = nullptr;
    // Every failure on the screen now is a warning.
    bool scriptErrorWarningOnly = false;
    // Reports in the screen's text, and failures since then only counted.
    int scriptErrorReports = 0;
    int scriptErrorsNotShown = 0;
    // Reports were added since the screen was made; the next update makes it again.
    bool scriptErrorScreenStale = false;
    int scriptErrorScreenBuilds = 0;
    // The audio was suspended by this UI when the window lost its focus, so regaining it resumes the audio.
    bool audioSuspendedOnFocusLoss = false;
    // A window size change without ui.OnWindowSizeChanged was logged; said once per UI.
    bool sizeChangeIgnoredLogged = false;

private:
    // The idiom the "target" setting names, kept for the frame.
    int idiomFromSettings();
    // The event is dropped while a loading screen is up, unless the script error screen is shown.
    bool isInputGatedByLoading() const;
    // A key down or up for the object tree and then the script.
    bool routeKey(int keyCode, bool down);
    // The object (null: nothing) is the active scene's root or lies inside it.
    bool isInActiveScene(lumenui::Object* object) const;
    // In debug mode, the open overlay is the topmost object under the pointer: only the object tree hears it.
    bool overlayHoldsPointer();
    // Builds the error screen's objects around the report text; a failure is logged and builds nothing.
    void buildScriptErrorScreen(bool warning);
    // Makes the shown screen again when reports were added to it.
    void refreshScriptErrorScreen();
    // Calls a loading-screen handler of the ui table, marked as running while it does.
    void callLoadingHandler(const char* handler, std::initializer_list<LuaInterface::Argument> arguments,
                            bool fatal = false);
    // One cursor per sub-folder n of "data/ui/cursors" that holds a usable file "n/n.<extension>".
    void createSystemCursors();
    // Removes the software cursor, through ui.destroyCursor when the script has one.
    void destroyCursorObject();
    // The debug overlay's cursor object name; "" while no debug overlay exists.
    stratum::String getDebugCursorObjectName() const;
    // The overlay's scene tab records afresh for the next scene (in debug mode only), and refreshes after one.
    void clearDebugSceneRecords();
    void refreshDebugSceneRecords();

    // The lower-cased profile names that switch debug mode on.
    static harray<stratum::String> debugModeProfileNames();

    class Hooks;
    std::unique_ptr<Hooks> hooks;
};

namespace tarn
{
// The UI controller while it exists.
extern UI* ui;
// The UI's root object; null while there is no UI.
inline lumenui::Object* uiRoot()
{
    return ui != nullptr ? ui->getRootObject() : nullptr;
}
} // namespace tarn
