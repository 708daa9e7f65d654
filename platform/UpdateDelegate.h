// lumen::UpdateDelegate: receives every frame's time step and presents the frame.
#pragma once

namespace lumen
{

class UpdateDelegate
{
public:
    virtual ~UpdateDelegate();
    // One frame with the clamped step in seconds; false ends the main loop after this frame.
    virtual bool onUpdate(float timeDelta);
    // After every frame, the last one too; presents through the main render system.
    virtual void onPresent();
};

} // namespace lumen
