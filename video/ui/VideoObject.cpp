/*
 * Runs a video clip inside a UI image box. createClip builds the clip, its textures, an optional
 * soundtrack and a timer; update then moves the clip on, reports its end and, in lockstep, waits
 * for the due frame, while _draw fetches the latest frame and paints it. destroyClip takes all of
 * this down and also serves the failure paths and the destructor. The objects share one video
 * manager, made on demand, and a list of live objects guarded by a mutex.
 */
#include "video/ui/VideoObject.h"

#include "audio/AudioManager.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "audio/vox.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"
#include "ui/Image.h"
#include "ui/Texture.h"
#include "video/OgvException.h"
#include "video/OgvVideoClip.h"
#include "video/OgvVideoManager.h"
#include "video/ui/VideoObjectInternal.h"
#include "video/ui/VideoTimer.h"
#include "video/ui/lumenvideo.h"

namespace lumenvideo
{

namespace internal
{

const char* const videoObjectFile = "VideoObject";

lumen::Image::Format frameFormat(bool useAlpha)
{
    return lumen::mainRenderSystem->getNativeTextureFormat(useAlpha ? lumen::Image::FORMAT_RGBA
                                                                    : lumen::Image::FORMAT_RGBX);
}

// Does nothing once a manager exists. The video library's exception is rethrown as the base
// library's type, so callers have one type to catch.
void ensureManager()
{
    if (manager == nullptr)
    {
        try
        {
            manager = new OgvVideoManager(workerThreadCount);
        }
        catch (const _OgvGenericException& e)
        {
            throw stratum::_Exception(e.getMessage(), videoObjectFile, 77);
        }
    }
}

} // namespace internal

VideoObject::VideoObject(const stratum::String& name) : lumenui::ImageBox(name)
{
    // This comes before joining the list: if it throws, the destructor does not run, and a listed
    // object would leave a dangling pointer behind.
    internal::ensureManager();
    stratum::Mutex::ScopeLock lock(&videoObjectsMutex);
    videoObjects.add(this);
}

// Members not named here keep their defaults, so the copy starts without clip, timer, textures or
// audio pointers and the two objects never delete the same ones.
VideoObject::VideoObject(const VideoObject& other)
    : lumenui::ImageBox(other), videoName(other.videoName), useAlpha(other.useAlpha), loop(other.loop),
      wasDone(other.wasDone), blendMode(other.blendMode), speed(other.speed),
      alphaPauseThreshold(other.alphaPauseThreshold), initialPrecacheFactor(other.initialPrecacheFactor),
      initialPrecacheTimeout(other.initialPrecacheTimeout)
{
    // The copied image belongs to the other object's frames.
    image = nullptr;
    imageName = "";
    stratum::Mutex::ScopeLock lock(&videoObjectsMutex);
    videoObjects.add(this);
}

VideoObject::~VideoObject()
{
    {
        // The object leaves the list before its clip goes, so code walking the list under the
        // mutex does not meet it half torn down. The inner scope releases the lock before
        // destroyClip runs.
        stratum::Mutex::ScopeLock lock(&videoObjectsMutex);
        videoObjects.remove(this);
    }
    destroyClip();
}

lumenui::Object* VideoObject::createInstance(const stratum::String& name)
{
    return new VideoObject(name);
}

VideoObject* VideoObject::clone() const
{
    return new VideoObject(*this);
}

void VideoObject::notifyEvent(const stratum::String& type, lumenui::EventArgs* args)
{
    // An image other than the clip's current frame is dropped before the base class handles the
    // event. Without a clip currentImage is null, so whatever image is set goes.
    if (type == "AttachedToObject" && image != currentImage)
    {
        image = nullptr;
    }
    lumenui::ImageBox::notifyEvent(type, args);
}

stratum::String VideoObject::getClassName() const
{
    return "lumenvideo.VideoObject";
}

// The old clip is destroyed even when the new path is already known to be unusable. If opening the
// file or making the textures fails, destroyClip clears whatever was built so far, and failedPath
// survives because destroyClip leaves it alone.
void VideoObject::createClip(bool waitForInitialPrecache)
{
    const stratum::String path = resolveVideoPath();
    destroyClip();
    internal::ensureManager();
    // A file told as unusable once is not tried again until "video" is set anew.
    if (path == failedPath)
    {
        return;
    }
    if (!openClip(path))
    {
        failedPath = path;
        destroyClip();
        return;
    }
    clip->setAutoRestart(loop);
    try
    {
        createTextures(clip->getWidth());
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(logTag, e.getMessage());
        failedPath = path;
        destroyClip();
        return;
    }
    if (waitForInitialPrecache)
    {
        waitForInitialFrames(path);
    }
    if (audioName != "")
    {
        createSoundtrack();
    }
    // destroyClip cleared the timer above, so one found here was made by a step in between and is
    // kept.
    if (timer == nullptr)
    {
        timer = new VideoTimer(this);
    }
    clip->setTimer(timer);
    timer->setSpeed(speed);
    if (isAwake())
    {
        // A step of 0 seconds runs the checks of update at once instead of on the next frame.
        update(0.0f);
    }
}

// Can be called repeatedly, since each pointer is null and each list empty afterwards. The frame
// images go before the textures, and image is cleared with them because it may point to one of
// them.
void VideoObject::destroyClip()
{
    outOfLockstep = false;
    for (lumenui::Image* frameImage : images)
    {
        delete frameImage;
    }
    images.clear();
    currentImage = nullptr;
    image = nullptr;
    imageName = "";
    for (lumenui::Texture* texture : textures)
    {
        delete texture;
    }
    textures.clear();
    currentTexture = nullptr;
    if (clip != nullptr)
    {
        // The clip is destroyed through the manager; when that is already gone, the pointer is
        // only dropped. The audio objects below follow the same rule.
        if (manager != nullptr)
        {
            manager->destroyVideoClip(clip);
        }
        clip = nullptr;
    }
    if (vox::mainAudioManager != nullptr)
    {
        if (audioPlayer != nullptr)
        {
            vox::mainAudioManager->destroyPlayer(audioPlayer);
        }
        if (audioSound != nullptr)
        {
            vox::mainAudioManager->destroySound(audioSound);
        }
    }
    audioPlayer = nullptr;
    audioSound = nullptr;
    // The timer goes after the clip, which was given it in createClip.
    delete timer;
    timer = nullptr;
}

void VideoObject::update(float timeDelta)
{
    lumenui::ImageBox::update(timeDelta);
    if (clip == nullptr)
    {
        return;
    }
    if (audioPlayer != nullptr && audioPlayer->getPitch() != speed)
    {
        audioPlayer->setPitch(speed);
    }
    // This check runs before clip->update, so an end reached in the present step is reported by
    // the next call. A looping clip sends no event.
    if (!loop)
    {
        // In lockstep the sound's end, which the device's clock decides, does not hold the event back.
        const bool done =
            clip->isDone() && (isLockstep() || !(audioPlayer != nullptr && audioPlayer->isPlaying()));
        // The event fires on the change from playing to done, not on each update after the end. If
        // the clip leaves its end again, wasDone turns false and the event is armed anew.
        if (done && !wasDone)
        {
            stratum::Log::writeFormatted(logTag, "PlaybackDone: %s", videoName.c_str());
            triggerEvent("PlaybackDone");
        }
        wasDone = done;
    }
    clip->update(timeDelta);
    // A frame that did not come within the bound may never come (a decoder that cannot keep up, a damaged file):
    // waiting again on every frame would hold the game for good, so the clip plays on without waiting.
    if (isLockstep() && !outOfLockstep && !clip->waitForDueFrame(LOCKSTEP_WAIT_LIMIT))
    {
        // Stays set until destroyClip, so a newly created clip is waited for again.
        outOfLockstep = true;
        stratum::Log::warning(logTag, stratum::format("%s: the frame due at %.3f s was not decoded within %.0f s; "
                                                      "the clip is no longer waited for",
                                                      videoName.c_str(), clip->getTimer()->getTime(),
                                                      LOCKSTEP_WAIT_LIMIT));
    }
    // With a negative threshold the clip plays on while invisible, but _draw is not reached then,
    // so the frames are taken here.
    if (alphaPauseThreshold < 0 && isOffScreen() && !isHiddenForPlayback())
    {
        updateFrame();
    }
}

bool VideoObject::isOffScreen() const
{
    return !visible || color.a == 0 || (parent != nullptr && !parent->isDerivedVisible());
}

void VideoObject::_draw()
{
    // Must come first, as it can replace the image drawn below.
    updateFrame();
    if (image != nullptr)
    {
        image->draw(getDrawRect(), getDrawColor());
    }
}

// Looks at the picture alone: the result is false once the clip is done, even if its soundtrack
// still sounds.
bool VideoObject::isPlaying()
{
    return clip != nullptr && !isHiddenForPlayback() && !clip->isDone();
}

bool VideoObject::isHiddenForPlayback()
{
    return isHiddenByVisibility();
}

// Without a clip the answer is true. A negative threshold never hides, and 0 hides only what is
// invisible or fully transparent. A positive one is compared with the derived alpha: at 100, an
// alpha of 99 hides and 100 does not, while an invisible object counts as 0 and is hidden.
bool VideoObject::isHiddenByVisibility()
{
    if (clip == nullptr)
    {
        return true;
    }
    if (alphaPauseThreshold < 0)
    {
        return false;
    }
    if (alphaPauseThreshold == 0)
    {
        return !(visible && color.a > 0 && (parent == nullptr || parent->isDerivedVisible()));
    }
    return static_cast<int>(getDerivedAlpha()) * (visible ? 1 : 0) < alphaPauseThreshold;
}

} // namespace lumenvideo
