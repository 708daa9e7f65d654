// The engine's one receiver of the main window's mouse, keyboard, touch, update and system events: each is handed
// on to the UI controller inside the frame's outermost error boundary.
#pragma once

#include "base/hstring.h"
#include "platform/KeyboardDelegate.h"
#include "platform/MouseDelegate.h"
#include "platform/SystemDelegate.h"
#include "platform/TouchDelegate.h"
#include "platform/UpdateDelegate.h"

class TarnLumenEventDelegate : public lumen::MouseDelegate,
                               public lumen::KeyboardDelegate,
                               public lumen::TouchDelegate,
                               public lumen::UpdateDelegate,
                               public lumen::SystemDelegate
{
public:
    // The longest time step one frame hands on, in seconds.
    static constexpr float MAX_TIME_STEP = 0.1f;

    ~TarnLumenEventDelegate() override;

    void onMouseDown(int button) override;
    void onMouseUp(int button) override;
    void onMouseCancel(int button) override;
    void onMouseMove() override;
    void onMouseScroll(float x, float y) override;
    void onKeyDown(int keyCode) override;
    void onKeyUp(int keyCode) override;
    void onChar(unsigned int charCode) override;
    void onTouch(const harray<planar::Vector2>& touches) override;
    // The UI's update with the step capped at MAX_TIME_STEP, then its draw; a refused input mode is retried once
    // a second.
    bool onUpdate(float timeDelta) override;
    bool onQuit(bool canCancel) override;
    void onWindowSizeChanged(int width, int height, bool fullscreen) override;
    void onWindowFocusChanged(bool focused) override;
    void onInputModeChanged(int mode) override;
    void onLowMemoryWarning() override;

    // Off pc, the mouse acts as one finger.
    void emulateTouch(bool pressed);

    // The name of the input mode waiting to be delivered again; "" when none waits.
    stratum::String getPendingInputMode() const;

private:
    static constexpr int NO_PENDING_MODE = -1;

    float retryTimer = 1.0f;
    int pendingInputMode = NO_PENDING_MODE;
};

namespace tarn
{
// The left button is down for touch emulation.
extern bool mouseDownForTouch;
extern TarnLumenEventDelegate eventDelegate;
} // namespace tarn
