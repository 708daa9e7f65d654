/*
 * Holds the state the running game shares, such as the active scene, the transition, the pause and
 * lock flags and the Lua queue, and advances it once per frame. updateSession drains queued Lua
 * first, then updates the scene, dialogs, transition and sound, and at last the one-second tick
 * that syncs and saves the profile. switchScene checks a request, completes the scene name and
 * hands it to a transition from the registry, which later frames drive until its update returns
 * false. createTransitions has to run before the first switch, since an unregistered name is
 * refused.
 */
#include "engine/Session.h"

#include "audio/AudioManager.h"
#include "audio/vox.h"
#include "base/hdir.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "engine/DialogManager.h"
#include "engine/EngineLog.h"
#include "engine/MemoryBudget.h"
#include "engine/Profile.h"
#include "engine/Scene.h"
#include "engine/TransitionManager.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/ColorImage.h"
#include "engine/objects/LoopSound.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/ui/UI.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn
{

Scene* activeScene = nullptr;
Scene* previousScene = nullptr;
// Borrowed from the transitions registry, which owns the objects; it must be null or point at an
// entry there.
TransitionManager* activeTransition = nullptr;
stratum::Map<stratum::String, TransitionManager*> transitions;
Watched<TarnViewportObject> viewport;
bool paused = false;
bool sceneLocked = false;
harray<stratum::String> queuedLuaCalls;

namespace
{

using tarn::LOG_TAG;
// Time since the last one-second tick, and the ticks since the last autosave attempt.
float secondAccumulator = 0.0f;
int autosaveCounter = 0;

void runOneSecondTick()
{
    // Counted before the pause check, so paused ticks bring the autosave nearer: after 200 paused
    // ticks the first unpaused one with a profile saves.
    ++autosaveCounter;
    // Takes one second off instead of zeroing, so the remainder counts toward the next tick: 0.9
    // plus a frame of 0.3 gives 1.2, one tick, and 0.2 is kept.
    secondAccumulator -= 1.0f;
    if (paused || currentProfile == nullptr)
    {
        return;
    }
    currentProfile->periodicSync();
    // Counting from 0, the first attempt falls on the 121st tick.
    if (autosaveCounter > 120)
    {
        bool saved = false;
        try
        {
            saved = currentProfile->saveToFile();
        }
        catch (const stratum::_Exception& e)
        {
            // A full disk or a vanished folder: the game goes on and tries again later.
            stratum::Log::error(LOG_TAG, "Autosave failed: " + e.getMessage());
        }
        // A save that returned false and one that threw both arrive here with saved still false,
        // and both take the shorter wait.
        if (saved)
        {
            stratum::Log::writePlain(LOG_TAG, "Game state autosaved");
            autosaveCounter = 0;
        }
        else
        {
            // The next attempt about 111 ticks later.
            autosaveCounter = 10;
        }
    }
}

} // namespace

void resetSessionFrame()
{
    secondAccumulator = 0.0f;
    autosaveCounter = 0;
}

void runQueuedLuaCalls()
{
    while (queuedLuaCalls.size() > 0)
    {
        // Taken off the queue before it runs, so code that fails is not run again and code that
        // queues more while running appends behind what is left.
        const stratum::String code = queuedLuaCalls.removeFirst();
        // In the globals, outside any scene: a queued switch may unload the chapter of the active scene.
        if (ui != nullptr)
        {
            ui->executeLua(code);
        }
        else
        {
            // Without a UI the failure is caught here, so one bad entry does not keep the rest of
            // the queue from running.
            try
            {
                LuaInterface::execute(LuaInterface::mainState, code);
            }
            catch (const stratum::_Exception& e)
            {
                stratum::Log::error(LOG_TAG, "Queued call failed: " + e.getMessage());
            }
        }
    }
}

void queueLuaCall(const stratum::String& code)
{
    // Only the head is compared: with A and B waiting, another A is dropped but another B is
    // added. A running entry has already left the queue, so it can queue its own text again.
    if (queuedLuaCalls.size() > 0 && queuedLuaCalls[0] == code)
    {
        return;
    }
    queuedLuaCalls.add(code);
}

void queueSceneReset()
{
    if (activeScene != nullptr)
    {
        // The request carries the scene's name as text, not a pointer, because the scene may be
        // gone by the time the queue runs.
        queueLuaCall("scene._queued_reset(" + LuaInterface::toStringLiteral(activeScene->getName()) + ")");
    }
}

void updateSession(float timeDelta)
{
    // Queued Lua is not lost while there is no viewport; it waits for the first frame that has
    // one.
    if (viewport == nullptr)
    {
        return;
    }
    runQueuedLuaCalls();
    // Read only after the queue has run, because queued code may have switched or removed the
    // scene.
    if (activeScene != nullptr)
    {
        activeScene->update(timeDelta);
    }
    DialogManager::update(timeDelta);
    // A false return means the transition has finished. Only the pointer is dropped; the object
    // stays in the registry for the next switch.
    if (activeTransition != nullptr && !activeTransition->update(timeDelta))
    {
        activeTransition = nullptr;
    }
    // With its own thread the audio library updates itself.
    if (vox::mainAudioManager != nullptr && !vox::mainAudioManager->_hasUpdateThread())
    {
        vox::mainAudioManager->update(timeDelta);
    }
    LoopSound::updateAll(timeDelta);
    ColorImage::updateAll(timeDelta);
    secondAccumulator += timeDelta;
    // At most one tick per frame. After a step of 2.5 seconds 1.5 remain, and the next frame ticks
    // again to catch up.
    if (secondAccumulator > 1.0f)
    {
        runOneSecondTick();
    }
    checkMemoryBudget(timeDelta);
}

void lockScene()
{
    if (sceneLocked)
    {
        stratum::Log::writePlain(LOG_TAG, "Scene Locked (was previously locked)");
        return;
    }
    // The selection is cleared while the scene is still unlocked, and only on the change to
    // locked; a repeated lock leaves it alone.
    if (ui != nullptr && ui->getSelectedItem() != "")
    {
        ui->setSelectedItem("");
    }
    sceneLocked = true;
    stratum::Log::writePlain(LOG_TAG, "Scene Locked");
}

void unlockScene()
{
    if (sceneLocked)
    {
        sceneLocked = false;
        stratum::Log::writePlain(LOG_TAG, "Scene Unlocked");
    }
    else
    {
        stratum::Log::writePlain(LOG_TAG, "Scene Unlocked (wasn't previously unlocked)");
    }
}

bool isTransitionOrLoadingActive()
{
    return activeTransition != nullptr || (ui != nullptr && ui->isLoading());
}

void createTransitions()
{
    // Frees the earlier instances first, since the assignments below would overwrite their only
    // pointers.
    destroyTransitions();
    // Each name gets an instance of its own, even where the class is the same: destroyTransitions
    // deletes every entry, so a shared one would be deleted twice.
    transitions[""] = new Transitions::Immediate();
    transitions["none"] = new Transitions::Immediate();
    transitions["fade"] = new Transitions::Fade();
    transitions["zoom"] = new Transitions::Fade();
    transitions["crossfade"] = new Transitions::Fade();
}

void destroyTransitions()
{
    for (const auto& entry : transitions)
    {
        // Cleared before the delete, so that updateSession can't call a freed transition.
        if (activeTransition == entry.second)
        {
            activeTransition = nullptr;
        }
        delete entry.second;
    }
    transitions.clear();
}

void switchScene(const stratum::String& sceneName, const stratum::String& transitionName, float duration,
                 const stratum::String& data)
{
    if (TransitionManager::isSwitching())
    {
        // A handler the switch runs (OnDeactivate, a scene file's body, ui.OnSceneChanging) cannot start another:
        // the two would unload each other's chapters.
        throw stratum::_Exception("Can't switch to '" + sceneName + "' while the switch to '" +
                                      TransitionManager::getSwitchingTarget() + "' is under way",
                                  __FILE__, __LINE__);
    }
    activeTransition = nullptr;
    stratum::String fullName = sceneName;
    // A bare name is looked up in the active chapter: "map" with chapter "town" active becomes
    // "town.map". A name with a dot is taken as complete, and its scene is not looked up here.
    if (!sceneName.contains("."))
    {
        if (activeScene == nullptr)
        {
            throw stratum::_Exception("Can't switch to '" + sceneName +
                                          "', active_scene is null therefore scene name must have a chapter prefix",
                                      __FILE__, __LINE__);
        }
        Chapter* chapter = activeScene->getChapter();
        if (!chapter->hasScene(sceneName))
        {
            throw stratum::_Exception("Can't switch to '" + sceneName + "', scene not found in chapter '" +
                                          chapter->getName() + "'",
                                      __FILE__, __LINE__);
        }
        fullName = chapter->getName() + "." + sceneName;
    }
    else if (sceneName.startsWith("ui."))
    {
        throw stratum::_Exception(
            stratum::format("Unable to switch scene to UI chapter (%s), not permitted.", sceneName.c_str()), __FILE__,
            __LINE__);
    }
    auto found = transitions.find(transitionName);
    if (found == transitions.end())
    {
        throw stratum::_Exception("Transition effect '" + transitionName + "' not found!", __FILE__, __LINE__);
    }
    TransitionManager* transition = found->second;
    stratum::Log::writePlain("tarn", "Switching scene to " + fullName);
    transition->start(fullName, duration, data);
    // The first step runs within the request with no time passed. A transition that ends in it
    // never becomes active, and if start or this update throws, activeTransition stays null.
    if (transition->update(0.0f))
    {
        activeTransition = transition;
    }
}

Chapter* getChapter(const stratum::String& name)
{
    // Registered datasets come first, so a chapter already registered is reused rather than built
    // a second time.
    if (lumenui::Dataset* dataset = lumenui::findDataset(name))
    {
        return dynamic_cast<Chapter*>(dataset);
    }
    // Scene names come from scripts: the chapter name stays one folder inside "data/chapters".
    const bool isFolderName = name != "" && name != "." && name != ".." && !name.contains("/") && !name.contains("\\");
    const stratum::String folder = "data/chapters/" + name;
    if (isFolderName && stratum::ResourceDirectory::exists(folder, true))
    {
        return new Chapter(folder + "/" + name + ".datadef");
    }
    throw stratum::_Exception("Chapter '" + name + "' not found!", __FILE__, __LINE__);
}

bool sceneExists(const stratum::String& fullName)
{
    stratum::String chapterName;
    stratum::String sceneName;
    if (!fullName.split(".", chapterName, sceneName) || sceneName == "")
    {
        return false;
    }
    // A registered chapter without the scene does not settle the answer; the search goes on in the
    // chapter's folder.
    if (lumenui::Dataset* dataset = lumenui::findDataset(chapterName))
    {
        const Chapter* chapter = dynamic_cast<Chapter*>(dataset);
        if (chapter != nullptr && chapter->hasScene(sceneName))
        {
            return true;
        }
    }
    if (chapterName == "." || chapterName == ".." || chapterName.contains("/") || chapterName.contains("\\"))
    {
        return false;
    }
    // As the chapter's load names its scenes: "<scene>.<type>" in its "scenes" folder.
    for (const stratum::String& file : stratum::ResourceDirectory::files("data/chapters/" + chapterName + "/scenes"))
    {
        // The dot belongs to the match: "map" finds "map.scene" but not "map2.scene".
        if (stratum::Path::fileNameOf(file).startsWith(sceneName + "."))
        {
            return true;
        }
    }
    return false;
}

void keepPlayerStartSceneUsable()
{
    const stratum::String scene = getConfigValue("scene");
    // An empty setting names no scene and is left as it is.
    if (scene != "" && !sceneExists(scene))
    {
        fallBackToGameSetting("scene", "the game has no scene '" + settingExcerpt(scene) + "'");
    }
}

stratum::String getActiveSceneName()
{
    return activeScene != nullptr ? activeScene->getFullName() : "";
}

stratum::String getActiveChapterName()
{
    return activeScene != nullptr ? activeScene->getChapter()->getName() : "";
}

void setPaused(bool value)
{
    if (value == paused)
    {
        if (ui != nullptr && ui->isDebugModeEnabled())
        {
            stratum::Log::writePlain("tarn", value ? "Warning: Trying to pause an already paused Session."
                                                   : "Warning: Trying to unpause an already unpaused Session.");
        }
        return;
    }
    // Set before the UI is told, so its handlers see the new state, and one that asks for the same
    // state again ends at the check above.
    paused = value;
    stratum::Log::writePlain("tarn", value ? "Session paused" : "Session unpaused");
    if (ui != nullptr)
    {
        if (value)
        {
            ui->onGamePaused();
        }
        else
        {
            ui->onGameUnpaused();
        }
    }
}

planar::Vector2 toScenePosition(const planar::Vector2& point)
{
    const lumenui::Object* space = activeScene != nullptr ? activeScene->getRoot() : nullptr;
    // Also reached when a scene is active but has no root at the moment.
    if (space == nullptr)
    {
        space = viewport;
    }
    return space != nullptr ? space->transformToLocalSpace(point) : point;
}

planar::Vector2 getSceneCursorPosition()
{
    return toScenePosition(lumenui::getCursorPosition());
}

} // namespace tarn
