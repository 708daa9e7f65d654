#include "engine/TransitionManager.h"

#include <algorithm>
#include <memory>

#include "audio/AudioManager.h"
#include "audio/vox.h"
#include "base/hcontainer.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "engine/Chapter.h"
#include "engine/EngineLog.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/LoopSound.h"
#include "engine/objects/TarnVideoObject.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "particles/lumenparticle.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Dataset.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace
{

using tarn::LOG_TAG;
const char* const OVERLAY_NAME = "tarn_fade_transition_overlay";

void splitSceneName(const stratum::String& fullName, stratum::String& chapterName, stratum::String& sceneName)
{
    fullName.split(".", chapterName, sceneName);
}

Chapter* requireChapter(const stratum::String& name)
{
    Chapter* chapter = tarn::getChapter(name);
    if (chapter == nullptr)
    {
        throw stratum::_Exception("TransitionManager: unable to switch the scene, dataset '" + name +
                                      "' is not a chapter",
                                  __FILE__, __LINE__);
    }
    return chapter;
}

// The scenes a chapter will have: its scene map once loaded, else also the scene files of its folder.
bool declaresScene(Chapter* chapter, const stratum::String& sceneName)
{
    if (chapter->hasScene(sceneName))
    {
        return true;
    }
    if (chapter->isLoaded())
    {
        return false;
    }
    const stratum::String folder = tarn::getDirectoryOf(chapter->getFilename()) + "/scenes";
    for (const stratum::String& entry : stratum::ResourceDirectory::entries(folder))
    {
        stratum::String name;
        stratum::String type;
        if (entry.endsWith(".scene") && entry.split(".", name, type) && name == sceneName)
        {
            return true;
        }
    }
    return false;
}

void setVariable(const char* name, const stratum::String& value)
{
    tarn::variables.get(name).setValue(value, false);
}

// Unloads the particle textures the old scene drew with that neither the UI nor the new scene uses; drawing
// loads any of them again.
void unloadParticleTexturesLeftBehind(const harray<lumen::Texture*>& oldTextures)
{
    if (oldTextures.empty())
    {
        return;
    }
    harray<lumen::Texture*> inUse =
        tarn::collectParticleTextures(tarn::ui != nullptr ? tarn::ui->getRootObject() : nullptr);
    for (lumen::Texture* texture : tarn::collectParticleTextures(tarn::activeScene->getRoot()))
    {
        inUse.add(texture);
    }
    int count = 0;
    for (lumen::Texture* texture : oldTextures)
    {
        if (!inUse.contains(texture))
        {
            texture->unload();
            ++count;
        }
    }
    stratum::Log::writePlain(LOG_TAG, stratum::format("Unloading %d unused lumenparticle textures", count));
}

// The target of the switch being performed, "" when none is.
stratum::String switchingTo;

// Marks a switch as being performed for the length of a scope.
class Switching
{
public:
    explicit Switching(const stratum::String& target) { switchingTo = target; }
    ~Switching() { switchingTo = ""; }
    Switching(const Switching&) = delete;
    Switching& operator=(const Switching&) = delete;
};

// Makes the chapter the scripts' current one and activates its scene as the active scene.
void enterScene(Chapter* chapter, const stratum::String& sceneName)
{
    LuaInterface::setCurrentChapterGlobal(chapter->getName());
    tarn::activeScene = chapter->getScene(sceneName);
    tarn::activeScene->activate(true);
}

// After the target chapter failed to load: takes back what it loaded and enters the scene the switch left again,
// loading its chapter again when the switch had unloaded it. Without such a scene, or when that fails too, the
// loading screen ends without a scene.
void returnAfterFailedLoad(Chapter* failed, Chapter* leftChapter, const stratum::String& leftScene)
{
    try
    {
        if (failed->isLoaded())
        {
            failed->unload();
        }
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(LOG_TAG, "Unloading chapter '" + failed->getName() + "' after its failed load failed: " +
                                         e.getMessage());
    }
    tarn::previousScene = nullptr;
    tarn::activeScene = nullptr;
    if (leftChapter != nullptr)
    {
        stratum::Log::writePlain(LOG_TAG, "Returning to scene " + leftChapter->getName() + "." + leftScene +
                                              " after chapter '" + failed->getName() + "' failed to load");
        try
        {
            if (!leftChapter->isLoaded())
            {
                if (tarn::ui != nullptr)
                {
                    tarn::ui->onBeginLoading(leftChapter->getName());
                }
                leftChapter->load();
                if (tarn::ui != nullptr)
                {
                    tarn::ui->onChapterLoaded(leftChapter);
                }
            }
            enterScene(leftChapter, leftScene);
            return;
        }
        catch (const stratum::_Exception& e)
        {
            tarn::activeScene = nullptr;
            stratum::Log::error(LOG_TAG, "Returning to scene " + leftChapter->getName() + "." + leftScene +
                                             " failed: " + e.getMessage());
        }
    }
    if (tarn::ui != nullptr && tarn::ui->isLoading())
    {
        tarn::ui->onFinishLoading(failed->getName());
    }
}

} // namespace

