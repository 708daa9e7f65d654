// The video object's properties.
#include "video/ui/VideoObject.h"

#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "ui/Image.h"
#include "ui/PropertyDescription.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoClip.h"
#include "video/ui/VideoObjectInternal.h"
#include "video/ui/lumenvideo.h"

#include <algorithm>
#include <cstdio>

namespace lumenvideo
{

namespace
{

// The position of a name is the number stored in blendMode and cast to lumen::BlendMode, so the
// order must match that enum. The range check in getProperty() relies on there being five names.
const char* const BLEND_MODE_NAMES[] = {"default", "alpha", "add", "subtract", "overwrite"};

stratum::String formatFloat(float value)
{
    return stratum::format("%f", static_cast<double>(value));
}

} // namespace

harray<lumenui::PropertyDescription> VideoObject::getPropertyDescriptions() const
{
    using lumenui::PropertyDescription;
    // Built on the first call and shared by all objects; the base class's descriptions come first
    // in the result.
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

// Gives a property as text and passes names it does not know to ImageBox. Reading is not always
// passive: asking for the clip's duration or size may open the clip.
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
    // The misspelt name is still answered but not listed in the descriptions; both spellings end
    // at the same field.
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
        // Unlike the duration, the time does not open the clip; without one it reads as 0.000000.
        return formatFloat(clip != nullptr ? clip->getTimer()->getTime() : 0.0f);
    }
    if (name == "duration" || name == "videoWidth" || name == "videoHeight")
    {
        // These values come from an open clip, so one is opened on demand. If that fails, the
        // answer is a plain "0", for the duration too.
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
        // The mode is answered only once there is an image, even if one was set earlier.
        if (currentImage == nullptr)
        {
            stratum::Log::error(logTag, "Unable to get blend_mode to VideoObject, image is NULL");
            return "";
        }
        // The range check keeps the index inside the name table.
        return blendMode >= 0 && blendMode <= 4 ? BLEND_MODE_NAMES[blendMode] : "unknown";
    }
    if (name == "state")
    {
        if (isPlaying())
        {
            return "playing";
        }
        // Whatever is neither playing nor hidden for playback counts as stopped.
        return isHiddenForPlayback() ? "paused" : "stopped";
    }
    return lumenui::ImageBox::getProperty(name);
}

// Returns true for the names handled here even when the value is ignored, as with an unknown blend
// mode or a time without a clip. A missing video file and an unknown state throw instead.
bool VideoObject::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "video")
    {
        // The name is stored before the check, so it stays set when the exception is thrown.
        // Clearing failedPath drops the mark left by an earlier failure.
        videoName = value;
        failedPath = "";
        const stratum::String path = resolveVideoPath();
        if (!stratum::File::exists(stratum::Resource::makeFullPath(path)))
        {
            // Told here, once: drawing does not try the file again.
            failedPath = path;
            throw stratum::_Exception("Unable to find video file: " + path, internal::videoObjectFile, 663);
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
        // Text without a leading number leaves the 0. The result is kept within -1 to 255, so 300
        // becomes 255 and -5 becomes -1.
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
        // Zero turns off the wait in waitForInitialFrames().
        initialPrecacheFactor = std::clamp(value.toFloat(), 0.0f, 1.0f);
        return true;
    }
    if (name == "initial_precache_timeout")
    {
        const float seconds = value.toFloat();
        // Not a number reads as no wait.
        initialPrecacheTimeout = seconds > 0.0f ? std::min(seconds, kMaxInitialPrecacheTimeout) : 0.0f;
        return true;
    }
    if (name == "speed")
    {
        speed = value.toFloat();
        // An open clip takes the new speed at once through its timer.
        if (clip != nullptr)
        {
            clip->getTimer()->setSpeed(speed);
        }
        return true;
    }
    if (name == "time")
    {
        // Seeking needs a clip, so an awake object first gets an update with no time passed, which
        // may open one.
        if (clip == nullptr && videoName != "" && isAwake())
        {
            update(0.0f);
        }
        if (clip == nullptr)
        {
            stratum::Log::warning(logTag, "VideoObject ignoring 'time' param, mClip is NULL");
            return true;
        }
        // Tells updateFrame() that a lower frame number after this seek is not the end of a loop.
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
        // The soundtrack's timer copies the offset when it is made, so a timer already running
        // keeps its old one.
        syncOffset = value.toFloat();
        return true;
    }
    if (name == "blend_mode")
    {
        // The position found becomes the mode, so "subtract" gives 3. An unknown name leaves the
        // mode as it was.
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
            // Only a timer that reports itself paused is started, and below only a running one is
            // paused. Without a clip the request is dropped, yet still reported as handled.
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
            // The "stopped" that getProperty() can return cannot be set and ends here too.
            throw stratum::_Exception("VideoObject: unable to set state property to '" + value + "'.", internal::videoObjectFile,
                                      748);
        }
        return true;
    }
    return lumenui::ImageBox::setProperty(name, value);
}

} // namespace lumenvideo
