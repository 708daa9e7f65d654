#include "video/ui/VideoObject.h"

#include "audio/AudioManager.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "audio/vox.h"
#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "host/sys/Files.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "ui/Dataset.h"
#include "ui/Image.h"
#include "ui/PropertyDescription.h"
#include "ui/Texture.h"
#include "video/LumenVideoDataSource.h"
#include "video/OgvDataSource.h"
#include "video/OgvException.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoClip.h"
#include "video/OgvVideoFrame.h"
#include "video/OgvVideoManager.h"
#include "video/ui/VideoTimer.h"
#include "video/ui/lumenvideo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace lumenvideo
{

namespace
{

const char* const FILE_NAME = "VideoObject";

const char* const BLEND_MODE_NAMES[] = {"default", "alpha", "add", "subtract", "overwrite"};

// Videos below this size are read into memory once, so the decoders stay off the disk.
constexpr int64_t PRELOAD_LIMIT = int64_t(1) << 26;

int outputModeFor(lumen::Image::Format format)
{
    switch (format)
    {
    case lumen::Image::FORMAT_RGBA: return TH_RGBA;
    case lumen::Image::FORMAT_ARGB: return TH_ARGB;
    case lumen::Image::FORMAT_BGRA: return TH_BGRA;
    case lumen::Image::FORMAT_ABGR: return TH_ABGR;
    case lumen::Image::FORMAT_RGBX: return TH_RGBX;
    case lumen::Image::FORMAT_XRGB: return TH_XRGB;
    case lumen::Image::FORMAT_BGRX: return TH_BGRX;
    case lumen::Image::FORMAT_XBGR: return TH_XBGR;
    case lumen::Image::FORMAT_RGB: return TH_RGBX;
    case lumen::Image::FORMAT_BGR: return TH_BGRX;
    case lumen::Image::FORMAT_GRAYSCALE: return TH_GREY3X;
    default: return TH_RGBA;
    }
}

int queueLengthFor(int ramMb, const stratum::String& path)
{
    if (ramMb < 384)
    {
        return 6;
    }
    if (ramMb < 512)
    {
        return 8;
    }
    if (ramMb < 1024)
    {
        return path.contains("lowres") ? 16 : 8;
    }
    return 16;
}

int nextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
    {
        result <<= 1;
    }
    return result;
}

stratum::String formatFloat(float value)
{
    return stratum::format("%f", static_cast<double>(value));
}

// The texture format the device keeps the frames in.
lumen::Image::Format frameFormat(bool useAlpha)
{
    return lumen::mainRenderSystem->getNativeTextureFormat(useAlpha ? lumen::Image::FORMAT_RGBA
                                                                    : lumen::Image::FORMAT_RGBX);
}

// The first object makes the manager, and so does the first one after the engine deleted it.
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
            throw stratum::_Exception(e.getMessage(), FILE_NAME, 77);
        }
    }
}

} // namespace

VideoObject::VideoObject(const stratum::String& name) : lumenui::ImageBox(name)
{
    ensureManager();
    stratum::Mutex::ScopeLock lock(&videoObjectsMutex);
    videoObjects.add(this);
}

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

harray<lumenui::PropertyDescription> VideoObject::getPropertyDescriptions() const
{
    using lumenui::PropertyDescription;
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("video", PropertyDescription::STRING);
        own += PropertyDescription("video_alpha", PropertyDescription::BOOL);
        own += PropertyDescription("alpha_pause_threshold", PropertyDescription::INT);
        own += PropertyDescription("loop", PropertyDescription::BOOL);
        own += PropertyDescription("initial_precache_factor", PropertyDescription::FLOAT);
        own += PropertyDescription("initial_precache_timeout", PropertyDescription::FLOAT);
        own += PropertyDescription("speed", PropertyDescription::FLOAT);
        own += PropertyDescription("time", PropertyDescription::FLOAT);
        own += PropertyDescription("duration", PropertyDescription::FLOAT);
        own += PropertyDescription("videoWidth", PropertyDescription::INT);
        own += PropertyDescription("videoHeight", PropertyDescription::INT);
        own += PropertyDescription("audio", PropertyDescription::STRING);
        own += PropertyDescription("sync_offset", PropertyDescription::FLOAT);
        own += PropertyDescription("blend_mode", PropertyDescription::STRING);
        own += PropertyDescription("state", PropertyDescription::STRING);
    }
    return lumenui::ImageBox::getPropertyDescriptions() + own;
}

