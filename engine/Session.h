// The engine's scene state and the scene-switch requests: the active scene, the running transition and the
// registry of transitions by name.
#pragma once

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"
#include "base/planar/Vector2.h"
#include "engine/objects/ObjectWatch.h"

class Chapter;
class Scene;
class TarnViewportObject;
class TransitionManager;

namespace tarn
{

extern Scene* activeScene;
// The scene the running or last switch left; null once that switch unloaded its chapter.
extern Scene* previousScene;
// The transition whose update still runs, or null.
extern TransitionManager* activeTransition;
extern stratum::Map<stratum::String, TransitionManager*> transitions;
// The object the active scene's root hangs under; made by the UI controller. Refused to scripts' destroy calls and
// watched all the same: the UI chapter's unload takes it.
extern Watched<TarnViewportObject> viewport;
extern bool paused;
// Scene input locked; also holds the profile sync back.
extern bool sceneLocked;
// Lua code run at the start of the next session update, in the globals (no scene's environment).
extern harray<stratum::String> queuedLuaCalls;

// The per-frame game step: queued Lua, the active scene, the transition, the audio and the one-second tick with
// the profile sync and the autosave above 120 ticks. Does nothing before the UI made the viewport.
void updateSession(float timeDelta);
// Starts the one-second clock and the autosave count afresh, as at engine start.
void resetSessionFrame();
// Runs the queue until empty, code queued meanwhile included, each entry in the globals; a failing entry goes to
// the error screen and is not retried.
void runQueuedLuaCalls();
// Appends the code unless the first queued entry is the same text.
void queueLuaCall(const stratum::String& code);
// Queues the reset of the active scene, by its name as a string literal; nothing without an active scene.
void queueSceneReset();
void lockScene();
void unlockScene();
// True while a transition runs or a loading screen shows.
bool isTransitionOrLoadingActive();

// "" and "none" switch at once; "fade", "zoom" and "crossfade" fade through black.
void createTransitions();
// Deletes every transition and empties the registry.
void destroyTransitions();

// Starts a switch to "<chapter>.<scene>", or to a scene of the active chapter by its bare name; throws
// stratum::_Exception for a request it refuses, and for any request while another switch is performed.
void switchScene(const stratum::String& sceneName, const stratum::String& transitionName, float duration,
                 const stratum::String& data);
// The registered chapter of that name (null when that dataset is no chapter), else a new, unloaded chapter from
// "data/chapters/<name>/<name>.datadef"; throws when there is no such folder.
Chapter* getChapter(const stratum::String& name);
// Whether "<chapter>.<scene>" names a scene of a registered chapter, or a scene file of a chapter folder; loads
// nothing.
bool sceneExists(const stratum::String& fullName);
// A start scene ("scene") that the player's settings name but the game lacks falls back to the game's own.
void keepPlayerStartSceneUsable();
stratum::String getActiveSceneName();
stratum::String getActiveChapterName();

// Pausing or unpausing logs it and tells the UI's script; asking for the state already set changes nothing
// (with a warning in debug mode).
void setPaused(bool value);
// A window point in the coordinates of the active scene's root, or of the viewport when no scene is active; the
// point unchanged when neither exists.
planar::Vector2 toScenePosition(const planar::Vector2& point);
// The cursor in scene coordinates.
planar::Vector2 getSceneCursorPosition();

} // namespace tarn
