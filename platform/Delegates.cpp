// Default behaviour of the event delegates: a debug line for every event nobody implemented.
#include "platform/ControllerDelegate.h"
#include "platform/KeyboardDelegate.h"
#include "platform/MouseDelegate.h"
#include "platform/RenderSystem.h"
#include "platform/SystemDelegate.h"
#include "platform/TouchDelegate.h"
#include "platform/UpdateDelegate.h"
#include "platform/lumen.h"

#include "base/hlog.h"

namespace lumen
{
namespace
{

// The first operand is made a stratum::String so that + joins text; two plain char pointers could
// not be added.
void notImplemented(const char* event)
{
    stratum::Log::debug(logTag, stratum::String("Event ") + event + "() was not implemented.");
}

} // namespace

UpdateDelegate::~UpdateDelegate() = default;

// Logs on every call and answers false, so a delegate that does work here has to override it.
bool UpdateDelegate::onUpdate(float)
{
    notImplemented("onUpdate");
    return false;
}

// Unlike the other defaults this one does real work and logs nothing. An override that still wants
// the frame shown has to present it itself or call this version.
void UpdateDelegate::onPresent()
{
    if (mainRenderSystem)
        mainRenderSystem->presentFrame();
}

KeyboardDelegate::~KeyboardDelegate() = default;

void KeyboardDelegate::onKeyDown(int)
{
    notImplemented("onKeyDown");
}

void KeyboardDelegate::onKeyUp(int)
{
    notImplemented("onKeyUp");
}

void KeyboardDelegate::onChar(unsigned int)
{
    notImplemented("onChar");
}

MouseDelegate::~MouseDelegate() = default;

void MouseDelegate::onMouseDown(int)
{
    notImplemented("onMouseDown");
}

void MouseDelegate::onMouseUp(int)
{
    notImplemented("onMouseUp");
}

void MouseDelegate::onMouseCancel(int)
{
    notImplemented("onMouseCancel");
}

// The event carries no coordinates, so an override has to get the pointer position elsewhere.
void MouseDelegate::onMouseMove()
{
    notImplemented("onMouseMove");
}

void MouseDelegate::onMouseScroll(float, float)
{
    notImplemented("onMouseScroll");
}

TouchDelegate::~TouchDelegate() = default;

void TouchDelegate::onTouch(const harray<planar::Vector2>&)
{
    notImplemented("onTouch");
}

SystemDelegate::~SystemDelegate() = default;

// Answers true where onUpdate's default answers false; an override that wants a different answer
// must return it explicitly.
bool SystemDelegate::onQuit(bool)
{
    notImplemented("onQuit");
    return true;
}

void SystemDelegate::onWindowSizeChanged(int, int, bool)
{
    notImplemented("onWindowSizeChanged");
}

void SystemDelegate::onWindowFocusChanged(bool)
{
    notImplemented("onWindowFocusChanged");
}

void SystemDelegate::onInputModeChanged(int)
{
    notImplemented("onInputModeChanged");
}

void SystemDelegate::onVirtualKeyboardChanged(bool, float)
{
    notImplemented("onVirtualKeyboardChanged");
}

void SystemDelegate::onLowMemoryWarning()
{
    notImplemented("onLowMemoryWarning");
}

// The three handlers of this class are pure virtual, so there is no default to log. The destructor
// still needs a body because every derived destructor calls it.
ControllerDelegate::~ControllerDelegate() = default;

} // namespace lumen