stratum::String VideoObject::getProperty(const stratum::String& name)
{
    if (name == "video")
    {
        return videoName;
    }
    if (name == "video_alpha")
    {
        return useAlpha ? "1" : "0";
    }
    if (name == "alpha_pause_treshold")
    {
        stratum::Log::warning(logTag, "'alpha_pause_treshold' is deprecated. Use 'alpha_pause_threshold' instead.");
        return getProperty("alpha_pause_threshold");
    }
    if (name == "alpha_pause_threshold")
    {
        return stratum::String(alphaPauseThreshold);
    }
    if (name == "loop")
    {
        return loop ? "1" : "0";
    }
    if (name == "initial_precache_factor")
    {
        return formatFloat(initialPrecacheFactor);
    }
    if (name == "initial_precache_timeout")
    {
        return formatFloat(initialPrecacheTimeout);
    }
    if (name == "speed")
    {
        return formatFloat(speed);
    }
    if (name == "time")
    {
        return formatFloat(clip != nullptr ? clip->getTimer()->getTime() : 0.0f);
    }
    if (name == "duration" || name == "videoWidth" || name == "videoHeight")
    {
        if (clip == nullptr && videoName != "")
        {
            createClip(true);
        }
        if (clip == nullptr)
        {
            return "0";
        }
        if (name == "duration")
        {
            return formatFloat(clip->getDuration());
        }
        return stratum::String(name == "videoWidth" ? clip->getWidth() : clip->getHeight());
    }
    if (name == "audio")
    {
        return audioName;
    }
    if (name == "sync_offset")
    {
        return formatFloat(syncOffset);
    }
    if (name == "blend_mode")
    {
        if (currentImage == nullptr)
        {
            stratum::Log::error(logTag, "Unable to get blend_mode to VideoObject, image is NULL");
            return "";
        }
        return blendMode >= 0 && blendMode <= 4 ? BLEND_MODE_NAMES[blendMode] : "unknown";
    }
    if (name == "state")
    {
        if (isPlaying())
        {
            return "playing";
        }
        return isHiddenForPlayback() ? "paused" : "stopped";
    }
    return lumenui::ImageBox::getProperty(name);
}

