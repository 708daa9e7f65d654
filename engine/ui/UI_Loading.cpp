// UI's loading screens: the hooks around chapter and in-game loading and the progress they show.
#include "engine/ui/UI.h"
#include "engine/ui/UI_Shared.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/vox.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "engine/DebugSceneRecords.h"
#include "engine/MemoryBudget.h"
#include "engine/DialogManager.h"
#include "engine/Profile.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/TransitionManager.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/ItemReceiver.h"
#include "engine/objects/TarnVideoObject.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/tarnUtil.h"
#include "engine/ui/CameraState.h"
#include "host/sys/Clock.h"
#include "host/sys/FontList.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/TextureAsync.h"
#include "platform/Cursor.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "text/Font.h"
#include "text/RenderLine.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"
#include "ui/MemberCallbackEvent.h"
#include "platform/lumenUtil.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"
#include "ui/objects/Object.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/TextImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollArea.h"
#include "ui/widgets/ScrollBarV.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvVideoClip.h"

using tarn::uishared::LOG_TAG;
using tarn::uishared::quoted;

// Tracks the progress of a scene or chapter load and tells the Lua UI about it. A begin hook sets
// a time limit, zeroes the progress and turns loading on. From then on updateLoadingProgress
// counts loaded textures and buffered videos in the active scene until the count is complete or
// the limit runs out, and then calls the matching finish hook. Progress passes through
// onUpdateLoading, which lets it rise but not fall. The Lua calls go through callLoadingHandler,
// which keeps runningLoadingHandler set to the handler's name while it runs.
void UI::callLoadingHandler(const char* handler, std::initializer_list<LuaInterface::Argument> arguments, bool fatal)
{
    // Puts the old name back in its destructor, so this happens even when the handler throws, and
    // a nested handler gives the slot back to the outer one.
    struct Running
    {
        const char*& slot;
        const char* previous;
        ~Running() { slot = previous; }
    };
    // Must be built before the assignment below, because it copies the name that is about to be
    // overwritten.
    const Running running{runningLoadingHandler, runningLoadingHandler};
    runningLoadingHandler = handler;
    callHandler(handler, arguments, fatal);
}

void UI::onBeginInGameLoading(const stratum::String& fromScene, const stratum::String& toScene,
                              const stratum::String& effect)
{
    // Upper limit in seconds: updateLoadingProgress ends the load when this runs out, even if
    // assets are still outstanding.
    loadingTimeLeft = 3.0f;
    loadingProgress = 0.0f;
    loading = true;
    callLoadingHandler("OnBeginInGameLoading", {fromScene, toScene, effect});
}

void UI::onFinishInGameLoading()
{
    loadingTimeLeft = 0.0f;
    loadingProgress = 1.0f;
    // Cleared before Lua is called, so a handler that throws cannot leave the load switched on.
    loading = false;
    callLoadingHandler("OnFinishInGameLoading", {});
}

void UI::onBeginLoading(const stratum::String& name)
{
    loadingTimeLeft = 10.0f;
    loadingProgress = 0.0f;
    loading = true;
    // Both functions must exist, here and in onFinishLoading, so a script that defines only one of
    // them never sees half of the pair.
    if (LuaInterface::isFunction("ui.OnBeginLoading") && LuaInterface::isFunction("ui.OnFinishLoading"))
    {
        callLoadingHandler("OnBeginLoading", {name}, name == "ui");
        redraw();
    }
}

void UI::onFinishLoading(const stratum::String& name)
{
    loadingTimeLeft = 0.0f;
    loadingProgress = 1.0f;
    loading = false;
    if (LuaInterface::isFunction("ui.OnBeginLoading") && LuaInterface::isFunction("ui.OnFinishLoading"))
    {
        callLoadingHandler("OnFinishLoading", {name});
        if (chapter != nullptr)
        {
            chapter->update(0.0f);
        }
    }
}

void UI::onUpdateLoading(float progress, bool redrawNow)
{
    // With 0.7 already shown, 0.65 is logged and dropped, while a second 0.7 passes and reaches
    // Lua again.
    if (progress < loadingProgress)
    {
        stratum::Log::writeFormatted(
            "ui", "WARNING: loading screen update trying to set progress lower than the one alredy set: %.3f -> %.3f",
            loadingProgress, progress);
        return;
    }
    loadingProgress = progress;
    if (LuaInterface::isFunction("ui.OnUpdateLoading"))
    {
        callLoadingHandler("OnUpdateLoading", {static_cast<double>(progress)});
        if (redrawNow)
        {
            redraw();
        }
    }
}

