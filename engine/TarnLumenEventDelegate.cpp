#include "engine/TarnLumenEventDelegate.h"

#include <algorithm>
#include <exception>

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/EngineLog.h"
#include "engine/lua/LuaInterface.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "host/sys/Signals.h"
#include "host/window/Platform.h"
#include "platform/RenderSystem.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn
{
bool mouseDownForTouch = false;
TarnLumenEventDelegate eventDelegate;
} // namespace tarn

namespace
{

using tarn::LOG_TAG;

// Runs the forwarding; an engine failure that leaves the UI controller is fatal. False when it threw.
template <typename Action> bool guarded(Action&& action)
{
    try
    {
        action();
        return true;
    }
    catch (const stratum::_Exception& e)
    {
        // After a termination signal the failure is most likely the interruption of a script the signal armed; the
        // game quits at its next frame in any case, so it ends the way the signal asked, with the failure logged.
        if (host::sys::terminationSignal() != 0)
        {
            stratum::Log::warning(LOG_TAG, "Failure while quitting on a signal: " + e.getMessage());
            return false;
        }
        tarn::reportFatalException(e);
        return false;
    }
    catch (const std::exception& e)
    {
        // Out of memory and the standard library's failures end the game with the same log line and box.
        tarn::reportFatalException(
            stratum::_Exception(stratum::String("Unexpected failure: ") + e.what(), __FILE__, __LINE__));
        return false;
    }
}

const char* inputModeName(int mode)
{
    switch (mode)
    {
    case 0:
        return "mouse";
    case 1:
        return "touch";
    case 2:
        return "controller";
    default:
        return "unknown";
    }
}

} // namespace

TarnLumenEventDelegate::~TarnLumenEventDelegate() = default;

void TarnLumenEventDelegate::onMouseDown(int button)
{
    if (tarn::ui == nullptr)
    {
        return;
    }
    guarded(
        [&]
        {
            tarn::ui->onPointerPressed(0.0f, 0.0f, button);
            // The multitouch debug cursor makes its own touches from the mouse.
            if (!tarn::ui->isSimulatingMultiTouch())
            {
                tarn::mouseDownForTouch = true;
                emulateTouch(true);
            }
        });
}

void TarnLumenEventDelegate::onMouseUp(int button)
{
    if (tarn::ui == nullptr)
    {
        return;
    }
    guarded(
        [&]
        {
            tarn::ui->onPointerReleased(0.0f, 0.0f, button);
            if (!tarn::ui->isSimulatingMultiTouch())
            {
                tarn::mouseDownForTouch = false;
            }
            if (tarn::ui->getIdiom() != 1)
            {
                onTouch(harray<planar::Vector2>());
            }
        });
}

void TarnLumenEventDelegate::onMouseCancel(int button)
{
    if (tarn::ui != nullptr)
    {
        guarded([&] { tarn::ui->onPointerCanceled(button); });
    }
}

void TarnLumenEventDelegate::onMouseMove()
{
    if (tarn::ui == nullptr)
    {
        return;
    }
    guarded(
        [&]
        {
            tarn::ui->onPointerMoved(0.0f, 0.0f);
            // A wheel zoom in progress is not taken for a finger.
            if (tarn::mouseDownForTouch && tarn::ui->getCameraMode() != 3)
            {
                emulateTouch(true);
            }
        });
}

void TarnLumenEventDelegate::onMouseScroll(float x, float y)
{
    if (tarn::ui != nullptr)
    {
        guarded([&] { tarn::ui->onMouseScroll(x, y); });
    }
}

void TarnLumenEventDelegate::onKeyDown(int keyCode)
{
    if (tarn::ui != nullptr)
    {
        guarded([&] { tarn::ui->onKeyDown(keyCode); });
    }
}

void TarnLumenEventDelegate::onKeyUp(int keyCode)
{
    if (tarn::ui != nullptr)
    {
        guarded([&] { tarn::ui->onKeyUp(keyCode); });
    }
}

void TarnLumenEventDelegate::onChar(unsigned int charCode)
{
    if (tarn::ui != nullptr)
    {
        guarded([&] { tarn::ui->onChar(charCode); });
    }
}

void TarnLumenEventDelegate::onTouch(const harray<planar::Vector2>& touches)
{
    if (tarn::ui == nullptr)
    {
        return;
    }
    guarded(
        [&]
        {
            // Window pixels into the UI root's rectangle.
            harray<planar::Vector2> points = touches;
            lumenui::Object* root = tarn::ui->getRootObject();
            const int width = lumen::mainWindow != nullptr ? lumen::mainWindow->getWidth() : 0;
            const int height = lumen::mainWindow != nullptr ? lumen::mainWindow->getHeight() : 0;
            if (root != nullptr && width > 0 && height > 0)
            {
                const planar::Rectangle rect = root->getRect();
                for (planar::Vector2& point : points)
                {
                    point.x = point.x * rect.w / width + rect.x;
                    point.y = point.y * rect.h / height + rect.y;
                }
            }
            tarn::ui->onTouch(points);
        });
}

