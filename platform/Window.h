// lumen::Window: the abstract window with the main loop, frame timing, input queues and event delegates.
#pragma once

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"
#include "base/planar/Vector2.h"
#include "platform/Timer.h"

namespace lumen
{

class ControllerDelegate;
class Cursor;
class KeyboardDelegate;
class MouseDelegate;
class SystemDelegate;
class TouchDelegate;
class UpdateDelegate;

// Input modes (int values); any other value is named UNDEFINED.
struct InputMode
{
    enum : int
    {
        MOUSE = 0,
        TOUCH = 1,
        CONTROLLER = 2,
    };
    // "MOUSE", "TOUCH", "CONTROLLER" or "UNDEFINED": the one text table of the modes.
    static stratum::String getName(int mode);
};

struct KeyEventType
{
    enum : int
    {
        KEY_DOWN = 0,
        KEY_UP = 1,
    };
};

struct MouseEventType
{
    enum : int
    {
        MOUSE_DOWN = 0,
        MOUSE_UP = 1,
        MOUSE_CANCEL = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };
};

struct TouchEventType
{
    enum : int
    {
        TOUCH_DOWN = 0,
        TOUCH_UP = 1,
        TOUCH_CANCEL = 2,
        TOUCH_MOVE = 3,
    };
};

struct ControllerEventType
{
    enum : int
    {
        CONTROLLER_DOWN = 0,
        CONTROLLER_UP = 1,
    };
};

class Window
{
public:
    struct Options
    {
        bool resizable = false;
        bool fpsCounter = false;
        bool hotkeyFullscreen = false;
        float defaultWindowModeResolutionFactor = 0.85f;
        // Names of the set flags joined by ",", or "none".
        stratum::String toString() const;
    };

    struct KeyInputEvent
    {
        int type;
        int keyCode;
        unsigned int charCode;
    };

    struct MouseInputEvent
    {
        int type;
        float x;
        float y;
        int button;
    };

    struct ControllerInputEvent
    {
        int type;
        int button;
    };

    struct ControllerAxisInputEvent
    {
        int type;
        int axis;
        float value;
    };

    Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    virtual bool create(int width, int height, bool fullscreen, const stratum::String& title, Options options);
    virtual bool destroy();
    virtual void prepareDestroy();
    virtual void setTitle(const stratum::String& title);
    virtual bool isCursorVisible();
    virtual void setCursorVisible(bool visible);
    virtual void setCursor(Cursor* cursor);
    virtual bool isCursorInside();
    virtual void setResolution(int width, int height, bool fullscreen);
    virtual void setResolution(int width, int height);
    virtual void toggleHotkeyFullscreen();
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual void* getBackendId() = 0;
    virtual void presentFrame() = 0;
    virtual bool updateOneFrame();
    virtual void checkEvents();
    virtual void terminateMainLoop();
    virtual bool isRotating();
    virtual void showVirtualKeyboard();
    virtual void hideVirtualKeyboard();
    virtual stratum::String findCursorFile(const stratum::String& filename);
    virtual bool isPaused();
    virtual stratum::String getParam(const stratum::String& name);
    virtual void setParam(const stratum::String& name, const stratum::String& value);
    virtual void handleMouseEvent(int type, float x, float y, int button);
    virtual void handleKeyEvent(int type, int keyCode, unsigned int charCode);
    virtual void handleTouchEvent(const harray<planar::Vector2>& touches);
    virtual void handleControllerEvent(int type, int button);
    virtual void handleControllerAxisEvent(int type, int axis, float value);
    virtual bool handleQuitRequest(bool canCancel);
    virtual void handleFocusChangeEvent(bool focused);
    virtual void handleActivityChangeEvent(bool active);
    virtual void handleVirtualKeyboardChangeEvent(bool visible, float heightRatio);
    virtual void handleLowMemoryWarningEvent();
    virtual void queueKeyEvent(int type, int keyCode, unsigned int charCode);
    virtual void queueMouseEvent(int type, float x, float y, int button);
    virtual void queueTouchEvent(int type, float x, float y, int index);
    virtual void queueControllerEvent(int type, int button);
    virtual void queueControllerAxisEvent(int type, int axis, float value);
    // Runs frames until terminateMainLoop or a frame's update ends it; an end asked for since create runs none.
    virtual void enterMainLoop();
    virtual bool performUpdate(float timeDelta);
    virtual float calculateTimeDelta();
    virtual void applyResolution(int width, int height, bool fullscreen);
    virtual Cursor* createCursor();
    virtual void refreshCursor();