// Adds three units per video to total and up to three to done, on top of the counts passed in.
// Starts at most one clip per call, and none while loaderBusy is true.
void UI::countVideoProgress(bool loaderBusy, int& done, int& total)
{
    // The float32 values just below 0.3, 0.6 and 0.9.
    static const float thresholds[] = {std::nextafter(0.3f, 0.0f), std::nextafter(0.6f, 0.0f),
                                       std::nextafter(0.9f, 0.0f)};
    harray<lumenui::Object*> videos;
    tarn::collectVideoObjects(tarn::activeScene->getRoot(), videos);
    TarnVideoObject* toStart = nullptr;
    bool buffering = false;
    for (lumenui::Object* object : videos)
    {
        auto* video = static_cast<TarnVideoObject*>(object);
        total += 3;
        // A clip that failed is not tried again: it counts as loaded, and the next video gets its turn.
        if (video->hasFailedClip())
        {
            done += 3;
            continue;
        }
        // Stays 0 for a video without a clip and for a clip whose seek frame is not -1, so neither
        // earns a unit in this pass.
        float fraction = 0.0f;
        OgvVideoClip* clip = video->getClip();
        if (clip == nullptr)
        {
            // Only remembered here, since a video later in the list may turn out to be buffering.
            if (!loaderBusy && toStart == nullptr)
            {
                toStart = video;
            }
        }
        else if (clip->getSeekFrame() == -1)
        {
            // Each reads under the queue's own lock (which is not re-entrant); the capacity does not change.
            OgvFrameQueue* queue = clip->getFrameQueue();
            const int capacity = queue->getSize();
            fraction = capacity > 0 ? static_cast<float>(queue->getReadyCount()) / capacity : 0.0f;
        }
        // A full queue no longer holds back the next video, but one at 0.95 does, although it
        // already has all three units.
        buffering = buffering || (fraction > 0.0f && fraction < 1.0f);
        for (float threshold : thresholds)
        {
            // With 10 frames of capacity, 3 ready frames give exactly 0.3 and earn one unit, 6
            // earn two and 9 earn three; the lowered thresholds let these exact hits pass the
            // strict comparison.
            if (fraction > threshold)
            {
                ++done;
            }
        }
    }
    // One video buffers at a time.
    if (!buffering && toStart != nullptr)
    {
        toStart->createClip(false);
    }
}

// Does nothing outside a load. A scene with no root or nothing to load finishes on the first call,
// because done and total are both 0.
void UI::updateLoadingProgress(float timeDelta)
{
    if (!loading || tarn::activeScene == nullptr)
    {
        return;
    }
    int done = 0;
    int total = 0;
    if (tarn::activeScene->getRoot() != nullptr)
    {
        harray<lumenui::Texture*> textures;
        tarn::collectTextures(tarn::activeScene->getRoot(), textures);
        bool loaderBusy = lumen::TextureAsync::isRunning();
        const bool busyAtStart = loaderBusy;
        for (lumenui::Texture* texture : textures)
        {
            // Three units give a texture the same weight as a video.
            total += 3;
            lumen::Texture* platformTexture = texture->getTexture();
            if (platformTexture != nullptr && (platformTexture->isLoaded() || platformTexture->isLoadedAsync()))
            {
                done += 3;
            }
            else if (!loaderBusy && texture->loadAsync(true))
            {
                // One texture started per frame.
                loaderBusy = true;
            }
        }
        // The loader was idle and no texture could be started, so the remaining ones count as done
        // instead of holding the screen until the time limit.
        if (!busyAtStart && !loaderBusy && !lumen::TextureAsync::isRunning())
        {
            done = total;
        }
        // Runs after the shortcut above, so that done = total settles the textures only and videos
        // are still waited for.
        countVideoProgress(loaderBusy, done, total);
    }
    const float base = tarn::previousScene != nullptr ? 0.0f : 0.6f;
    // Without a previous scene the bar covers 0.6 to 1: 3 of 12 units give 0.6 + 0.4 * 3 / 12 =
    // 0.7. With one, the same count gives 0.25.
    const float progress = total > 0 ? base + (1.0f - base) * done / total : 1.0f;
    if (progress != loadingProgress)
    {
        onUpdateLoading(progress, false);
    }
    bool finished = done == total;
    if (loadingTimeLeft > 0.0f)
    {
        loadingTimeLeft -= timeDelta;
        // With 0.01 left and a step of 0.016 the limit is passed, and the load ends whatever the
        // counts say.
        if (loadingTimeLeft <= 0.0f)
        {
            loadingTimeLeft = 0.0f;
            finished = true;
        }
    }
    if (!finished)
    {
        return;
    }
    // Takes the bar to the end after a timeout too; an equal value is not rejected, so Lua gets
    // this call even at 1.
    onUpdateLoading(1.0f, false);
    if (tarn::previousScene == nullptr)
    {
        onFinishLoading(tarn::activeScene->getChapter()->getName());
    }
    else
    {
        onFinishInGameLoading();
    }
    // The transition hears of the loaded scene after the finish hook has run, and the activation
    // is completed last.
    if (tarn::activeTransition != nullptr)
    {
        tarn::activeTransition->onSceneLoaded();
    }
    Scene::finishActivation();
}