bool VideoObject::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "video")
    {
        videoName = value;
        const stratum::String path = resolveVideoPath();
        if (!stratum::File::exists(stratum::Resource::makeFullPath(path)))
        {
            throw stratum::_Exception("Unable to find video file: " + path, FILE_NAME, 663);
        }
        return true;
    }
    if (name == "video_alpha")
    {
        useAlpha = value.toBool();
        return true;
    }
    if (name == "alpha_pause_treshold")
    {
        stratum::Log::warning(logTag, "'alpha_pause_treshold=' is deprecated. Use 'alpha_pause_threshold=' instead.");
        return setProperty("alpha_pause_threshold", value);
    }
    if (name == "alpha_pause_threshold")
    {
        int parsed = 0;
        std::sscanf(value.c_str(), "%d", &parsed);
        alphaPauseThreshold = std::clamp(parsed, -1, 255);
        return true;
    }
    if (name == "loop")
    {
        loop = value.toBool();
        if (clip != nullptr)
        {
            clip->setAutoRestart(loop);
        }
        return true;
    }
    if (name == "initial_precache_factor")
    {
        initialPrecacheFactor = std::clamp(value.toFloat(), 0.0f, 1.0f);
        return true;
    }
    if (name == "initial_precache_timeout")
    {
        initialPrecacheTimeout = std::max(value.toFloat(), 0.0f);
        return true;
    }
    if (name == "speed")
    {
        speed = value.toFloat();
        if (clip != nullptr)
        {
            clip->getTimer()->setSpeed(speed);
        }
        return true;
    }
    if (name == "time")
    {
        if (clip == nullptr && videoName != "" && isAwake())
        {
            update(0.0f);
        }
        if (clip == nullptr)
        {
            stratum::Log::warning(logTag, "VideoObject ignoring 'time' param, mClip is NULL");
            return true;
        }
        seekedByTime = true;
        clip->seek(value.toFloat());
        return true;
    }
    if (name == "audio")
    {
        audioName = value;
        return true;
    }
    if (name == "sync_offset")
    {
        syncOffset = value.toFloat();
        return true;
    }
    if (name == "blend_mode")
    {
        const auto* found = std::find(std::begin(BLEND_MODE_NAMES), std::end(BLEND_MODE_NAMES), value);
        if (found == std::end(BLEND_MODE_NAMES))
        {
            stratum::Log::errorFormatted(logTag, "Unknown VideoObject blend mode: %s", value.c_str());
            return true;
        }
        blendMode = static_cast<int>(found - std::begin(BLEND_MODE_NAMES));
        if (currentImage != nullptr)
        {
            currentImage->setBlendMode(static_cast<lumen::BlendMode>(blendMode));
        }
        return true;
    }
    if (name == "state")
    {
        if (value == "playing")
        {
            if (clip != nullptr && clip->getTimer()->isPaused())
            {
                clip->getTimer()->play();
            }
        }
        else if (value == "paused")
        {
            if (clip != nullptr && !clip->getTimer()->isPaused())
            {
                clip->getTimer()->pause();
            }
        }
        else
        {
            throw stratum::_Exception("VideoObject: unable to set state property to '" + value + "'.", FILE_NAME,
                                      748);
        }
        return true;
    }
    return lumenui::ImageBox::setProperty(name, value);
}

stratum::String VideoObject::resolveVideoPath()
{
    const stratum::String folder = dataset != nullptr ? dataset->getFilePath() : stratum::String("");
    stratum::String path = stratum::Path::join(stratum::Path::join(folder, "video"), videoName);
    if (!path.endsWith(".ogg") && !path.endsWith(".ogv") && !path.endsWith(".mp4"))
    {
        path += defaultVideoExtension;
    }
    return path;
}

