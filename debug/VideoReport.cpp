/*
 * Builds the video tab's text from the live UI tree. Collecting starts a new report, gathers the
 * video objects under the UI root, and copies what each one and its clip report into a plain Facts
 * before formatting it, so the row text and memory arithmetic need no engine object. The rows and
 * their summed megabytes stay in the report, and the statistics text is made from those two, so it
 * has meaning after a collect.
 */
#include "debug/VideoReport.h"

#include <cmath>

#include "base/hstring.h"
#include "debug/DebugShared.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "platform/Texture.h"
#include "ui/PropertyDescription.h"
#include "ui/Texture.h"
#include "ui/objects/Object.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvVideoClip.h"
#include "video/ui/VideoObject.h"

namespace
{

// The text of a property the object has, "" for one it does not list (asking would log a warning).
stratum::String propertyOf(lumenui::Object* object, const char* name)
{
    for (const lumenui::PropertyDescription& description : object->getPropertyDescriptions())
    {
        if (description.name == name)
        {
            return object->getProperty(name);
        }
    }
    return "";
}

} // namespace

VideoReport VideoReport::collect()
{
    VideoReport report;
    if (tarn::ui == nullptr)
    {
        return report;
    }
    harray<lumenui::Object*> objects;
    tarn::collectVideoObjects(tarn::ui->getRootObject(), objects);
    for (lumenui::Object* object : objects)
    {
        // Starts at zero for every object because formatRow adds to it; carried over between
        // rounds, it would count earlier objects into the total again.
        float mb = 0.0f;
        report.rows.add(formatRow(factsOf(object), mb));
        report.total += mb;
    }
    return report;
}

VideoReport::Facts VideoReport::factsOf(lumenui::Object* videoObject)
{
    Facts facts;
    facts.name = videoObject->getName();
    facts.videoName = propertyOf(videoObject, "video");
    facts.videoAlpha = propertyOf(videoObject, "video_alpha") == "1";
    auto* video = dynamic_cast<lumenvideo::VideoObject*>(videoObject);
    // An object of another class keeps the default facts, so its row still appears, with zero
    // sizes.
    if (video == nullptr)
    {
        return facts;
    }
    facts.hiddenForPlayback = video->isHiddenForPlayback();
    lumenui::Texture* texture = video->getCurrentTexture();
    if (texture != nullptr && texture->getTexture() != nullptr && texture->getTexture()->isLoaded())
    {
        facts.frameTextureBytes = texture->getTexture()->getByteSize();
    }
    OgvVideoClip* clip = video->getClip();
    if (clip == nullptr)
    {
        return facts;
    }
    facts.hasClip = true;
    facts.clipAlpha = clip->getUseAlpha();
    // With alpha, the decoded frame is twice the clip's width: a 640 wide clip gives 1280 here,
    // and formatRow halves it back to 640 for display.
    facts.frameWidth = facts.clipAlpha ? clip->getWidth() * 2 : clip->getWidth();
    facts.frameHeight = clip->getHeight();
    facts.queueSize = clip->getFrameQueue()->getSize();
    facts.readyCount = clip->getFrameQueue()->getReadyCount();
    facts.seekPending = clip->getSeekFrame() != -1;
    facts.done = clip->isDone();
    return facts;
}

stratum::String VideoReport::formatRow(const Facts& facts, float& mb)
{
    int width = 0;
    int height = 0;
    int queueSize = 0;
    int ready = 0;
    uint32_t frameBytes = 0;
    if (facts.hasClip)
    {
        width = facts.clipAlpha ? facts.frameWidth / 2 : facts.frameWidth;
        height = facts.frameHeight;
        queueSize = facts.queueSize;
        // Frames ready before a pending seek are not counted, so the row shows 0% until the seek
        // is done.
        ready = facts.seekPending ? 0 : facts.readyCount;
        // Counts the whole queue, filled or not: 640 x 360 with 16 frames at 3 bytes is 11,059,200
        // bytes. The bytes per pixel follow the object's property, while the RGB or RGBA label
        // below follows the clip.
        frameBytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * static_cast<uint32_t>(queueSize) *
                     (facts.videoAlpha ? 4u : 3u);
    }
    float objectMb = static_cast<float>(frameBytes) * BYTES_TO_MB;
    objectMb += 2.0f * static_cast<float>(facts.frameTextureBytes) * BYTES_TO_MB;
    mb += objectMb;
    int fill = 0;
    if (queueSize > 0)
    {
        // Rounded up, so one ready frame of 16 (6.25) shows as 7%. The check above keeps an empty
        // queue from dividing by zero.
        fill = static_cast<int>(std::ceil(static_cast<float>(ready) * 100.0f / static_cast<float>(queueSize)));
    }
    const stratum::String row =
        stratum::format("%s | %s | %d x %d | %s | %.1f MB | %d%% | %d / %d", facts.name.c_str(),
                        facts.videoName.c_str(), width, height, facts.hasClip && facts.clipAlpha ? "RGBA" : "RGB",
                        objectMb, fill, ready, queueSize);
    const bool playing = facts.hasClip && !facts.hiddenForPlayback && !facts.done;
    return playing ? "[c:00FF00]" + row + "[/c]" : row;
}

stratum::String VideoReport::formatStats() const
{
    return stratum::format("RAM usage: [c:FFCC00]%.1f MB[/c]\n", total) +
           stratum::format("Count: [c:FFCC00]%d[/c]\n", rows.size());
}