bool TarnLumenEventDelegate::onUpdate(float timeDelta)
{
    if (tarn::ui == nullptr)
    {
        return true;
    }
    timeDelta = std::min(timeDelta, MAX_TIME_STEP);
    retryTimer -= timeDelta;
    if (retryTimer < 0.0f)
    {
        retryTimer = 1.0f;
        if (pendingInputMode != NO_PENDING_MODE)
        {
            stratum::Log::writePlain(LOG_TAG, "Calling defered input mode changed event");
            const int mode = pendingInputMode;
            pendingInputMode = NO_PENDING_MODE;
            onInputModeChanged(mode);
        }
    }
    const int signal = host::sys::terminationSignal();
    const std::string displayLost = signal == 0 ? host::window::platform().displayLost() : std::string();
    if (signal != 0 || !displayLost.empty())
    {
        // Ended from outside, or the display went away: the way a closing window ends the game, with no question
        // to the player (nobody could see or answer it without a display), saving first.
        stratum::Log::writePlain(LOG_TAG, signal != 0 ? stratum::String("Quitting on ") + host::sys::signalName(signal)
                                                      : stratum::String("Quitting: ") + displayLost.c_str());
        // The request may have come while no script ran: its interruption must not hit the quit path's scripts.
        LuaInterface::clearInterruption();
        guarded([] { tarn::ui->onWindowClose(false); });
        if (lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->terminateMainLoop();
        }
        return true;
    }
    guarded(
        [&]
        {
            tarn::ui->update(timeDelta);
            tarn::ui->draw();
        });
    // No engine or script frame is on the stack: what scripts destroyed this frame is freed here.
    lumenui::freeRetiredObjects();
    return true;
}

bool TarnLumenEventDelegate::onQuit(bool canCancel)
{
    if (tarn::ui == nullptr)
    {
        return true;
    }
    bool answer = true;
    guarded([&] { answer = tarn::ui->onWindowClose(canCancel); });
    return answer;
}

void TarnLumenEventDelegate::onWindowSizeChanged(int width, int height, bool)
{
    const planar::Rectangle rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    lumenui::setViewport(rect);
    if (lumen::mainRenderSystem != nullptr)
    {
        lumen::mainRenderSystem->setViewport(rect);
        lumen::mainRenderSystem->setOrthoProjection(rect);
    }
    if (tarn::ui == nullptr)
    {
        stratum::Log::writePlain(LOG_TAG, "Ignoring onWindowSizeChanged call, ui is NULL");
        return;
    }
    guarded([&] { tarn::ui->onWindowSizeChanged(static_cast<float>(width), static_cast<float>(height)); });
}

void TarnLumenEventDelegate::onWindowFocusChanged(bool focused)
{
    if (tarn::ui != nullptr)
    {
        guarded([&] { tarn::ui->onFocusChanged(focused); });
    }
}

void TarnLumenEventDelegate::onInputModeChanged(int mode)
{
    lumenui::hoverEffectEnabled = mode != 1;
    const stratum::String name = inputModeName(mode);
    if (tarn::ui == nullptr)
    {
        stratum::Log::writePlain(LOG_TAG,
                                 "input mode changed: " + name + ". UI not initialised at this state, queing callback");
        pendingInputMode = mode;
        return;
    }
    bool taken = false;
    if (guarded([&] { taken = tarn::ui->onInputModeChanged(mode); }) && taken)
    {
        stratum::Log::writePlain(LOG_TAG, "input mode changed: " + name);
        return;
    }
    stratum::Log::writePlain(LOG_TAG, "input mode changed: " + name +
                                          ". Warning: UI didn't process the change at this time, defering call");
    pendingInputMode = mode;
}

stratum::String TarnLumenEventDelegate::getPendingInputMode() const
{
    return pendingInputMode != NO_PENDING_MODE ? stratum::String(inputModeName(pendingInputMode)) : stratum::String();
}

void TarnLumenEventDelegate::onLowMemoryWarning()
{
    if (tarn::ui != nullptr)
    {
        guarded([&] { tarn::ui->onLowMemoryWarning(); });
    }
}

void TarnLumenEventDelegate::emulateTouch(bool pressed)
{
    if (tarn::ui == nullptr || tarn::ui->getIdiom() == 1)
    {
        return;
    }
    harray<planar::Vector2> touches;
    if (pressed && lumen::mainWindow != nullptr)
    {
        touches.add(lumen::mainWindow->getCursorPosition());
    }
    onTouch(touches);
}
