/*
 * Estimates the memory held by textures, video frames and audio, and brings it back under the
 * budget when it grows too large. checkMemoryBudget is fed the elapsed time and measures at
 * intervals. Over budget, it first unloads the managed textures that have been idle longest, and
 * falls back on cleanMemory only if that is not enough. Two timers shared by the functions here
 * space out the measuring and the full clean-ups. All sums are made in bytes and turned into MB at
 * the end, the unit of the budget.
 */
#include "particles/lumenparticle.h"
#include "engine/MemoryBudget.h"

#include "audio/AudioManager.h"
#include "audio/MemoryWalk.h"
#include "audio/vox.h"
#include "base/hlog.h"
#include "base/hsbase.h"
#include "base/hstream.h"
#include "engine/Chapter.h"
#include "engine/EngineLog.h"
#include "engine/objects/TarnVideoObject.h"
#include "engine/tarn.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Dataset.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvVideoClip.h"

namespace tarn
{

namespace
{

using tarn::LOG_TAG;
const float BYTES_TO_MB = 1.0f / 1048576.0f;
const float WARNING_COOLDOWN = 10.0f;

float checkTimer = 0.0f;
// Starts full, so no full clean-up can happen until this much time has passed.
float warningCooldown = WARNING_COOLDOWN;

// The device copy when loaded, else pixels decoded in the background and not yet uploaded.
long long textureBytes(lumen::Texture* texture)
{
    const int size = texture->getCurrentVRamSize();
    return size > 0 ? size : texture->getCurrentAsyncRamSize();
}

long long audioBytes()
{
    long long bytes = 0;
    for (const vox::MemoryEntry& entry : vox::collectMemory())
    {
        bytes += entry.bytes;
    }
    return bytes;
}

// The frame queues of the video objects under the UI root and their two display textures.
long long videoBytes()
{
    if (ui == nullptr)
    {
        return 0;
    }
    harray<lumenui::Object*> objects;
    collectVideoObjects(ui->getRootObject(), objects);
    long long bytes = 0;
    for (lumenui::Object* object : objects)
    {
        // The unchecked cast relies on collectVideoObjects gathering nothing but video objects.
        auto* video = static_cast<TarnVideoObject*>(object);
        OgvVideoClip* clip = video->getClip();
        if (clip == nullptr)
        {
            continue;
        }
        // Bytes per pixel, with a fourth for alpha. A 1280x720 clip with a queue of 8 frames and
        // no alpha counts 1280 * 720 * 8 * 3 = 22118400 bytes, about 21.1 MB.
        const long long perPixel = video->getProperty("video_alpha") == "1" ? 4 : 3;
        // Widened before the first multiplication, so the whole product is computed in long long.
        bytes += static_cast<long long>(clip->getWidth()) * clip->getHeight() * clip->getFrameQueue()->getSize() *
                 perPixel;
        if (video->getCurrentTexture() != nullptr && video->getCurrentTexture()->getTexture() != nullptr)
        {
            // Only the current texture is measured and then doubled, which takes the other one to
            // be the same size.
            bytes += 2LL * textureBytes(video->getCurrentTexture()->getTexture());
        }
    }
    return bytes;
}

} // namespace

MemoryUsage calcMemoryUsage()
{
    long long textureTotal = 0;
    if (lumen::mainRenderSystem != nullptr)
    {
        for (lumen::Texture* texture : lumen::mainRenderSystem->getTextures())
        {
            textureTotal += textureBytes(texture);
        }
    }
    MemoryUsage usage;
    usage.textures = textureTotal * BYTES_TO_MB;
    usage.video = videoBytes() * BYTES_TO_MB;
    usage.audio = audioBytes() * BYTES_TO_MB;
    usage.total = usage.textures + usage.video + usage.audio;
    return usage;
}

void checkMemoryBudget(float timeDelta)
{
    checkTimer += timeDelta;
    // Runs down on every call, also under budget, and stops once it is below zero, the state the
    // clean-up test further down waits for.
    if (warningCooldown >= 0.0f)
    {
        warningCooldown -= timeDelta;
    }
    if (checkTimer < 1.0f)
    {
        return;
    }
    // Any excess is dropped, so one long frame leads to one check, not several.
    checkTimer = 0.0f;
    float total = calcMemoryUsage().total;
    if (total <= memoryBudget)
    {
        return;
    }
    stratum::Log::writeFormatted(
        LOG_TAG, "Memory budget exceeded (usage = %.1f MB, budget = %.0f MB), unloading most unused textures", total,
        memoryBudget);
    harray<lumenui::Texture*> candidates;
    for (lumenui::Dataset* dataset : lumenui::datasets.values())
    {
        for (lumenui::Texture* texture : dataset->getTextures().values())
        {
            // Textures used within the last 1.0 of idle time are left alone, as they are probably
            // still on screen.
            if (texture->isManaged() && texture->getIdleTime() > 1.0f)
            {
                candidates.add(texture);
            }
        }
    }
    float freed = 0.0f;
    int count = 0;
    // Each round removes one candidate, so the loop ends even if the sizes are zero. With a budget
    // of 100, a total of 130 and idle textures of 20 and 15 MB, it goes to 110, then 95, and
    // stops.
    while (total > memoryBudget && candidates.size() > 0)
    {
        int oldest = 0;
        for (int i = 1; i < candidates.size(); ++i)
        {
            if (candidates[i]->getIdleTime() > candidates[oldest]->getIdleTime())
            {
                oldest = i;
            }
        }
        lumenui::Texture* texture = candidates.removeAt(oldest);
        ++count;
        // Measured before the unload, while the texture still reports its size. The total is only
        // reduced by this figure, not measured again.
        const float size = texture->getTexture() != nullptr ? textureBytes(texture->getTexture()) * BYTES_TO_MB : 0.0f;
        total -= size;
        freed += size;
        texture->unload();
    }
    stratum::Log::writeFormatted(LOG_TAG, "Freed %.1f MB by unloading %d textures, current memory usage is: %.1f MB",
                                 freed, count, total);
    if (total <= memoryBudget)
    {
        return;
    }
    if (warningCooldown < 0.0f)
    {
        stratum::Log::writePlain(
            LOG_TAG, "Unable to find enough unused textures to drop below memory budget, inducing memory warning");
        // Much costlier than unloading single textures, so it runs only when the cooldown has
        // expired, and then restarts it. Until then an overrun is just logged.
        cleanMemory();
        warningCooldown = WARNING_COOLDOWN;
    }
    else
    {
        stratum::Log::writePlain(LOG_TAG, "Unable to find enough unused textures to drop below memory budget!");
    }
}

void cleanMemory()
{
    stratum::Log::writePlain(LOG_TAG, "cleanMemory() called, destroying unused resources...");
    lumenui::unloadUnusedTextures();
    if (scrib::mainRenderer != nullptr)
    {
        scrib::mainRenderer->clearCache();
    }
    if (vox::mainAudioManager != nullptr)
    {
        // The audio manager's mutex is held for the clearing alone and released at the end of this
        // block.
        stratum::Mutex::ScopeLock lock(&vox::mainAudioManager->getMutex());
        vox::mainAudioManager->_clearMemory();
    }
    lumenparticle::clearCache();
    for (lumenui::Dataset* dataset : lumenui::datasets.values())
    {
        // Datasets that are not chapters give null here and are skipped.
        if (Chapter* chapter = dynamic_cast<Chapter*>(dataset))
        {
            chapter->releaseResources();
        }
    }
}

// Restarts both waits, so the next measurement and the next full clean-up are each a whole
// interval away.
void resetMemoryBudgetCheck()
{
    checkTimer = 0.0f;
    warningCooldown = WARNING_COOLDOWN;
}

} // namespace tarn
