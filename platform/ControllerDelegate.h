// lumen::ControllerDelegate: receives game-controller buttons and axes.
#pragma once

namespace lumen
{

class ControllerDelegate
{
public:
    virtual ~ControllerDelegate();
    virtual void onButtonDown(int button) = 0;
    virtual void onButtonUp(int button) = 0;
    virtual void onControllerAxisChange(int axis, float value) = 0;
};

} // namespace lumen
