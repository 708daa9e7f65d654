// Opening the video object's clip: the file its "video" names, the data source chosen by the machine's memory, the
// clip made by the manager, the first frames waited for, and the soundtrack.
#include "video/ui/VideoObject.h"

#include "audio/AudioManager.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "audio/vox.h"
#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "host/sys/Files.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"
#include "ui/Dataset.h"
#include "video/LumenVideoDataSource.h"
#include "video/OgvDataSource.h"
#include "video/OgvException.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvOutputMode.h"
#include "video/OgvVideoClip.h"
#include "video/OgvVideoManager.h"
#include "video/ui/VideoObjectInternal.h"
#include "video/ui/VideoTimer.h"
#include "video/ui/lumenvideo.h"

#include <algorithm>
#include <memory>

namespace lumenvideo
{

namespace
{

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

// The source of a game-data video: read through once into the system's file cache (or copied into memory) when
// small and memory allows, else read from the resource as it plays.
std::unique_ptr<OgvDataSource> openSource(const stratum::String& path, int ram, stratum::Resource& resource)
{
    if (ram <= 256)
    {
        return std::make_unique<LumenVideoDataSource>(path);
    }
    resource.open(path);
    const int64_t size = resource.size();
    if (size >= PRELOAD_LIMIT)
    {
        return std::make_unique<LumenVideoDataSource>(path);
    }
    stratum::Log::writePlain(logTag, "Preloading video file to memory: " + path);
    // Held by the system's file cache rather than copied to the heap: a 1280x720 clip's file is tens of megabytes
    // beside its frame queue. A block copy remains for a file that cannot be opened directly.
    std::unique_ptr<host::sys::File> file = host::sys::File::open(stratum::Resource::makeFullPath(path), "rb");
    if (file != nullptr)
    {
        return OgvMemoryFileDataSource::overCachedFile(std::move(file), size, path);
    }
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
    return std::make_unique<OgvMemoryFileDataSource>(std::move(data), done, path);
}

} // namespace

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

bool VideoObject::openClip(const stratum::String& resolvedPath)
{
    stratum::String path = resolvedPath;
    const bool mp4 = path.endsWith(".mp4");
    if (mp4 && stratum::Resource::getBasePath() != "")
    {
        path = stratum::Path::join(stratum::Resource::getBasePath(), path);
    }
    const int outputMode = outputModeFor(internal::frameFormat(useAlpha));
    const int ram = lumen::getSystemInfo().ram;
    const int queueLength = queueLengthFor(ram, path);
    // A frame must fit a texture; the clip refuses a larger one before allocating anything for it.
    const int maxTextureSize = lumen::mainRenderSystem->getCaps().maxTextureSize;
    manager->setFrameLimits(maxTextureSize > 0 ? maxTextureSize : 16384, OgvVideoClip::defaultMaxRingBytes);
    // Content is not trusted: a clip that cannot be opened is told once, and the object stays empty.
    try
    {
        if (mp4)
        {
            const stratum::String file =
                lumen::getWindowSystemName() == "OpenKODE" ? stratum::Path::join("res", path) : path;
            clip = manager->createVideoClip(file, outputMode, queueLength, false);
        }
        else
        {
            stratum::Resource resource;
            clip = manager->createVideoClip(openSource(path, ram, resource), outputMode, queueLength, false);
            if (resource.isDataOpen())
            {
                resource.close();
                stratum::Log::writePlain(logTag, "Created video clip.");
            }
        }
    }
    catch (const _OgvGenericException& e)
    {
        stratum::Log::error(logTag, "Unable to play video file '" + path + "': " + e.getMessage());
        return false;
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::error(logTag, "Unable to play video file '" + path + "': " + e.getMessage());
        return false;
    }
    if (clip == nullptr || clip->getWidth() == 0)
    {
        stratum::Log::error(logTag, "Failed to load video file: " + path);
        return false;
    }
    return true;
}

void VideoObject::waitForInitialFrames(const stratum::String& path)
{
    if (initialPrecacheFactor <= 0.0f)
    {
        return;
    }
    const int size = std::max(clip->getFrameQueue()->getSize(), 1);
    const float target = std::max(2.0f / static_cast<float>(size), initialPrecacheFactor);
    const int ready = clip->getSeekFrame() != -1 ? 0 : clip->getFrameQueue()->getReadyCount();
    const float cached = static_cast<float>(ready) / static_cast<float>(size);
    if (target <= cached)
    {
        return;
    }
    stratum::Log::writeFormatted(logTag, "Waiting for cache (%.1f%% / %.1f%%): %s", static_cast<double>(cached * 100.0f),
                                 static_cast<double>(target * 100.0f), path.c_str());
    const float achieved = clip->waitForCache(target, initialPrecacheTimeout);
    if (achieved < target)
    {
        stratum::Log::writeFormatted(logTag, "Initial precache cached %.1f%% frames, target precache factor was %.1f%%",
                                     static_cast<double>(achieved * 100.0f), static_cast<double>(target * 100.0f));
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

} // namespace lumenvideo
