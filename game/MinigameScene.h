// MinigameScene: a scene that is a puzzle to solve; after it is solved the scene's script hears no pointer events
// for a while.
#pragma once

#include "engine/Scene.h"

namespace tarnplayer
{

class MinigameScene : public Scene
{
public:
    using Scene::Scene;

    // Pointer events reach the script only while the solved lock is below 0.
    void onPointerPressed() override;
    void onPointerReleased() override;

    // Tells the script the puzzle is solved.
    virtual void onSolved() = 0;
    // Marks the puzzle solved without telling the script.
    virtual void skip() = 0;

    float getSolvedLock() const { return solvedLock; }

protected:
    // Counts the lock down while it is 0 or above; it ends at -1.
    void updateSolvedLock(float timeDelta);

    // Seconds; 0 at construction, 2 from the moment of solving.
    float solvedLock = 0.0f;
};

} // namespace tarnplayer