void VideoObject::createClip(bool waitForInitialPrecache)
{
    stratum::String path = resolveVideoPath();
    const lumen::Image::Format format = frameFormat(useAlpha);
    destroyClip();
    ensureManager();
    const bool mp4 = path.endsWith(".mp4");
    if (mp4 && stratum::Resource::getBasePath() != "")
    {
        path = stratum::Path::join(stratum::Resource::getBasePath(), path);
    }
    const int outputMode = outputModeFor(format);
    const int ram = lumen::getSystemInfo().ram;
    const int queueLength = queueLengthFor(ram, path);
    if (mp4)
    {
        const stratum::String file =
            lumen::getWindowSystemName() == "OpenKODE" ? stratum::Path::join("res", path) : path;
        try
        {
            clip = manager->createVideoClip(file, outputMode, queueLength, false);
        }
        catch (const _OgvGenericException& e)
        {
            throw stratum::_Exception(e.getMessage(), FILE_NAME, 367);
        }
    }
    else
    {
        try
        {
            std::unique_ptr<OgvDataSource> source;
            stratum::Resource resource;
            if (ram <= 256)
            {
                source = std::make_unique<LumenVideoDataSource>(path);
            }
            else
            {
                resource.open(path);
                const int64_t size = resource.size();
                if (size < PRELOAD_LIMIT)
                {
                    stratum::Log::writePlain(logTag, "Preloading video file to memory: " + path);
                    // Held by the system's file cache rather than copied to the heap: a 1280x720 clip's file is
                    // tens of megabytes beside its frame queue. A block copy remains for a file that cannot be
                    // opened directly.
                    std::unique_ptr<host::sys::File> file =
                        host::sys::File::open(stratum::Resource::makeFullPath(path), "rb");
                    if (file != nullptr)
                    {
                        source = OgvMemoryFileDataSource::overCachedFile(std::move(file), size, path);
                    }
                    else
                    {
                        std::unique_ptr<unsigned char[]> data(new unsigned char[static_cast<size_t>(size)]);
                        int64_t done = 0;
                        while (done < size)
                        {
                            const int count = resource.readData(data.get() + done, static_cast<int>(size - done));
                            if (count <= 0)
                            {
                                break;
                            }
                            done += count;
                        }
                        source = std::make_unique<OgvMemoryFileDataSource>(std::move(data), done, path);
                    }
                }
                else
                {
                    source = std::make_unique<LumenVideoDataSource>(path);
                }
            }
            clip = manager->createVideoClip(std::move(source), outputMode, queueLength, false);
            if (resource.isDataOpen())
            {
                resource.close();
                stratum::Log::writePlain(logTag, "Created video clip.");
            }
        }
        catch (const _OgvGenericException& e)
        {
            throw stratum::_Exception(e.getMessage(), FILE_NAME, 405);
        }
    }
    if (clip == nullptr)
    {
        throw stratum::_Exception("Failed to load video file: " + path, FILE_NAME, 407);
    }
    if (clip->getWidth() == 0)
    {
        destroyClip();
        throw stratum::_Exception("Failed to load video file: " + path, FILE_NAME, 407);
    }
    clip->setAutoRestart(loop);
    try
    {
        createTextures(clip->getWidth());
    }
    catch (...)
    {
        destroyClip();
        throw;
    }

    if (waitForInitialPrecache && initialPrecacheFactor > 0.0f)
    {
        const int size = std::max(clip->getFrameQueue()->getSize(), 1);
        const float target = std::max(2.0f / static_cast<float>(size), initialPrecacheFactor);
        const int ready = clip->getSeekFrame() != -1 ? 0 : clip->getFrameQueue()->getReadyCount();
        const float cached = static_cast<float>(ready) / static_cast<float>(size);
        if (target > cached)
        {
            stratum::Log::writeFormatted(logTag, "Waiting for cache (%.1f%% / %.1f%%): %s",
                                         static_cast<double>(cached * 100.0f), static_cast<double>(target * 100.0f),
                                         path.c_str());
            const float achieved = clip->waitForCache(target, initialPrecacheTimeout);
            if (achieved < target)
            {
                stratum::Log::writeFormatted(logTag,
                                             "Initial precache cached %.1f%% frames, target precache factor was %.1f%%",
                                             static_cast<double>(achieved * 100.0f),
                                             static_cast<double>(target * 100.0f));
            }
        }
    }
    if (audioName != "")
    {
        createSoundtrack();
    }
    if (timer == nullptr)
    {
        timer = new VideoTimer(this);
    }
    clip->setTimer(timer);
    timer->setSpeed(speed);
    if (isAwake())
    {
        update(0.0f);
    }
}

