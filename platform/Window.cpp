// lumen::Window: main loop, frame timing, fullscreen switching, cursor files and the input queues.
#include "platform/Window.h"

#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "host/sys/Clock.h"
#include "platform/ControllerDelegate.h"
#include "platform/Cursor.h"
#include "platform/FrameHold.h"
#include "platform/KeyboardDelegate.h"
#include "platform/MouseDelegate.h"
#include "platform/RenderSystem.h"
#include "platform/SystemDelegate.h"
#include "platform/TextureAsync.h"
#include "platform/TouchDelegate.h"
#include "platform/UpdateDelegate.h"
#include "platform/lumen.h"

#include <cmath>

namespace lumen
{
namespace
{

// A longer gap (a stall, a dragged window) counts as one ordinary step.
constexpr float LongGap = 0.5f;
// A stall of 3 s is reported as 0.05 s, while a gap of 0.4 s is below LongGap and passes through
// unchanged.
constexpr float LongGapStep = 0.05f;
// Slept once per frame, this holds an unfocused window to at most about 25 frames a second.
constexpr unsigned UnfocusedSleepMs = 40;
// Where the cursor is parked in controller mode so that nothing is hovered.
constexpr float ParkedCursor = -10000.0f;

// Unicode's basic-plane private use range, both ends included. handleKeyEvent uses it to keep
// codes with no agreed character out of text input.
bool isPrivateUse(unsigned int c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

} // namespace

// A mode outside the three known ones, which an entry in inputModeTranslations could produce,
// still yields text for the log.
stratum::String InputMode::getName(int mode)
{
    switch (mode)
    {
    case MOUSE:
        return "MOUSE";
    case TOUCH:
        return "TOUCH";
    case CONTROLLER:
        return "CONTROLLER";
    default:
        return "UNDEFINED";
    }
}

stratum::String Window::Options::toString() const
{
    harray<stratum::String> names;
    if (resizable)
        names.add("resizable");
    if (names.empty())
        return "none";
    stratum::String result;
    for (int i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            result += ",";
        result += names[i];
    }
    return result;
}

Window::Window() = default;

stratum::String Window::getBackendName()
{
    return name;
}

// Virtual dispatch no longer reaches derived classes here, so each derived destructor has to run
// its own destroy() first. After Win32_Window has done so, created is false and this call returns
// at once.
Window::~Window()
{
    Window::destroy();
}

// The part of creation that needs no host window. Win32_Window::create calls it first and sets
// created back to false when the host window cannot be made. A second call on a created window
// fails before any state is touched.
bool Window::create(int width, int height, bool fullscreen, const stratum::String& title, Options options)
{
    if (created)
        return false;
    creationError = "";
    stratum::Log::writePlain(
        logTag, stratum::format("Creating window: '%s' (%d, %d) %s, '%s', (options: %s)", name.c_str(), width, height,
                                fullscreen ? "fullscreen" : "windowed", title.c_str(), options.toString().c_str()));
    this->fullscreen = fullscreen;
    this->title = title;
    this->options = options;
    requestedSize.set(static_cast<float>(width), static_cast<float>(height));
    created = true;
    // A window made afresh runs its loop until told to stop, even after an earlier window's end.
    running = true;
    if (options.hotkeyFullscreen)
    {
        if (!fullscreen)
        {
            windowedWidth = width;
            windowedHeight = height;
        }
        else
        {
            // Starting in fullscreen leaves no windowed size to go back to, so two thirds of the
            // display are taken: 1920 x 1080 gives 1280 x 720.
            const planar::Vector2 display = getSystemInfo().displayResolution;
            windowedWidth = static_cast<int>(display.x * 0.6666667f);
            windowedHeight = static_cast<int>(display.y * 0.6666667f);
        }
    }
    resetRuntimeState();
    return true;
}

// Shared by create() and destroy(), so that a window object used again starts from the same state.
// The cursor is only forgotten here, not deleted.
void Window::resetRuntimeState()
{
    fps = 0;
    fpsFrameCount = 0;
    fpsTimer = 0.0f;
    fpsResolution = 0.5f;
    multiTouchActive = false;
    cursor = nullptr;
    virtualKeyboardVisible = false;
    virtualKeyboardHeightRatio = 0.0f;
    inputMode = InputMode::MOUSE;
}

// Returns true only for the call that really ended a created window; Win32_Window::destroy relies
// on that to decide whether to close the host window. Created must be false by then, because
// closing delivers messages that the message procedure drops only for a window that is not
// created.
bool Window::destroy()
{
    if (!created)
        return false;
    stratum::Log::writePlain(logTag, stratum::format("Destroying window '%s'.", name.c_str()));
    created = false;
    resetRuntimeState();
    updateDelegate = nullptr;
    keyboardDelegate = nullptr;
    mouseDelegate = nullptr;
    touchDelegate = nullptr;
    controllerDelegate = nullptr;
    systemDelegate = nullptr;
    // Input left in the queues would otherwise reach the delegates of a window created later with
    // the same object.
    keyEvents.clear();
    mouseEvents.clear();
    touchEvents.clear();
    controllerEvents.clear();
    controllerAxisEvents.clear();
    touches.clear();
    keyToControllerButton.clear();
    return true;
}

void Window::prepareDestroy() {}

void Window::setTitle(const stratum::String& value)
{
    title = value;
}

bool Window::isCursorVisible()
{
    return cursorVisible;
}

void Window::setCursorVisible(bool visible)
{
    cursorVisible = visible;
    refreshCursor();
}

// The pointer is kept and used by later refreshes, so the cursor must outlive its use here. Null
// is allowed: Win32_Window then shows the default arrow.
void Window::setCursor(Cursor* value)
{
    cursor = value;
    refreshCursor();
}

// The right and bottom edges are outside: at a width of 1280, x = 1279 is inside and x = 1280 is
// not. The parked position of controller mode counts as outside too.
bool Window::isCursorInside()
{
    const planar::Vector2 size = getSize();
    return cursorPosition.x >= 0.0f && cursorPosition.x < size.x && cursorPosition.y >= 0.0f &&
           cursorPosition.y < size.y;
}

void Window::setResolution(int, int, bool)
{
    stratum::Log::warning(logTag, stratum::format("setResolution() is not available in '%s'.", name.c_str()));
}

void Window::setResolution(int width, int height)
{
    setResolution(width, height, fullscreen);
}

void Window::toggleHotkeyFullscreen()
{
    if (!options.hotkeyFullscreen)
        return;
    // The size is saved only while windowed; saving it in fullscreen would replace the size to
    // return to with that of the desktop.
    if (!fullscreen)
    {
        windowedWidth = getWidth();
        windowedHeight = getHeight();
    }
    // On the way into fullscreen the windowed size is passed as well; Win32_Window replaces it
    // with the desktop's size when that is known.
    setResolution(windowedWidth, windowedHeight, !fullscreen);
}

planar::Vector2 Window::getSize()
{
    return planar::Vector2(static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

bool Window::updateOneFrame()
{
    TextureAsync::update();
    // Measured before the sleep below, so the time slept counts towards the next frame's
    // measurement.
    const float timeDelta = calculateTimeDelta();
    if (!focused)
        host::sys::sleep(UnfocusedSleepMs);
    checkEvents();
    const bool updated = performUpdate(timeDelta);
    // Running is read after the update, so a terminateMainLoop() from an input handler or from the
    // update itself ends the loop with this frame.
    return updated && running;
}

// Empties the queues in a fixed order: keys, mouse, touches, controller buttons, controller axes.
// Order is kept only within one queue, so a click queued before a key press is still handled after
// it.
void Window::checkEvents()
{
    // Inside a held stretch (a script's call waiting on the render system) the input waits for the frame: its
    // handlers run the game's code, which the caller does not expect to run under it.
    if (framesHeld())
        return;
    while (!keyEvents.empty())
    {
        // Each event is copied and removed before its handler runs, because the handler may queue
        // more events or destroy the window, which clears the queues. Events added meanwhile are
        // handled in this same loop.
        const KeyInputEvent e = keyEvents.front();
        keyEvents.erase(keyEvents.begin());
        handleKeyEvent(e.type, e.keyCode, e.charCode);
    }
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    while (!mouseEvents.empty())
    {
        const MouseInputEvent e = mouseEvents.front();
        mouseEvents.erase(mouseEvents.begin());
        // A scroll event carries amounts in x and y rather than a position, and a cancel must not
        // move the cursor. For the others the position is set before the handler, since the
        // delegate's calls do not pass it.
        if (e.type != MouseEventType::MOUSE_CANCEL && e.type != MouseEventType::MOUSE_SCROLL)
            cursorPosition.set(e.x, e.y);
        if (e.type == MouseEventType::MOUSE_SCROLL)
        {
            scrollX += e.x;
            scrollY += e.y;
            // A run of scrolls is added up and sent once, when the next event is of another kind
            // or the queue is empty: 1, 1 and -0.5 arrive as a single 1.5.
            if (mouseEvents.empty() || mouseEvents.front().type != MouseEventType::MOUSE_SCROLL)
            {
                handleMouseEvent(MouseEventType::MOUSE_SCROLL, scrollX, scrollY, e.button);
                scrollX = 0.0f;
                scrollY = 0.0f;
            }
        }
        else if (e.type == MouseEventType::MOUSE_MOVE)
        {
            // A burst of moves costs one delegate call: only the last one of a run is handled.
            if (mouseEvents.empty() || mouseEvents.front().type != MouseEventType::MOUSE_MOVE)
                handleMouseEvent(e.type, e.x, e.y, e.button);
        }
        else
        {
            handleMouseEvent(e.type, e.x, e.y, e.button);
        }
    }
    while (!touchEvents.empty())
    {
        const harray<planar::Vector2> list = touchEvents.front();
        touchEvents.erase(touchEvents.begin());
        handleTouchEvent(list);
    }
    while (!controllerEvents.empty())
    {
        const ControllerInputEvent e = controllerEvents.front();
        controllerEvents.erase(controllerEvents.begin());
        handleControllerEvent(e.type, e.button);
    }
    while (!controllerAxisEvents.empty())
    {
        const ControllerAxisInputEvent e = controllerAxisEvents.front();
        controllerAxisEvents.erase(controllerAxisEvents.begin());
        handleControllerAxisEvent(e.type, e.axis, e.value);
    }
}

// Only lowers the flag; the frame in progress still finishes and is presented.
void Window::terminateMainLoop()
{
    running = false;
}

bool Window::isRotating()
{
    return false;
}

void Window::showVirtualKeyboard() {}

void Window::hideVirtualKeyboard() {}

// The order of cursorExtensions decides: Win32_Window lists ".ani" before ".cur", so "hand" gives
// "hand.ani" when both files exist. The result is the name without the full path, which the
// cursor's load() works out again; it is empty when nothing matches.
stratum::String Window::findCursorFile(const stratum::String& filename)
{
    for (const stratum::String& extension : cursorExtensions)
    {
        const stratum::String candidate = filename + extension;
        if (stratum::File::exists(stratum::Resource::makeFullPath(candidate)))
            return candidate;
    }
    return "";
}

bool Window::isPaused()
{
    return false;
}

stratum::String Window::getParam(const stratum::String&)
{
    return "";
}

void Window::setParam(const stratum::String&, const stratum::String&) {}

void Window::handleMouseEvent(int type, float x, float y, int button)
{
    if (!mouseDelegate)
        return;
    switch (type)
    {
    case MouseEventType::MOUSE_DOWN:
        mouseDelegate->onMouseDown(button);
        break;
    case MouseEventType::MOUSE_UP:
        mouseDelegate->onMouseUp(button);
        break;
    case MouseEventType::MOUSE_CANCEL:
        mouseDelegate->onMouseCancel(button);
        break;
    case MouseEventType::MOUSE_MOVE:
        mouseDelegate->onMouseMove();
        break;
    case MouseEventType::MOUSE_SCROLL:
        mouseDelegate->onMouseScroll(x, y);
        break;
    default:
        break;
    }
}

void Window::handleKeyOnlyEvent(int type, int keyCode)
{
    // Both -1 and 0 mean that there is no key. Win32_Window queues typed characters with key 0, so
    // they pass through here without effect and reach only onChar.
    if (keyCode == -1)
        keyCode = 0;
    if (!keyboardDelegate || keyCode == 0)
        return;
    if (type == KeyEventType::KEY_DOWN)
        keyboardDelegate->onKeyDown(keyCode);
    else if (type == KeyEventType::KEY_UP)
        keyboardDelegate->onKeyUp(keyCode);
    // A mapped key acts twice: first as a key for the keyboard delegate, then as a controller
    // button.
    const auto mapped = keyToControllerButton.find(keyCode);
    if (mapped != keyToControllerButton.end())
    {
        handleControllerEvent(type != KeyEventType::KEY_DOWN ? ControllerEventType::CONTROLLER_UP
                                                             : ControllerEventType::CONTROLLER_DOWN,
                              mapped->second);
    }
}

void Window::handleKeyEvent(int type, int keyCode, unsigned int charCode)
{
    handleKeyOnlyEvent(type, keyCode);
    // Control codes are not text: Backspace (8), Return (13) and Delete (127) are dropped, while a
    // space (32) is the lowest code let through.
    if (type == KeyEventType::KEY_DOWN && charCode != 0 && keyboardDelegate && charCode >= 32 && charCode != 127 &&
        !isPrivateUse(charCode))
    {
        keyboardDelegate->onChar(charCode);
    }
}

void Window::handleTouchEvent(const harray<planar::Vector2>& list)
{
    if (touchDelegate)
        touchDelegate->onTouch(list);
}

void Window::handleControllerEvent(int type, int button)
{
    if (!controllerDelegate || button == 0)
        return;
    if (type == ControllerEventType::CONTROLLER_DOWN)
        controllerDelegate->onButtonDown(button);
    else if (type == ControllerEventType::CONTROLLER_UP)
        controllerDelegate->onButtonUp(button);
}

void Window::handleControllerAxisEvent(int, int axis, float value)
{
    if (controllerDelegate)
        controllerDelegate->onControllerAxisChange(axis, value);
}

// True means that quitting may go on, which is also the answer without a system delegate. The
// delegate's refusal counts even when canCancel is false; the flag is only passed on to it.
bool Window::handleQuitRequest(bool canCancel)
{
    return !(systemDelegate && !systemDelegate->onQuit(canCancel));
}

// Besides telling the delegate, this flag makes calculateTimeDelta() return 0 and updateOneFrame()
// sleep while the window is unfocused.
void Window::handleFocusChangeEvent(bool value)
{
    focused = value;
    stratum::Log::writePlain(logTag, stratum::String("Window ") + (value ? "gained focus." : "lost focus."));
    if (systemDelegate)
        systemDelegate->onWindowFocusChanged(value);
}

void Window::handleActivityChangeEvent(bool)
{
    stratum::Log::warning(logTag, name + " does not implement activity change events!");
}

void Window::handleVirtualKeyboardChangeEvent(bool visible, float heightRatio)
{
    // Stored before the delegate is called, so that it finds the new values on the window.
    virtualKeyboardVisible = visible;
    virtualKeyboardHeightRatio = heightRatio;
    if (systemDelegate)
        systemDelegate->onVirtualKeyboardChanged(visible, heightRatio);
}

void Window::handleLowMemoryWarningEvent()
{
    if (systemDelegate)
        systemDelegate->onLowMemoryWarning();
}

// The queue methods only store. The game's handlers run later, from checkEvents(), and not in the
// middle of the host's message handling.
void Window::queueKeyEvent(int type, int keyCode, unsigned int charCode)
{
    keyEvents.add(KeyInputEvent{type, keyCode, charCode});
}

void Window::queueMouseEvent(int type, float x, float y, int button)
{
    mouseEvents.add(MouseInputEvent{type, x, y, button});
}

// An index is a place in touches, so lifting a finger moves the later ones down: of fingers 0, 1
// and 2, lifting 1 makes the last one number 1. The caller has to number fingers the same way.
void Window::queueTouchEvent(int type, float x, float y, int index)
{
    // The number of fingers before this event; below it tells a second finger's arrival from other
    // changes.
    const int count = touches.size();
    switch (type)
    {
    case TouchEventType::TOUCH_DOWN:
        // A finger that is already down is not added twice; a new one goes to the end of the list.
        if (index < count)
            return;
        touches.add(planar::Vector2(x, y));
        break;
    case TouchEventType::TOUCH_UP:
        if (index >= count || index < 0)
            return;
        touches.erase(touches.begin() + index);
        break;
    case TouchEventType::TOUCH_CANCEL:
        if (index >= count || index < 0)
            return;
        touches.erase(touches.begin() + index);
        if (touches.empty())
            multiTouchActive = false;
        return; // nothing is queued for a cancel
    case TouchEventType::TOUCH_MOVE:
        if (index >= count || index < 0)
            return;
        touches[index] = planar::Vector2(x, y);
        break;
    default:
        return;
    }
    // A single finger also acts as mouse button 1, with the touch type passed on as the mouse
    // type, so those constants must agree. Down 0, down 1, up 1, up 0 gives a press, a cancel and
    // then no mouse events; the flag drops with the last finger, and the next touch presses again.
    if (!multiTouchActive)
    {
        if (touches.size() <= 1)
        {
            queueMouseEvent(type, x, y, 1);
        }
        else
        {
            // The second finger turns the emulated press into a cancel.
            if (count == 1)
                queueMouseEvent(MouseEventType::MOUSE_CANCEL, x, y, 1);
            multiTouchActive = true;
        }
    }
    else
    {
        multiTouchActive = !touches.empty();
    }
    // Each list holds all the current touches, so only the newest is worth keeping. The emulated
    // mouse events above are not merged this way.
    touchEvents.clear();
    touchEvents.add(touches);
}

void Window::queueControllerEvent(int type, int button)
{
    controllerEvents.add(ControllerInputEvent{type, button});
}

void Window::queueControllerAxisEvent(int type, int axis, float value)
{
    controllerAxisEvents.add(ControllerAxisInputEvent{type, axis, value});
}

void Window::enterMainLoop()
{
    fps = 0;
    fpsFrameCount = 0;
    fpsTimer = 0.0f;
    // An end asked for before the loop (by a script of the game's start) is kept: then no frame runs.
    while (running)
    {
        if (!updateOneFrame())
            running = false;
        // Looked up after the frame, because destroying the window during it sets the delegate to
        // null.
        if (updateDelegate)
            updateDelegate->onPresent();
    }
}

// Also called by Win32_Window with a step of 0 while the window is being resized, which redraws
// the game without advancing its time.
bool Window::performUpdate(float timeDelta)
{
    if (framesHeld())
    {
        // Asked for inside a script's call (a switch's reset, a size the system reports meanwhile): the frame's
        // end would free and switch what the caller still holds. The frame in progress, or the next, draws.
        stratum::Log::writePlain(logTag, "A frame asked for inside a script's call is left to the game's own frame.");
        return true;
    }
    // A limit of 0 or less turns the cap off.
    if (timeDeltaMaxLimit > 0.0f && timeDelta >= timeDeltaMaxLimit)
        timeDelta = timeDeltaMaxLimit;
    fpsTimer += timeDelta;
    if (fpsTimer > 0.0f)
    {
        ++fpsFrameCount;
        if (fpsTimer >= fpsResolution)
        {
            // Rounded up: 31 frames in 0.51 s are about 60.8 a second and show as 61. The timer
            // adds up the capped steps, so the rate is measured in game time.
            fps = static_cast<int>(std::ceil(static_cast<float>(fpsFrameCount) / fpsTimer));
            fpsTimer = 0.0f;
            fpsFrameCount = 0;
        }
    }
    else
    {
        // No time has been counted since the last reading, as when an unfocused window keeps
        // delivering steps of 0.
        fps = 0;
        fpsFrameCount = 0;
    }
    if (updateDelegate)
        return updateDelegate->onUpdate(timeDelta);
    if (mainRenderSystem)
        mainRenderSystem->clear(true, false);
    return true;
}

float Window::calculateTimeDelta()
{
    const double t = timer.getTime();
    // From milliseconds to seconds. The first call measures from the timer's own start, since
    // lastTime begins at 0.
    const double d = (t - timer.lastTime) * 0.001;
    timer.currentTime = t;
    timer.lastTime = t;
    timer.timeDelta = d;
    // The times were stored above even without focus, so the time spent away is not delivered as
    // one large step on return.
    if (!focused)
        return 0.0f;
    return d > LongGap ? LongGapStep : static_cast<float>(d);
}

void Window::applyResolution(int width, int height, bool value)
{
    stratum::Log::writePlain(logTag, stratum::format("Setting window resolution: (%d,%d); fullscreen: %s", width,
                                                     height, value ? "yes" : "no"));
    // The render system goes first, so that the delegate is told of the new size after the
    // renderer has been given it.
    if (mainRenderSystem)
        mainRenderSystem->setResolution(width, height, value);
    if (systemDelegate)
        systemDelegate->onWindowSizeChanged(width, height, value);
}

Cursor* Window::createCursor()
{
    stratum::Log::warning(logTag, stratum::format("Cursors are not available in '%s'.", name.c_str()));
    return nullptr;
}

void Window::refreshCursor() {}

void Window::setInputMode(int mode)
{
    Window* window = mainWindow;
    if (!window)
        return;
    // Translated before the comparison: with TOUCH mapped to MOUSE, a touch in mouse mode changes
    // nothing and is not reported.
    const auto translated = window->inputModeTranslations.find(mode);
    if (translated != window->inputModeTranslations.end())
        mode = translated->second;
    if (mode == window->inputMode)
        return;
    window->inputMode = mode;
    stratum::Log::writePlain(logTag, "Changing Input Mode to: " + InputMode::getName(mode));
    if (mode == InputMode::CONTROLLER)
        window->cursorPosition.set(ParkedCursor, ParkedCursor);
    if (window->systemDelegate)
        window->systemDelegate->onInputModeChanged(mode);
}

void Window::setFullscreen(bool value)
{
    Window* window = mainWindow;
    if (!window)
        return;
    const planar::Vector2 display = getSystemInfo().displayResolution;
    int width = static_cast<int>(std::floor(display.x + 0.5f));
    int height = static_cast<int>(std::floor(display.y + 0.5f));
    if (!value)
    {
        // With a factor of 0.5, a 1920 x 1080 display gives a window of 960 x 540.
        width = static_cast<int>(width * window->options.defaultWindowModeResolutionFactor);
        height = static_cast<int>(height * window->options.defaultWindowModeResolutionFactor);
    }
    window->setResolution(width, height, value);
    // Must follow the call: Win32_Window::setResolution compares with the old value to see whether
    // anything changes, and to centre a window that leaves fullscreen.
    window->fullscreen = value;
}

// The caller owns the returned cursor. Null means no main window, no matching file, a window
// without cursor support or a file that failed to load.
Cursor* Window::createCursorFromFile(const stratum::String& filename)
{
    Window* window = mainWindow;
    if (!window)
        return nullptr;
    const stratum::String path = window->findCursorFile(filename);
    if (path == "")
        return nullptr;
    Cursor* result = window->createCursor();
    if (result && !result->load(path))
    {
        delete result;
        return nullptr;
    }
    return result;
}

} // namespace lumen
