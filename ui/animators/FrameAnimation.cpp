// lumenui::Animators::FrameAnimation: frame numbers from the timing model, shown through the image box's image name.
#include "ui/animators/FrameAnimation.h"

#include <algorithm>

#include "base/hlog.h"
#include "ui/Event.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace lumenui::Animators
{

// Turns a running value into a frame number and has the parent image box show the image named by
// the base name plus that number. An update lets the base class advance first, then showFrame
// works out the value for itself, since the object accessors here are inert. Attachment runs one
// update of zero length with the delay lifted, so a picture appears at once. Frame settings are
// clamped as they are stored, which keeps the later arithmetic within int.
FrameAnimation::FrameAnimation(const stratum::String& name) : Animator(name)
{
}

FrameAnimation::FrameAnimation(const FrameAnimation& other) = default;

FrameAnimation::~FrameAnimation() = default;

FrameAnimation* FrameAnimation::clone() const
{
    return new FrameAnimation(*this);
}

Animator* FrameAnimation::createInstance(const stratum::String& name)
{
    return new FrameAnimation(name);
}

stratum::String FrameAnimation::getClassName() const
{
    return "FrameAnimation";
}

bool FrameAnimation::isAnimated() const
{
    return Animator::isAnimated() && !baseName.empty() && frameCount > 0;
}

float FrameAnimation::_getObjectValue()
{
    return 0.0f;
}

void FrameAnimation::_setObjectValue(float)
{
}

void FrameAnimation::notifyEvent(const stratum::String& type, EventArgs* args)
{
    if (type == Event::AttachedToObject)
    {
        value = static_cast<float>(firstFrame);
        // The delay is set aside only for the update below and then put back, so an animator
        // attached with a delay of 2 seconds shows its frame now and still waits the full 2
        // seconds.
        const float keptDelay = delay;
        delay = 0.0f;
        if (awake)
        {
            update(0.0f);
        }
        delay = keptDelay;
    }
    Animator::notifyEvent(type, args);
}

void FrameAnimation::update(float timeDelta)
{
    // Both states are taken before the base update, which may use up the delay or end the
    // animation. The step that ends it must still show its closing frame, so the early return
    // needs the animator idle before and after, with no delay having just run out.
    const float delayBefore = delay;
    const bool animatedBefore = isAnimated();
    Animator::update(timeDelta);
    if (!animatedBefore && !isAnimated() && !(delayBefore > 0.0f && delay <= 0.0f))
    {
        return;
    }
    showFrame();
}

void FrameAnimation::showFrame()
{
    // Destroyed by a script (its custom function) earlier in this call, no frames (the setting warned when it was
    // made) or no name: nothing to show.
    if (retired || frameCount <= 0 || baseName.empty())
    {
        return;
    }
    ImageBox* imageBox = dynamic_cast<ImageBox*>(parent);
    if (imageBox == nullptr)
    {
        stratum::Log::error(logTag, "Animators::FrameAnimation: parent object not a subclass of Objects::ImageBox!");
        return;
    }
    float v = 0.0f;
    // Without a value for this moment the box keeps the image it has.
    if (!_calculateValue(timeDelta, v))
    {
        return;
    }
    value = v;
    // Compared as a float first: a value past the int range (or not a number) has no int to convert to.
    int frame = 0;
    // With 8 frames, 7.9 gives frame 7, while 8.0 or more gives 8, one past the last, which the
    // test below settles. Zero, negative values and not-a-number leave frame 0.
    if (value >= static_cast<float>(frameCount))
    {
        frame = frameCount;
    }
    else if (value > 0.0f)
    {
        frame = static_cast<int>(value);
    }
    const int last = frameCount - 1;
    // A disabled or expired animator rests on an end frame whatever its value: of 8 frames, that
    // is 7, or 0 with resetOnExpire.
    if (!enabled || isExpired() || frame > last)
    {
        frame = resetOnExpire ? 0 : last;
    }
    // The frame counts from 0, so base name "run" with firstFrame 5 and frame 2 asks for "run7".
    imageBox->trySetImageByName(baseName + stratum::String(firstFrame + frame));
}

harray<PropertyDescription> FrameAnimation::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("base_name", PropertyDescription::STRING);
        own += PropertyDescription("first_frame", PropertyDescription::INT);
        own += PropertyDescription("frame_count", PropertyDescription::INT);
    }
    return Animator::getPropertyDescriptions() + own;
}

stratum::String FrameAnimation::getProperty(const stratum::String& name)
{
    if (name == "base_name")
    {
        return baseName;
    }
    if (name == "first_frame")
    {
        return stratum::String(firstFrame);
    }
    if (name == "frame_count")
    {
        return stratum::String(frameCount);
    }
    return Animator::getProperty(name);
}

namespace
{

// An out-of-range number is reported and clamped rather than refused, so the setting still
// succeeds: a frame_count of -3 is stored as 0.
int keptFrameSetting(const stratum::String& animator, const char* property, int value, int lowest, int highest)
{
    const int kept = std::clamp(value, lowest, highest);
    if (kept != value)
    {
        stratum::Log::warningFormatted(logTag, "FrameAnimation '%s': %s %d is outside %d..%d, using %d",
                                       animator.c_str(), property, value, lowest, highest, kept);
    }
    return kept;
}

} // namespace

void FrameAnimation::setFirstFrame(int value)
{
    // With both settings at their limits the highest frame number is 1000000 + 999999, well inside
    // an int.
    firstFrame = keptFrameSetting(name, "first_frame", value, -MAX_FIRST_FRAME, MAX_FIRST_FRAME);
}

void FrameAnimation::setFrameCount(int value)
{
    frameCount = keptFrameSetting(name, "frame_count", value, 0, MAX_FRAME_COUNT);
    // Tests the argument, not the stored count: a negative value also ends as 0 but has already
    // been reported by the clamp.
    if (value == 0)
    {
        stratum::Log::warningFormatted(logTag, "FrameAnimation '%s': frame_count 0, no frame is shown", name.c_str());
    }
}

bool FrameAnimation::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "base_name")
    {
        baseName = value;
        return true;
    }
    if (name == "first_frame")
    {
        setFirstFrame(value.toInt());
        return true;
    }
    if (name == "frame_count")
    {
        setFrameCount(value.toInt());
        return true;
    }
    if (name == "inherit_value")
    {
        // Answering true marks the property as handled, so it does not reach the base class.
        stratum::Log::warning(logTag, "Animators::FrameAnimation does not support 'inherit_value'!");
        return true;
    }
    return Animator::setProperty(name, value);
}

} // namespace lumenui::Animators