    Options getOptions() const { return options; }
    planar::Vector2 getCursorPosition() const { return cursorPosition; }
    // Off while a driver places the pointer with queued events alone: the system pointer, which the driver never
    // moves, would otherwise take the cursor back at the next frame.
    bool isSystemPointerFollowed() const { return systemPointerFollowed; }
    void setSystemPointerFollowed(bool value) { systemPointerFollowed = value; }
    planar::Vector2 getSize();
    // The client size create was asked for: the size the game is laid out at. The window may have more pixels
    // (a fullscreen start covers the whole display, a scaled desktop doubles them).
    planar::Vector2 getRequestedSize() const { return requestedSize; }
    void handleKeyOnlyEvent(int type, int keyCode);
    // These three act on the main window, whatever window they are called through.
    void setInputMode(int mode);
    void setFullscreen(bool fullscreen);
    Cursor* createCursorFromFile(const stratum::String& filename);

    const stratum::String& getName() const { return name; }
    // The window system it really runs on here, for the log; its name unless the window says otherwise.
    virtual stratum::String getBackendName();
    const stratum::String& getTitle() const { return title; }
    bool isCreated() const { return created; }
    // Why the last create failed, as the window system said it ("" when it did not fail or said nothing).
    const stratum::String& getCreationError() const { return creationError; }
    bool isFullscreen() const { return fullscreen; }
    bool isFocused() const { return focused; }
    bool isRunning() const { return running; }
    int getFps() const { return fps; }
    int getInputMode() const { return inputMode; }
    Cursor* getCursor() const { return cursor; }
    bool isVirtualKeyboardVisible() const { return virtualKeyboardVisible; }
    float getVirtualKeyboardHeightRatio() const { return virtualKeyboardHeightRatio; }
    const harray<planar::Vector2>& getTouches() const { return touches; }
    bool isMultiTouchActive() const { return multiTouchActive; }

    UpdateDelegate* getUpdateDelegate() const { return updateDelegate; }
    void setUpdateDelegate(UpdateDelegate* value) { updateDelegate = value; }
    KeyboardDelegate* getKeyboardDelegate() const { return keyboardDelegate; }
    void setKeyboardDelegate(KeyboardDelegate* value) { keyboardDelegate = value; }
    MouseDelegate* getMouseDelegate() const { return mouseDelegate; }
    void setMouseDelegate(MouseDelegate* value) { mouseDelegate = value; }
    TouchDelegate* getTouchDelegate() const { return touchDelegate; }
    void setTouchDelegate(TouchDelegate* value) { touchDelegate = value; }
    ControllerDelegate* getControllerDelegate() const { return controllerDelegate; }
    void setControllerDelegate(ControllerDelegate* value) { controllerDelegate = value; }
    SystemDelegate* getSystemDelegate() const { return systemDelegate; }
    void setSystemDelegate(SystemDelegate* value) { systemDelegate = value; }

protected:
    // FPS counting, touch, cursor, virtual keyboard and input mode as a new or destroyed window has them.
    void resetRuntimeState();
    bool created = false;
    stratum::String creationError;
    stratum::String name = "Generic";
    stratum::String title;
    bool fullscreen = true;
    Options options;
    bool focused = true;
    bool running = true;
    int windowedWidth = 0;
    int windowedHeight = 0;
    planar::Vector2 requestedSize;
    int fps = 0;
    int fpsFrameCount = 0;
    float fpsTimer = 0.0f;
    float fpsResolution = 0.5f;
    float timeDeltaMaxLimit = 0.2f;
    planar::Vector2 cursorPosition;
    bool systemPointerFollowed = true;
    Cursor* cursor = nullptr;
    bool cursorVisible = false;
    bool virtualKeyboardVisible = false;
    float virtualKeyboardHeightRatio = 0.0f;
    int inputMode = InputMode::MOUSE;
    stratum::Map<int, int> inputModeTranslations;
    harray<stratum::String> cursorExtensions;
    bool multiTouchActive = false;
    harray<planar::Vector2> touches;
    harray<KeyInputEvent> keyEvents;
    harray<MouseInputEvent> mouseEvents;
    harray<harray<planar::Vector2>> touchEvents;
    harray<ControllerInputEvent> controllerEvents;
    harray<ControllerAxisInputEvent> controllerAxisEvents;
    Timer timer;
    stratum::Map<int, int> keyToControllerButton;
    UpdateDelegate* updateDelegate = nullptr;
    KeyboardDelegate* keyboardDelegate = nullptr;
    MouseDelegate* mouseDelegate = nullptr;
    TouchDelegate* touchDelegate = nullptr;
    ControllerDelegate* controllerDelegate = nullptr;
    SystemDelegate* systemDelegate = nullptr;
};

} // namespace lumen