bool TransitionManager::isSwitching()
{
    return switchingTo != "";
}

const stratum::String& TransitionManager::getSwitchingTarget()
{
    return switchingTo;
}

TransitionManager::TransitionManager() = default;

TransitionManager::~TransitionManager() = default;

void TransitionManager::start(const stratum::String& sceneName, float duration, const stratum::String&)
{
    target = sceneName;
    this->duration = duration;
    elapsed = 0.0f;
    firstUpdate = false;
}

bool TransitionManager::update(float timeDelta)
{
    if (firstUpdate)
    {
        firstUpdate = false;
        timeDelta = 0.01f;
    }
    elapsed = std::min(elapsed + timeDelta, duration);
    return elapsed != duration;
}

void TransitionManager::onSceneLoaded() {}

void TransitionManager::performSwitch()
{
    const Switching switching(target);
    firstUpdate = true;
    const bool changed = tarn::variables.get("active_scene").differs(target);
    if (!target.contains("."))
    {
        throw stratum::_Exception("TransitionManager: unable to switch the scene, scene name format is incorrect, "
                                  "expecting '<chapter>.<scene>', got '" +
                                      target + "'",
                                  __FILE__, __LINE__);
    }
    stratum::String chapterName;
    stratum::String sceneName;
    splitSceneName(target, chapterName, sceneName);
    target = sceneName;
    Chapter* targetChapter = requireChapter(chapterName);
    const stratum::String asked = targetChapter->getName() + "." + sceneName;
    const stratum::String redirect = tarn::ui != nullptr ? tarn::ui->onSceneChanging(asked) : "";
    lumenui::notifyEvent("SceneChanging");
    if (redirect != "")
    {
        try
        {
            stratum::String redirectChapter;
            stratum::String redirectScene;
            splitSceneName(redirect, redirectChapter, redirectScene);
            Chapter* chapter = requireChapter(redirectChapter);
            if (!declaresScene(chapter, redirectScene))
            {
                throw _SceneNotFoundExeption(redirectScene, chapter, __FILE__, __LINE__);
            }
            target = sceneName = redirectScene;
            targetChapter = chapter;
        }
        catch (const stratum::_Exception& e)
        {
            const stratum::String refused =
                "ui.OnSceneChanging answered '" + redirect + "' for '" + asked + "': " + e.getMessage();
            // In the game the switch is refused and the game stays where it is; the start has no scene to stay in,
            // so it shows the handler's error and goes on to the scene it asked for.
            if (tarn::activeScene != nullptr || tarn::ui == nullptr)
            {
                throw stratum::_Exception(refused, __FILE__, __LINE__);
            }
            tarn::ui->showScriptError(refused);
        }
    }
    // Checked while the old scene is still active, so a wrong name leaves the game where it was.
    if (!declaresScene(targetChapter, sceneName))
    {
        throw _SceneNotFoundExeption(sceneName, targetChapter, __FILE__, __LINE__);
    }
    const stratum::String fromName = tarn::variables.get("active_scene").getValue();
    setVariable("prev_scene", fromName);

    tarn::previousScene = tarn::activeScene;
    Scene* leaving = tarn::previousScene;
    Chapter* leavingChapter = leaving != nullptr ? leaving->getChapter() : nullptr;
    // Kept by name: the scene itself goes with its chapter.
    const stratum::String leavingName = leaving != nullptr ? leaving->getName() : stratum::String();
    // Gathered now: the old scene's objects may be gone once its chapter is unloaded.
    const harray<lumen::Texture*> oldParticleTextures =
        leaving != nullptr ? tarn::collectParticleTextures(leaving->getRoot()) : harray<lumen::Texture*>();
    if (leaving != nullptr)
    {
        leaving->deactivate(changed);
    }
    bool mustLoad = false;
    if (targetChapter->isLoaded())
    {
        stratum::String shownName = sceneName;
        if (!sceneName.contains(".") && leavingChapter != nullptr)
        {
            shownName = leavingChapter->getName() + "." + sceneName;
        }
        if (tarn::ui != nullptr)
        {
            tarn::ui->onBeginInGameLoading(fromName, shownName, "fade");
            tarn::ui->onUpdateLoading(0.0f, true);
        }
    }
    else
    {
        if (tarn::ui != nullptr)
        {
            tarn::ui->onBeginLoading(targetChapter->getName());
        }
        mustLoad = true;
    }
    if (leaving != nullptr && leavingChapter != targetChapter && !leavingChapter->keepLoaded)
    {
        lumenui::processEvents();
        // In debug mode the author hears of an image still shown from the chapter, which then stays loaded; otherwise
        // the unload makes such objects let go of it, with a warning.
        if (tarn::ui != nullptr && tarn::ui->isDebugModeEnabled() && tarn::ui->getRootObject() != nullptr)
        {
            const stratum::String use = leavingChapter->describeExternalImageUse(tarn::ui->getRootObject());
            if (use != "")
            {
                throw stratum::_Exception("Dead resource link detected while unloading chapter '" +
                                              leavingChapter->getName() + "': " + use,
                                          __FILE__, __LINE__);
            }
        }
        leavingChapter->unload();
        lumenparticle::clearCache();
        tarn::previousScene = nullptr;
        tarn::activeScene = nullptr;
        if (scrib::mainRenderer != nullptr)
        {
            scrib::mainRenderer->clearCache();
        }
        if (vox::mainAudioManager != nullptr)
        {
            vox::mainAudioManager->clearMemory();
        }
    }
    if (mustLoad)
    {
        if (tarn::ui != nullptr)
        {
            tarn::ui->onUpdateLoading(0.2f, true);
        }
        try
        {
            targetChapter->load();
        }
        catch (...)
        {
            returnAfterFailedLoad(targetChapter, leavingChapter, leavingName);
            throw;
        }
        if (tarn::ui != nullptr)
        {
            tarn::ui->onChapterLoaded(targetChapter);
        }
    }
    enterScene(targetChapter, sceneName);
    unloadParticleTexturesLeftBehind(oldParticleTextures);

    const lumen::SystemInfo info = lumen::getSystemInfo();
    if (info.cpuCores >= 2 && info.ram >= 512 && tarn::activeScene->getRoot() != nullptr)
    {
        harray<lumenui::Texture*> textures;
        tarn::collectTextures(tarn::activeScene->getRoot(), textures);
        for (lumenui::Texture* texture : textures)
        {
            texture->loadAsync(true);
        }
        harray<lumenui::Object*> videos;
        tarn::collectVideoObjects(tarn::activeScene->getRoot(), videos);
        for (lumenui::Object* object : videos)
        {
            auto* video = static_cast<TarnVideoObject*>(object);
            if (video->getClip() == nullptr)
            {
                video->createClip(false);
            }
        }
    }
}

