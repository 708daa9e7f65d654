// SDL windows, cursors and event distribution.
#include "host/window/SdlPlatform.h"

#include "host/window/Cursor.h"
#include "host/window/DisplayLoss.h"
#include "host/window/X11State.h"

#include <SDL.h>

#include <cstring>

namespace host::window
{
namespace
{

// One SDL cursor per frame; empty when the video driver cannot show colour cursors (the image is kept anyway).
class SdlCursor : public Cursor
{
public:
    explicit SdlCursor(CursorImage image) : Cursor(std::move(image)) {}
    explicit SdlCursor(SDL_Cursor* system) : Cursor(CursorImage{})
    {
        if (system)
            shapes.push_back(system);
    }
    ~SdlCursor() override
    {
        for (SDL_Cursor* c : shapes)
            SDL_FreeCursor(c);
    }
    std::vector<SDL_Cursor*> shapes;
};

SDL_Cursor* shapeFor(const Cursor* cursor, std::size_t step)
{
    const auto* sdl = static_cast<const SdlCursor*>(cursor);
    if (sdl->shapes.empty())
        return nullptr;
    const auto& steps = cursor->image().steps;
    std::size_t frame = step < steps.size() ? static_cast<std::size_t>(steps[step].frame) : 0;
    if (frame >= sdl->shapes.size())
        frame = 0;
    return sdl->shapes[frame];
}

// The variables that choose and name the display, as they are set, for a failure's message: a player whose game
// cannot open a window learns which one to look at.
std::string displayVariables()
{
    std::string said;
    for (const char* name : {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY"})
    {
        const char* value = SDL_getenv(name);
        if (value == nullptr && std::strcmp(name, "SDL_VIDEODRIVER") == 0)
            continue;
        said += said.empty() ? " (" : ", ";
        said += value != nullptr ? std::string(name) + "=" + value : std::string(name) + " is not set";
    }
    return said + ")";
}

} // namespace

SdlPlatform::SdlPlatform()
{
    // The game decides what closing its window means; SDL must not turn it into a second quit request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that activates the window is the player's click like any other (SDL drops its press by default).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

SdlPlatform::~SdlPlatform()
{
    for (auto& [id, w] : windows)
        w->owner = nullptr;
    arrow.reset();
    // A lost display's connections cannot be closed: Xlib ends the process on the attempt, with exit code 1.
    if (videoReady && displayLossCause().empty())
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlPlatform::ensureVideo(std::string& error)
{
    if (!videoReady)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            error = std::string("cannot start the video system: ") + SDL_GetError() + displayVariables();
            return false;
        }
        videoReady = true;
    }
    return true;
}

std::unique_ptr<Window> SdlPlatform::createWindow(const WindowParams& params, std::string& error)
{
    if (!ensureVideo(error))
        return nullptr;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (params.style.frame == Style::Frame::Resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    // Fullscreen is the desktop's own mode: a window manager gives the window its fullscreen state (and lifts a
    // fixed window's size limits); without one the window's size and place cover the display.
    if (params.style.frame == Style::Frame::Borderless)
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The graphics device draws with OpenGL into this window; without GL the window can still exist.
    SDL_Window* w = SDL_CreateWindow(params.title.c_str(), params.x, params.y, params.width, params.height,
                                     flags | SDL_WINDOW_OPENGL);
    if (!w)
        w = SDL_CreateWindow(params.title.c_str(), params.x, params.y, params.width, params.height, flags);
    if (!w)
    {
        error = std::string("cannot create the window: ") + SDL_GetError() + displayVariables();
        return nullptr;
    }
    auto made = std::make_unique<SdlWindow>(*this, w);
    made->topmostAsked = params.style.topmost;
    made->fullscreenAsked = params.style.frame == Style::Frame::Borderless;
    made->fullscreenSettled = !made->fullscreenAsked;
    // The window manager's own changes of the window's state come only as X events.
    made->x11Window = x11WindowOf(w);
    watchDisplayConnection(w);
    return made;
}

std::unique_ptr<Cursor> SdlPlatform::makeCursor(CursorImage image, std::string& error)
{
    if (!ensureVideo(error))
        return nullptr;
    auto cursor = std::make_unique<SdlCursor>(std::move(image));
    for (const CursorFrame& f : cursor->image().frames)
    {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(f.rgba.data()), f.width,
                                                                  f.height, 32, f.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (!surface)
        {
            error = std::string("cannot make the cursor image: ") + SDL_GetError();
            return nullptr;
        }
        SDL_Cursor* shape = SDL_CreateColorCursor(surface, f.hotX, f.hotY);
        SDL_FreeSurface(surface);
        if (!shape)
        {
            // Drivers without pointer support (offscreen) cannot show it; the cursor still exists.
            for (SDL_Cursor* c : cursor->shapes)
                SDL_FreeCursor(c);
            cursor->shapes.clear();
            break;
        }
        cursor->shapes.push_back(shape);
    }
    return cursor;
}

const Cursor* SdlPlatform::arrowCursor()
{
    if (!arrow)
    {
        std::string error;
        SDL_Cursor* system = ensureVideo(error) ? SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW) : nullptr;
        arrow = std::make_unique<SdlCursor>(system);
    }
    return arrow.get();
}

void SdlPlatform::setCursor(const Cursor* cursor)
{
    if (cursor == current)
        return;
    current = cursor;
    if (!videoReady)
        return;
    if (!cursor)
    {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    cursorSetAt = SDL_GetTicks64();
    cursorStep = 0;
    showStep(0);
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlPlatform::showStep(std::size_t step)
{
    if (SDL_Cursor* shape = shapeFor(current, step))
        SDL_SetCursor(shape);
    else
        SDL_SetCursor(SDL_GetDefaultCursor());
}

Extent SdlPlatform::displaySize()
{
    // The bounds, not the display mode: a mode counts pixels, which on a scaled desktop are more than the units a
    // window's size is given in.
    std::string error;
    SDL_Rect bounds;
    if (!ensureVideo(error) || SDL_GetDisplayBounds(0, &bounds) != 0)
        return {0, 0};
    return {bounds.w, bounds.h};
}

std::string SdlPlatform::displayLost()
{
    return displayLossCause();
}

std::string SdlPlatform::systemName()
{
    SDL_version version;
    SDL_GetVersion(&version);
    std::string name = "SDL " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                       std::to_string(version.patch);
    std::string error;
    const char* driver = ensureVideo(error) ? SDL_GetCurrentVideoDriver() : nullptr;
    return name + (driver != nullptr ? std::string(", video driver ") + driver : ", no video (" + error + ")");
}

void SdlPlatform::pollEvents()
{
    if (!videoReady)
        return;
    SDL_PumpEvents();
    SDL_Event events[64];
    int count;
    while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
    {
        for (int i = 0; i < count; ++i)
        {
            if (events[i].type == SDL_SYSWMEVENT)
            {
                followWindowManager(events[i]);
                continue;
            }
            // A compositor gone is no player closing the window: the game stops as on a termination request,
            // asking nobody (a script's question could never be answered).
            if (events[i].type == SDL_QUIT && !windows.empty() &&
                displayConnectionLost(windows.begin()->second->window))
                continue;
            const std::uint32_t id = eventWindowId(events[i]);
            for (auto& [windowId, w] : windows)
            {
                if (id != 0 && id != windowId)
                    continue;
                if (events[i].type == SDL_WINDOWEVENT && (events[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                                          events[i].window.event == SDL_WINDOWEVENT_FOCUS_LOST))
                    w->followFocus(events[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                TranslateContext context;
                context.keymod = static_cast<std::uint16_t>(SDL_GetModState());
                SDL_GetWindowSize(w->window, &context.clientWidth, &context.clientHeight);
                w->scratch.clear();
                translateEvent(events[i], context, w->touch, w->scratch);
                for (const Message& m : w->scratch)
                    w->post(m);
            }
        }
    }
    if (current && current->image().steps.size() > 1)
    {
        const std::size_t step = current->stepAt(SDL_GetTicks64() - cursorSetAt);
        if (step != cursorStep)
        {
            cursorStep = step;
            showStep(step);
        }
    }
}

void SdlPlatform::followWindowManager(const SDL_Event& event)
{
    // Only the game's own windows are read: any window of the display may send a state change.
    const unsigned long x11Window = windowStateChangeOf(event);
    if (x11Window == 0 || !displayLossCause().empty())
        return;
    for (auto& [windowId, w] : windows)
    {
        if (w->x11Window == x11Window)
        {
            const WindowManagerState state = readWindowManagerState(event);
            w->followFullscreenState(state.fullscreen, state.hidden);
        }
    }
}

SdlWindow::SdlWindow(SdlPlatform& platform, SDL_Window* w) : owner(&platform), window(w), id(SDL_GetWindowID(w))
{
    owner->windows[id] = this;
}

SdlWindow::~SdlWindow()
{
    setProcedure(nullptr);
    destroy();
}

Extent SdlWindow::clientSize() const
{
    Extent e;
    if (window)
        SDL_GetWindowSize(window, &e.width, &e.height);
    return e;
}

Extent SdlWindow::systemDrawableSize() const
{
    Extent e;
    if (window)
        SDL_GL_GetDrawableSize(window, &e.width, &e.height);
    return e;
}

Point SdlWindow::position() const
{
    Point p;
    if (window)
        SDL_GetWindowPosition(window, &p.x, &p.y);
    return p;
}

void SdlWindow::setTitle(const std::string& title)
{
    if (window)
        SDL_SetWindowTitle(window, title.c_str());
}

void SdlWindow::followFullscreenState(bool fullscreen, bool hidden)
{
    // Minimised or hidden, the window's state is no request to leave fullscreen: SDL leaves fullscreen as the window
    // is minimised (writing the state over, without fullscreen, while the window is unmapped) and asks for it again
    // as it comes back, which is awaited as any request is.
    if (hidden || (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0)
    {
        if (fullscreenAsked)
            fullscreenSettled = false;
        return;
    }
    wmFullscreen = fullscreen;
    if (fullscreen == fullscreenAsked)
    {
        fullscreenSettled = true;
        return;
    }
    // Until the window manager has shown the state last asked for, a different one is that request in flight.
    if (!fullscreenSettled)
        return;
    fullscreenAsked = fullscreen;
    Message m;
    m.kind = MessageKind::Fullscreen;
    m.x = fullscreen ? 1 : 0;
    post(m);
}

void SdlWindow::setStyle(const Style& style)
{
    if (!window)
        return;
    const bool fullscreen = style.frame == Style::Frame::Borderless;
    if (fullscreen != fullscreenAsked)
    {
        fullscreenAsked = fullscreen;
        fullscreenSettled = wmFullscreen == fullscreen;
    }
    fullscreenStyle = fullscreen;
    // Out of the fullscreen state first, so that the frame and the size limits of a window come back.
    if (!fullscreen && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0)
        SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, style.frame == Style::Frame::Borderless ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window, style.frame == Style::Frame::Resizable ? SDL_TRUE : SDL_FALSE);
    topmostAsked = style.topmost;
    followFocus((SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0);
}

void SdlWindow::followFocus(bool focused)
{
    // Topmost only while the window has the focus: above everything it would hide the program the player switched
    // to, and keep the keys typed there out of sight.
    const bool above = topmostAsked && focused;
    // Asked again at every gain of the focus: SDL writes the window manager's state over while the window is
    // unmapped (minimised).
    // Nothing is asked of a lost display (its window's destruction takes the focus away too).
    if (!window || (!above && !aboveAsked) || !displayLossCause().empty())
        return;
    aboveAsked = above;
    if (!askAbove(window, x11Window, above))
        SDL_SetWindowAlwaysOnTop(window, above ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::setGeometry(int x, int y, int width, int height)
{
    if (!window)
        return;
    // Placed and sized first: without a window manager nobody else covers the display with the window.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0)
    {
        SDL_SetWindowPosition(window, x, y);
        SDL_SetWindowSize(window, width, height);
        if (fullscreenStyle)
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    const Extent e = clientSize();
    deliverSize(SizeKind::Restored, e.width, e.height);
}

void SdlWindow::show()
{
    if (!window)
        return;
    SDL_ShowWindow(window);
    const Extent e = clientSize();
    deliverSize(SizeKind::Restored, e.width, e.height);
}

Point SdlWindow::cursorPosition() const
{
    Point p;
    if (!window)
        return p;
    if (SDL_GetMouseFocus() == window)
    {
        SDL_GetMouseState(&p.x, &p.y);
        return p;
    }
    // Outside the window only the desktop position is known.
    SDL_GetGlobalMouseState(&p.x, &p.y);
    const Point origin = position();
    return {p.x - origin.x, p.y - origin.y};
}

void SdlWindow::setCapture(bool capture)
{
    if (window)
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::fetch()
{
    if (owner)
        owner->pollEvents();
}

void SdlWindow::destroyNative()
{
    if (owner)
    {
        owner->windows.erase(id);
        owner = nullptr;
    }
    if (window)
    {
        // A lost display's window is left to the process's end: SDL's X11 hide, on the way to destroying it, waits
        // for the server's unmap notice without end.
        if (displayLossCause().empty())
            SDL_DestroyWindow(window);
        window = nullptr;
    }
}

} // namespace host::window
