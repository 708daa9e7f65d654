// MinigameScene: a scene that is a puzzle to solve.
#include "game/MinigameScene.h"

namespace tarnplayer
{

void MinigameScene::onPointerPressed()
{
    if (solvedLock < 0.0f)
    {
        Scene::onPointerPressed();
    }
}

void MinigameScene::onPointerReleased()
{
    if (solvedLock < 0.0f)
    {
        Scene::onPointerReleased();
    }
}

void MinigameScene::updateSolvedLock(float timeDelta)
{
    if (solvedLock >= 0.0f)
    {
        solvedLock -= timeDelta;
        if (solvedLock < 0.0f)
        {
            solvedLock = -1.0f;
        }
    }
}

} // namespace tarnplayer