namespace Transitions
{

void Immediate::start(const stratum::String& sceneName, float duration, const stratum::String& data)
{
    TransitionManager::start(sceneName, duration, data);
    performSwitch();
}

bool Immediate::update(float)
{
    return false;
}

void Immediate::reserved() {}

void Fade::reserved() {}

void Fade::start(const stratum::String& sceneName, float duration, const stratum::String& data)
{
    switched = false;
    if (tarn::ui != nullptr)
    {
        tarn::ui->onSceneTransitionBegan(sceneName, "fade", duration);
    }
    TransitionManager::start(sceneName, duration, data);
    // Background sounds fade with the picture when the game leaves the chapter they belong to.
    if (tarn::activeScene != nullptr)
    {
        const stratum::String leaving = tarn::activeScene->getChapter()->getName();
        stratum::String arriving = leaving;
        stratum::String scene;
        sceneName.split(".", arriving, scene);
        if (arriving != leaving && !tarn::activeScene->getChapter()->keepLoaded)
        {
            LoopSound::fadeOutChapterSounds(leaving, duration * 0.5f);
        }
    }
    overlay = nullptr;
    if (tarn::viewport != nullptr && tarn::viewport->getDataset() != nullptr)
    {
        lumenui::Dataset* dataset = tarn::viewport->getDataset();
        if (lumenui::Object* old = dataset->tryGetObject(OVERLAY_NAME))
        {
            dataset->destroyObjects(old);
        }
        auto owned = std::make_unique<lumenui::ImageBox>(OVERLAY_NAME);
        owned->setSize(tarn::viewport->getSize());
        overlay.set(dataset->adopt(std::move(owned)));
        overlay->setZOrder(10000);
        overlay->setAnchorLeft(true);
        overlay->setAnchorRight(true);
        overlay->setAnchorTop(true);
        overlay->setAnchorBottom(true);
        overlay->setImageByName("0x000000");
        overlay->setAlpha(0);
        tarn::viewport->addChild(overlay);
    }
    halfTime = duration * 0.5f;
    alpha = 0.0f;
    direction = 1.0f;
}

void Fade::removeOverlay()
{
    if (overlay != nullptr)
    {
        overlay->getDataset()->destroyObjects(overlay);
        overlay = nullptr;
    }
}

bool Fade::update(float timeDelta)
{
    if (overlay == nullptr)
    {
        return false;
    }
    if (overlay->isAnimated())
    {
        return true;
    }
    // Without a fade time every step is taken at once: black, switch, and back as soon as the scene has loaded.
    const bool instant = halfTime <= 0.0f;
    if (direction > 0.0f)
    {
        // The switch comes with the update after the one that reached full black, so that frame is drawn.
        bool darkening = false;
        if (alpha < 255.0f)
        {
            alpha = instant ? 255.0f : std::min(alpha + 255.0f * timeDelta / halfTime, 255.0f);
            overlay->setAlpha(static_cast<unsigned char>(alpha));
            darkening = !instant;
        }
        if (alpha == 255.0f && !darkening)
        {
            direction = 0.0f;
            if (!switched)
            {
                switched = true;
                switchUncovered();
            }
        }
    }
    else if (direction < 0.0f)
    {
        alpha = instant ? 0.0f : std::max(alpha - 255.0f * timeDelta / halfTime, 0.0f);
        overlay->setAlpha(static_cast<unsigned char>(alpha));
        if (alpha == 0.0f)
        {
            removeOverlay();
            if (tarn::ui != nullptr)
            {
                tarn::ui->onSceneTransitionEnded();
            }
        }
    }
    return overlay != nullptr;
}

void Fade::switchUncovered()
{
    try
    {
        performSwitch();
    }
    catch (...)
    {
        // A refused switch leaves the game where it was: the screen must not stay black.
        removeOverlay();
        if (tarn::ui != nullptr)
        {
            tarn::ui->onSceneTransitionEnded();
        }
        throw;
    }
}

void Fade::onSceneLoaded()
{
    direction = -1.0f;
}

} // namespace Transitions