void VideoObject::createTextures(int outputWidth)
{
    int w = outputWidth;
    int h = clip->getHeight();
    const lumen::RenderSystem::Caps caps = lumen::mainRenderSystem->getCaps();
    if (!caps.npotTextures && !caps.npotTexturesLimited)
    {
        w = nextPowerOfTwo(w);
        h = nextPowerOfTwo(h);
    }
    const lumen::Image::Format format = frameFormat(useAlpha);
    stratum::Log::writePlain(logTag, "Creating video textures for " + videoName);
    const planar::Rectangle source =
        clip->getUseAlpha()
            ? planar::Rectangle(0.0f, 0.0f, static_cast<float>(outputWidth), static_cast<float>(clip->getHeight()))
            : planar::Rectangle(static_cast<float>(clip->getSubFrameX()), static_cast<float>(clip->getSubFrameY()),
                                static_cast<float>(clip->getSubFrameWidth()),
                                static_cast<float>(clip->getSubFrameHeight()));
    for (int i = 1; i <= 2; ++i)
    {
        std::unique_ptr<lumen::Texture> platformTexture(lumen::mainRenderSystem->newTexture(true));
        if (!platformTexture->create(w, h, lumen::Color(0, 0, 0, 0), format, lumen::Texture::TYPE_VOLATILE))
        {
            throw stratum::_Exception(stratum::format("Unable to create video texture %d (%d x %d) for %s", i, w, h,
                                                      videoName.c_str()),
                                      FILE_NAME, __LINE__);
        }
        const stratum::String textureName = platformTexture->getFilename() + "_" + stratum::String(i);
        auto* texture = new lumenui::Texture(textureName, platformTexture.release(), false);
        textures.add(texture);
        currentTexture = texture;
        auto* frameImage = new lumenui::Image(texture, "video_img_" + stratum::String(i), source);
        frameImage->setBlendMode(static_cast<lumen::BlendMode>(blendMode));
        images.add(frameImage);
        currentImage = frameImage;
    }
}

void VideoObject::createSoundtrack()
{
    vox::AudioManager* audio = vox::mainAudioManager;
    if (audio == nullptr)
    {
        return;
    }
    stratum::String category = "video";
    if (audioName.contains("/"))
    {
        const harray<stratum::String> segments = audioName.split("/");
        if (segments.size() >= 2 && audio->hasCategory(segments[-2]))
        {
            category = segments[-2];
        }
    }
    if (category == "video" && !audio->hasCategory("video"))
    {
        audio->createCategory("video", 5, lumen::getSystemInfo().ram >= 512 ? 1 : 0);
    }
    const stratum::String folder = dataset != nullptr ? dataset->getFilePath() : stratum::String("");
    audioSound = audio->createSound(stratum::Path::join(stratum::Path::join(folder, "video"), audioName), category,
                                    "");
    if (audioSound != nullptr)
    {
        audioPlayer = audio->createPlayer(audioSound->getName());
        timer = new AudioVideoTimer(this, audioPlayer, syncOffset);
    }
}

void VideoObject::destroyClip()
{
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
    if (!loop)
    {
        const bool done = clip->isDone() && !(audioPlayer != nullptr && audioPlayer->isPlaying());
        if (done && !wasDone)
        {
            stratum::Log::writeFormatted(logTag, "PlaybackDone: %s", videoName.c_str());
            triggerEvent("PlaybackDone");
        }
        wasDone = done;
    }
    clip->update(timeDelta);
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
    updateFrame();
    if (image != nullptr)
    {
        image->draw(getDrawRect(), getDrawColor());
    }
}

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
    bool pop = true;
    bool restored = false;
    lumen::Texture* shown = currentTexture->getTexture();
    if (shown == nullptr || !shown->isLoaded())
    {
        restored = true;
        stratum::Log::writePlain(logTag, videoName + ": Textures unloaded, reloading");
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
    const lumen::Image::Format format = frameFormat(useAlpha);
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
    const unsigned int number = static_cast<unsigned int>(frame->frameNumber);
    if (pop)
    {
        clip->popFrame();
    }
    if (loop)
    {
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

bool VideoObject::isPlaying()
{
    return clip != nullptr && !isHiddenForPlayback() && !clip->isDone();
}

bool VideoObject::isHiddenForPlayback()
{
    return isHiddenByVisibility();
}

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
