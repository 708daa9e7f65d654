// lumen::SystemDelegate: receives quit requests, size, focus, input-mode and memory events of the window.
#pragma once

namespace lumen
{

class SystemDelegate
{
public:
    virtual ~SystemDelegate();
    // True lets the window close.
    virtual bool onQuit(bool canCancel);
    virtual void onWindowSizeChanged(int width, int height, bool fullscreen);
    virtual void onWindowFocusChanged(bool focused);
    virtual void onInputModeChanged(int mode);
    virtual void onVirtualKeyboardChanged(bool visible, float heightRatio);
    virtual void onLowMemoryWarning();
};

} // namespace lumen
