// lumen::Win32_Window: creation, styles, fullscreen, the message pump and the message table.
#include "platform/Win32_Window.h"

#include "base/hlog.h"
#include "host/window/Keys.h"
#include "host/window/Message.h"
#include "host/window/Platform.h"
#include "platform/FrameHold.h"
#include "platform/RenderSystem.h"
#include "platform/Win32_Cursor.h"
#include "platform/lumen.h"

#include <string>

namespace lumen
{
namespace
{

// Mouse moves outside a gesture that bring the input mode back to the mouse.
constexpr int MovesForMouseMode = 10;
constexpr int TwoFingerTapButton = 7;

host::window::Style styleFor(bool fullscreen, bool resizable)
{
    host::window::Style style;
    if (fullscreen)
    {
        style.frame = host::window::Style::Frame::Borderless;
        style.topmost = true;
    }
    else
    {
        style.frame = resizable ? host::window::Style::Frame::Resizable : host::window::Style::Frame::Fixed;
    }
    return style;
}

Win32_Window* mainWin32Window()
{
    return dynamic_cast<Win32_Window*>(mainWindow);
}

} // namespace

Win32_Window::Win32_Window()
{
    name = "Win32";
    cursorExtensions.add(".ani");
    cursorExtensions.add(".cur");
}

Win32_Window::~Win32_Window()
{
    Win32_Window::destroy();
}

bool Win32_Window::create(int width, int height, bool fullscreen, const stratum::String& title, Options options)
{
    if (!Window::create(width, height, fullscreen, title, options))
        return false;
    inputMode = InputMode::MOUSE;
    host::window::Platform& platform = host::window::platform();
    defaultCursor = platform.arrowCursor();
    const host::window::Extent screen = platform.displaySize();
    host::window::WindowParams params;
    params.title = title;
    params.style = styleFor(fullscreen, options.resizable);
    if (fullscreen && screen.width > 0 && screen.height > 0)
    {
        // Fullscreen is a borderless window over the whole desktop, at the desktop's display mode.
        params.width = screen.width;
        params.height = screen.height;
    }
    else
    {
        params.width = width;
        params.height = height;
        if (!fullscreen)
        {
            params.x = (screen.width - width) / 2;
            params.y = (screen.height - height) / 2;
        }
    }
    std::string error;
    hwnd = platform.createWindow(params, error);
    if (!hwnd)
    {
        stratum::Log::error(logTag, stratum::String("Could not create window: ") + error);
        creationError = error;
        created = false;
        return false;
    }
    hwnd->setProcedure(&Win32_Window::processWindowMessage);
    hwnd->show();
    platform.setCursor(defaultCursor);
    setCursorVisible(true);
    fpsCounter = options.fpsCounter;
    return true;
}

bool Win32_Window::destroy()
{
    const bool result = Window::destroy();
    if (result && hwnd)
    {
        // The host delivers deactivation and Destroy now; the window is no longer created, so they are ignored.
        hwnd->destroy();
        hwnd.reset();
    }
    return result;
}

void Win32_Window::setTitle(const stratum::String& value)
{
    if (fpsCounter)
    {
        const stratum::String caption = value + stratum::format(" [FPS: %d]", fps);
        if (caption == lastTitle)
            return;
        lastTitle = caption;
        if (hwnd)
            hwnd->setTitle(caption);
    }
    else if (hwnd)
    {
        hwnd->setTitle(value);
    }
    title = value;
}

bool Win32_Window::isCursorVisible()
{
    // A hidden game cursor still shows over the frame and the desktop.
    return cursorVisible || !isCursorInside();
}

void Win32_Window::setResolution(int width, int height, bool value)
{
    if (!hwnd)
        return;
    if (value == fullscreen && width == hwnd->clientSize().width && height == hwnd->clientSize().height)
        return;
    // The size messages the switch delivers at once are answered by the applyResolution below. Answering them as a
    // frame would run the game inside the caller, often a script, and free what it destroyed under it.
    struct Switching
    {
        bool& flag;
        const bool was;
        ~Switching() { flag = was; }
    } switchingNow{switching, switching};
    switching = true;
    hwnd->setStyle(styleFor(value, options.resizable));
    const host::window::Extent screen = host::window::platform().displaySize();
    if (value)
    {
        if (screen.width > 0 && screen.height > 0)
        {
            width = screen.width;
            height = screen.height;
        }
        hwnd->setGeometry(0, 0, width, height);
    }
    else
    {
        host::window::Point origin = hwnd->position();
        if (fullscreen)
            origin = {(screen.width - width) / 2, (screen.height - height) / 2};
        hwnd->setGeometry(origin.x, origin.y, width, height);
    }
    hwnd->show();
    fullscreen = value;
    applyResolution(getWidth(), getHeight(), value);
}

// In drawable pixels, like the back buffer and the cursor: under a scaled desktop a window of a given size has
// more pixels than desktop units.
int Win32_Window::getWidth()
{
    return hwnd ? hwnd->drawableSize().width : 0;
}

int Win32_Window::getHeight()
{
    return hwnd ? hwnd->drawableSize().height : 0;
}

void* Win32_Window::getBackendId()
{
    return hwnd.get();
}

stratum::String Win32_Window::getBackendName()
{
    return host::window::platform().systemName();
}

void Win32_Window::presentFrame() {}

bool Win32_Window::updateOneFrame()
{
    if (hwnd && systemPointerFollowed)
    {
        const host::window::Point p = hwnd->toDrawable(hwnd->cursorPosition());
        cursorPosition.set(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    checkEvents();
    const bool result = Window::updateOneFrame();
    if (fpsCounter)
        setTitle(title);
    return result;
}

void Win32_Window::checkEvents()
{
    if (hwnd)
        hwnd->pump(MaxMessagesPerPump);
    Window::checkEvents();
}

Cursor* Win32_Window::createCursor()
{
    return new Win32_Cursor();
}

void Win32_Window::refreshCursor()
{
    host::window::Platform& platform = host::window::platform();
    if (!isCursorVisible())
    {
        platform.setCursor(nullptr);
        return;
    }
    const auto* custom = dynamic_cast<Win32_Cursor*>(cursor);
    platform.setCursor(custom && custom->getHandle() ? custom->getHandle() : defaultCursor);
}

void Win32_Window::processWindowMessage(const host::window::Message& m)
{
    using host::window::MessageKind;
    using host::window::SizeKind;
    Win32_Window* w = mainWin32Window();
    if (!w || !w->created)
        return;
    switch (m.kind)
    {
    case MessageKind::Size:
        // Follow the frame while the user drags it; the size of the first show and a minimise change nothing. A
        // fullscreen window follows too: the system may finish the switch after it was asked for (X11's window
        // managers do), or the display may change under it. The sizes a switch causes at once are its own.
        if (!w->switching &&
            ((!w->fullscreen &&
              (w->sizeMoving || m.size == SizeKind::Maximized || (m.size == SizeKind::Restored && !w->firstSize))) ||
             (w->fullscreen && m.size != SizeKind::Minimized && !w->firstSize)))
        {
            w->applyResolution(w->getWidth(), w->getHeight(), w->fullscreen);
            w->performUpdate(0.0f);
            // While frames are held the update drew nothing (performUpdate says so): nothing new to present.
            if (mainRenderSystem && !framesHeld())
                mainRenderSystem->presentFrame();
        }
        w->firstSize = false;
        break;
    case MessageKind::Fullscreen:
        // The window manager's fullscreen (a key of the desktop, a tool) is the game's own switch: the same
        // window, the same picture, and the game knows of it.
        if ((m.x != 0) != w->fullscreen)
        {
            stratum::Log::writePlain(logTag, m.x != 0 ? "The window manager made the window fullscreen"
                                                      : "The window manager took the window out of fullscreen");
            w->setFullscreen(m.x != 0);
        }
        break;
    case MessageKind::EnterSizeMove:
        w->sizeMoving = true;
        break;
    case MessageKind::ExitSizeMove:
        w->sizeMoving = false;
        break;
    default:
        break;
    }
    processWindowMessageInner(m);
}

void Win32_Window::requestClose()
{
    if (handleQuitRequest(true))
        terminateMainLoop();
}

void Win32_Window::handleKeyDown(int key)
{
    if (altHeld)
    {
        if (key == host::window::key::F4)
        {
            requestClose();
            return;
        }
        if (key == host::window::key::Return)
        {
            toggleHotkeyFullscreen();
            return;
        }
    }
    queueKeyEvent(KeyEventType::KEY_DOWN, key, 0);
}

planar::Vector2 Win32_Window::pointerOf(const host::window::Message& m) const
{
    const host::window::Point p = hwnd ? hwnd->toDrawable({m.x, m.y}) : host::window::Point{m.x, m.y};
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

void Win32_Window::processWindowMessageInner(const host::window::Message& m)
{
    using host::window::Gesture;
    using host::window::MessageKind;
    namespace key = host::window::key;
    Win32_Window* w = mainWin32Window();
    if (!w || !w->created)
        return;
    // The frame's cursor, for the gestures, whose messages carry no position; mouse messages carry their own.
    const planar::Vector2 at = w->cursorPosition;
    const planar::Vector2 pointer = w->pointerOf(m);
    switch (m.kind)
    {
    case MessageKind::Destroy:
        w->terminateMainLoop();
        break;
    case MessageKind::Activate:
        if (m.activation == host::window::Active || m.activation == host::window::ClickActive)
        {
            w->handleFocusChangeEvent(true);
        }
        else
        {
            w->altHeld = false;
            w->handleFocusChangeEvent(false);
        }
        break;
    case MessageKind::Close:
        w->requestClose();
        break;
    case MessageKind::SetCursor:
    {
        host::window::Platform& platform = host::window::platform();
        if (!w->isCursorVisible())
        {
            platform.setCursor(nullptr);
        }
        else if (m.inClient)
        {
            const auto* custom = dynamic_cast<Win32_Cursor*>(w->cursor);
            const host::window::Cursor* shape = custom ? custom->getHandle() : w->defaultCursor;
            if (platform.currentCursor() != shape)
                platform.setCursor(shape);
        }
        break;
    }
    case MessageKind::KeyDown:
        w->handleKeyDown(m.key);
        break;
    case MessageKind::SysKeyDown:
        if (m.key == key::Menu)
        {
            w->altHeld = true;
            w->queueKeyEvent(KeyEventType::KEY_DOWN, m.key, 0);
        }
        else
        {
            w->handleKeyDown(m.key);
        }
        break;
    case MessageKind::KeyUp:
        w->queueKeyEvent(KeyEventType::KEY_UP, m.key, 0);
        break;
    case MessageKind::SysKeyUp:
        if (m.key == key::Menu || m.key == key::Return || m.key == key::F4)
            w->altHeld = false;
        w->queueKeyEvent(KeyEventType::KEY_UP, m.key, 0);
        break;
    case MessageKind::Char:
        w->queueKeyEvent(KeyEventType::KEY_DOWN, 0, m.unit);
        break;
    case MessageKind::MouseMove:
        if (w->gesture)
            w->mouseMoves = 0;
        else if (w->mouseMoves >= MovesForMouseMode)
            w->setInputMode(InputMode::MOUSE);
        else
            ++w->mouseMoves;
        w->queueMouseEvent(MouseEventType::MOUSE_MOVE, pointer.x, pointer.y, 0);
        break;
    case MessageKind::LButtonDown:
    case MessageKind::RButtonDown:
        w->gesture = true;
        w->mouseMoves = 0;
        w->queueMouseEvent(MouseEventType::MOUSE_DOWN, pointer.x, pointer.y,
                           m.kind == MessageKind::LButtonDown ? 1 : 2);
        // Keep the release coming even when it happens outside the window.
        if (!w->fullscreen && w->hwnd)
            w->hwnd->setCapture(true);
        break;
    case MessageKind::LButtonUp:
    case MessageKind::RButtonUp:
        w->gesture = false;
        w->queueMouseEvent(MouseEventType::MOUSE_UP, pointer.x, pointer.y, m.kind == MessageKind::LButtonUp ? 1 : 2);
        if (!w->fullscreen && w->hwnd)
            w->hwnd->setCapture(false);
        break;
    case MessageKind::MouseWheel:
    case MessageKind::MouseHWheel:
    {
        // Fractions of a notch from fine-grained wheels are kept rather than truncated away.
        const float s = -static_cast<float>(m.wheel) / static_cast<float>(host::window::WheelDelta);
        const bool vertical = (m.kind == MessageKind::MouseWheel) != m.shift;
        if (vertical)
            w->queueMouseEvent(MouseEventType::MOUSE_SCROLL, 0.0f, s, 0);
        else
            w->queueMouseEvent(MouseEventType::MOUSE_SCROLL, s, 0.0f, 0);
        break;
    }
    case MessageKind::GestureNotify:
        w->gesture = true;
        w->setInputMode(InputMode::TOUCH);
        break;
    case MessageKind::Gesture:
        if (m.gesture == Gesture::Begin)
        {
            w->gesture = true;
        }
        else if (m.gesture == Gesture::TwoFingerTap)
        {
            w->twoFingerTap = true;
            w->queueMouseEvent(MouseEventType::MOUSE_DOWN, at.x, at.y, TwoFingerTapButton);
        }
        else if (m.gesture == Gesture::End)
        {
            if (w->twoFingerTap)
            {
                w->queueMouseEvent(MouseEventType::MOUSE_UP, at.x, at.y, TwoFingerTapButton);
                w->twoFingerTap = false;
            }
            w->gesture = false;
        }
        break;
    default:
        break;
    }
}

} // namespace lumen
