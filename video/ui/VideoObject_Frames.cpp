// The video object's two frame textures: made for a clip, filled in turn with its due frame, and reloaded and
// refilled when the device lost them.
#include "video/ui/VideoObject.h"

#include "base/hexception.h"
#include "base/hlog.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "ui/Image.h"
#include "ui/Texture.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvVideoClip.h"
#include "video/OgvVideoFrame.h"
#include "video/ui/VideoObjectInternal.h"
#include "video/ui/lumenvideo.h"

#include <memory>

namespace lumenvideo
{

namespace
{

// Doubles from 1 until the value is reached: 1280 becomes 2048, 720 becomes 1024, and 1024 stays
// as it is. Zero and negative values give 1.
int nextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
    {
        result <<= 1;
    }
    return result;
}

} // namespace

// Needs an open clip. Adds two texture and image pairs and leaves the second one current, so the
// first updateFrame() finds that images[0] is not on show and fills pair 0.
void VideoObject::createTextures(int outputWidth)
{
    int w = outputWidth;
    int h = clip->getHeight();
    const lumen::RenderSystem::Caps caps = lumen::mainRenderSystem->getCaps();
    // Sizes are padded only on devices without even limited support for other sizes. The source
    // rectangle below is built from the unpadded sizes, so the padding is not drawn.
    if (!caps.npotTextures && !caps.npotTexturesLimited)
    {
        w = nextPowerOfTwo(w);
        h = nextPowerOfTwo(h);
    }
    const lumen::Image::Format format = internal::frameFormat(useAlpha);
    stratum::Log::writePlain(logTag, "Creating video textures for " + videoName);
    const planar::Rectangle source =
        clip->getUseAlpha()
            ? planar::Rectangle(0.0f, 0.0f, static_cast<float>(outputWidth), static_cast<float>(clip->getHeight()))
            : planar::Rectangle(static_cast<float>(clip->getSubFrameX()), static_cast<float>(clip->getSubFrameY()),
                                static_cast<float>(clip->getSubFrameWidth()),
                                static_cast<float>(clip->getSubFrameHeight()));
    for (int i = 1; i <= 2; ++i)
    {
        // Frees the platform texture if create() fails and the exception leaves the loop;
        // release() below gives up that ownership.
        std::unique_ptr<lumen::Texture> platformTexture(lumen::mainRenderSystem->newTexture(true));
        if (!platformTexture->create(w, h, lumen::Color(0, 0, 0, 0), format, lumen::Texture::TYPE_VOLATILE))
        {
            throw stratum::_Exception(stratum::format("Unable to create video texture %d (%d x %d) for %s", i, w, h,
                                                      videoName.c_str()),
                                      internal::videoObjectFile, __LINE__);
        }
        const stratum::String textureName = platformTexture->getFilename() + "_" + stratum::String(i);
        auto* texture = new lumenui::Texture(textureName, platformTexture.release(), false);
        textures.add(texture);
        currentTexture = texture;
        auto* frameImage = new lumenui::Image(texture, "video_img_" + stratum::String(i), source);
        // The mode may have been set before there was an image to take it, so each new image gets
        // the stored one.
        frameImage->setBlendMode(static_cast<lumen::BlendMode>(blendMode));
        images.add(frameImage);
        currentImage = frameImage;
    }
}

// Fills the texture that is not on show with the due frame, then switches to it. Without a due
// frame the picture stays as it was, unless the texture was lost: then the first available frame
// in the queue replaces its content.
void VideoObject::updateFrame()
{
    if (clip == nullptr && videoName != "")
    {
        createClip(true);
    }
    if (clip == nullptr || currentTexture == nullptr)
    {
        return;
    }
    OgvVideoFrame* frame = clip->getNextFrame();
    // Cleared for a frame only looked up in the queue, which is left there instead of being used
    // up.
    bool pop = true;
    bool restored = false;
    lumen::Texture* shown = currentTexture->getTexture();
    if (shown == nullptr || !shown->isLoaded())
    {
        restored = true;
        stratum::Log::writePlain(logTag, videoName + ": Textures unloaded, reloading");
        // Every texture is reloaded though only the shown one was tested, because the frame goes
        // into the other one.
        for (int i = 0; i < textures.size(); ++i)
        {
            stratum::Log::writePlain(logTag, videoName + ": Reloading texture " + stratum::String(i + 1));
            textures[i]->load();
        }
        if (frame != nullptr)
        {
            stratum::Log::writePlain(logTag,
                                     videoName +
                                         ": Texture restored, using current frame to fill restored texture content.");
        }
        else
        {
            stratum::Log::writePlain(logTag,
                                     videoName + ": Texture restored, waiting for video frame to decode to fill "
                                                 "texture.");
            // Waits only when a seek is pending or nothing is decoded, asking for half the queue
            // with a timeout of one second.
            if (clip->getSeekFrame() != -1 || clip->getFrameQueue()->getReadyCount() == 0)
            {
                clip->waitForCache(0.5f, 1.0f);
            }
            OgvFrameQueue* queue = clip->getFrameQueue();
            stratum::Mutex::ScopeLock lock(&queue->getMutex());
            frame = queue->getFirstAvailableFrame();
            pop = false;
        }
    }
    if (frame == nullptr)
    {
        return;
    }
    const int w = clip->getWidth();
    const int h = clip->getHeight();
    const lumen::Image::Format format = internal::frameFormat(useAlpha);
    // The pairs alternate: with images[0] on show the frame goes to pair 1, otherwise to pair 0,
    // so the picture on show is not overwritten.
    const int index = !images.empty() && currentImage == images[0] ? 1 : 0;
    currentTexture = textures[index];
    lumen::Texture* target = currentTexture->getTexture();
    if (restored)
    {
        if (target != nullptr && target->isLoaded())
        {
            stratum::Log::writePlain(logTag, videoName + ": Verified that new texture is loaded.");
        }
        else
        {
            stratum::Log::error(logTag, videoName + ": New texture is not loaded!");
        }
    }
    currentImage = images[index];
    setImage(currentImage);
    if (target != nullptr && frame->getBuffer() != nullptr)
    {
        target->write(0, 0, w, h, 0, 0, frame->getBuffer(), w, h, format);
    }
    // Copied before popFrame(), so the loop check does not read a frame that has left the queue.
    const unsigned int number = static_cast<unsigned int>(frame->frameNumber);
    if (pop)
    {
        clip->popFrame();
    }
    if (loop)
    {
        // A falling frame number, such as 299 to 0, means the clip has started over. A seek
        // through "time" can lower it too, so the first frame after one raises no event. An equal
        // number, as when a looked-up frame is shown again, raises none either.
        if (seekedByTime)
        {
            seekedByTime = false;
        }
        else if (number < lastFrameNumber)
        {
            triggerEvent("PlaybackDone");
        }
        lastFrameNumber = number;
    }
    if (restored)
    {
        stratum::Log::writePlain(logTag, videoName + ": Successfully uploaded video frame to restored texture.");
    }
}

} // namespace lumenvideo
