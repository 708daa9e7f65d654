// lumen::MouseDelegate: receives button, move and scroll events; the position is read from the window.
#pragma once

namespace lumen
{

class MouseDelegate
{
public:
    virtual ~MouseDelegate();
    // Buttons: 1 left, 2 right, 7 the two-finger tap.
    virtual void onMouseDown(int button);
    virtual void onMouseUp(int button);
    virtual void onMouseCancel(int button);
    virtual void onMouseMove();
    // Wheel notches summed over the frame.
    virtual void onMouseScroll(float x, float y);
};

} // namespace lumen
