// lumenui::Animator: the timing model, the wave functions and the animator's properties.
#include "ui/Animator.h"

#include <cmath>

#include "base/hlog.h"
#include "ui/Event.h"
#include "ui/PropertyText.h"
#include "ui/lumenui.h"

namespace lumenui
{
namespace
{
// Turns elapsed time into a value and writes it to the parent through the hooks of the concrete
// animators. A frame enters by _updateValue or _updateChannel, which run the timing step in
// update, then _calculateValue, then the write. The order matters, because update may notify the
// end of the delay, and notifyEvent then takes a new offset and amplitude from the parent for the
// same frame. Properties reach the same fields as text. The state of the noise generator is shared
// by all animators, so each draw shifts the sequence for the others.
const char* const functionWords[] = {"linear", "sine", "sine_abs", "square", "saw", "triangle", "noise", "custom"};
// A word's index is its AnimationFunction code, so the words must keep the order of the enum:
// "saw" stands at index 4 and Saw is 4.
constexpr int functionCount = sizeof(functionWords) / sizeof(functionWords[0]);

// Below this an acceleration is treated as none.
constexpr float accelerationEpsilon = 1e-4f;
constexpr double degreesToRadians = 0.017453292519943295;

// The noise wave's generator: a linear congruential sequence giving 15-bit values, as the C library's
// reference generator does, so that a seed gives the same noise on every machine.
unsigned int noiseState = 1;

// Fractional part in [0, 1), also for negative numbers.
float fraction(float x)
{
    if (x >= 0.0f)
    {
        return std::fmod(x, 1.0f);
    }
    // For -0.25 this gives 1 - 0.25 = 0.75. For -2 the inner part gives 1 - 0 = 1, and the outer
    // fmod turns that into 0, which keeps the result below 1.
    return std::fmod(1.0f - std::fmod(-x, 1.0f), 1.0f);
}

} // namespace

Animator::Animator(const stratum::String& name) : BaseObject(name)
{
}

Animator::Animator(const Animator& other) = default;

Animator::~Animator() = default;

void Animator::seedNoise(unsigned int seed)
{
    noiseState = seed;
}

int Animator::nextNoise()
{
    // Relies on unsigned arithmetic wrapping around, which the language defines; a signed state
    // would overflow.
    noiseState = noiseState * 1103515245u + 12345u;
    // Drops the low 16 bits and keeps the next 15. From state 1 the new state is 1103527590, and
    // the value is 16838.
    return static_cast<int>((noiseState / 65536u) % 32768u);
}

stratum::String Animator::functionName(AnimationFunction function)
{
    const int code = static_cast<int>(function);
    return code >= 0 && code < functionCount ? stratum::String(functionWords[code]) : stratum::String();
}

int Animator::functionCode(const stratum::String& word)
{
    for (int code = 0; code < functionCount; ++code)
    {
        if (word == functionWords[code])
        {
            return code;
        }
    }
    return -1;
}

stratum::String Animator::getClassName() const
{
    return "Animator";
}

Animator* Animator::asAnimator()
{
    return this;
}

bool Animator::isExpired() const
{
    // Negative periods mean a run without end. The absolute speed lets a backward run expire too:
    // with speed -2 and 1 period that happens at timer 0.5.
    return periods >= 0.0f && std::fabs(speed) * timer >= periods;
}

bool Animator::isAnimated() const
{
    return enabled && delay <= 0.0f && !isExpired();
}

bool Animator::isWaitingAnimation() const
{
    return enabled && !isExpired();
}

void Animator::setTarget(float value)
{
    target = value;
    // The amplitude does not change yet; notifyEvent works it out on attachment or when the delay
    // runs out. inheritValue is set so that the end of the delay counts as well.
    useTarget = true;
    inheritValue = true;
}

void Animator::notifyEvent(const stratum::String& type, EventArgs* args)
{
    BaseObject::notifyEvent(type, args);
    if (type == Event::AttachedToObject || (type == Event::AnimationDelayExpired && inheritValue))
    {
        // With the parent at 40 and a target of 100, offset becomes 40 and amplitude 60, so a
        // linear run of one period ends at 100. Without a parent the start is 0 and the amplitude
        // is the target itself.
        const float current = parent != nullptr ? _getObjectValue() : 0.0f;
        offset = current;
        value = current;
        if (useTarget)
        {
            amplitude = target - current;
        }
    }
}

void Animator::update(float timeDelta)
{
    this->timeDelta = timeDelta;
    BaseObject::update(timeDelta);
    if (!enabled)
    {
        return;
    }
    if (delay > 0.0f)
    {
        // With a delay of 0.3 and a step of 0.5 the delay ends at -0.2, and the remaining 0.2 goes
        // to the timer. The delay then stays at or below zero, so this branch is not taken again
        // unless a new delay is set.
        delay -= timeDelta;
        if (delay > 0.0f)
        {
            return;
        }
        notifyEvent(Event::AnimationDelayExpired, nullptr);
        // What is left of this step after the delay counts as animation time.
        this->timeDelta = -delay;
    }
    // Comparing the state before and after the step makes the event fire on the crossing only, not
    // on each later frame.
    const bool wasExpired = isExpired();
    timer += this->timeDelta;
    if (std::fabs(acceleration) >= accelerationEpsilon)
    {
        // The wave's phase is speed times the whole timer, so a new speed rescales the time
        // already passed. With speed 1, acceleration 1 and steps of 1 the phase goes 2, then 6.
        speed += acceleration * this->timeDelta;
    }
    if (!wasExpired && isExpired())
    {
        notifyEvent(Event::AnimationExpired, nullptr);
    }
}

bool Animator::_runValueStep(float timeDelta)
{
    const float delayBefore = delay;
    const bool animatedBefore = isAnimated();
    // The qualified call bypasses virtual dispatch, so a concrete update that calls a value step
    // does not enter itself again.
    Animator::update(timeDelta);
    // The first test covers the frame of expiry. The last covers a delay and a run that end within
    // one step, such as delay 0.1, one period at speed 1 and a step of 2, where the animator is
    // active neither before nor after.
    return animatedBefore || isAnimated() || (delayBefore > 0.0f && delay <= 0.0f);
}

void Animator::_updateValue(float timeDelta)
{
    // The timing step stands first in the condition, so the timer advances even without a parent.
    if (!_runValueStep(timeDelta) || parent == nullptr)
    {
        return;
    }
    float v = 0.0f;
    // Passes the member, not the parameter, since update may have cut it down to what was left
    // after the delay. On false, this object may be gone, so no member is touched afterwards.
    if (!_calculateValue(this->timeDelta, v))
    {
        return;
    }
    value = v;
    _setObjectValue(value);
}

void Animator::_updateChannel(float timeDelta)
{
    if (!_runValueStep(timeDelta) || parent == nullptr)
    {
        return;
    }
    float v = 0.0f;
    if (!_calculateValue(this->timeDelta, v))
    {
        return;
    }
    if (v < 0.0f)
    {
        v = 0.0f;
    }
    else if (v > 255.0f)
    {
        v = 255.0f;
    }
    value = v;
    const float current = _getObjectValue();
    // Compares whole bytes, so going from 10.2 to 10.9 writes nothing, although value still takes
    // the exact number.
    if ((static_cast<int>(v) & 0xFF) != (static_cast<int>(current) & 0xFF))
    {
        _setObjectValue(v);
    }
}

bool Animator::_calculateValue(float timeDelta, float& result)
{
    const auto quantised = [this](float x) {
        if (discreteStep == 0)
        {
            return x;
        }
        const float step = static_cast<float>(discreteStep);
        // Rounds down, also below zero: a step of 10 makes 27 into 20 and -3 into -10. A negative
        // step rounds up: -10 makes 27 into 30.
        return std::floor(x / step) * step;
    };
    if (delay > 0.0f)
    {
        result = quantised(offset);
        return true;
    }
    float t = timer;
    // The last step often overshoots the end, so the time is pulled back to it: with speed 2 and 3
    // periods a timer of 1.6 becomes 1.5, and the wave stops at exactly 3 periods.
    if (!enabled || isExpired())
    {
        if (resetOnExpire)
        {
            result = quantised(offset);
            return true;
        }
        // The time at which the run ends; a standing animator has none, so its timer stays.
        if (speed != 0.0f)
        {
            t = periods / std::fabs(speed);
        }
    }
    // Periods passed so far, negative for a negative speed, which is why the waves below take
    // their phase through fraction.
    const float p = speed * t;
    const float a = amplitude;
    float w = 0.0f;
    switch (function)
    {
    case Linear:
        // Does not repeat: after three periods it has moved by three amplitudes.
        w = p * a;
        break;
    case Sine:
        w = static_cast<float>(std::sin(static_cast<double>(p * 360.0f) * degreesToRadians)) * a;
        break;
    case SineAbs:
        w = static_cast<float>(std::fabs(std::sin(static_cast<double>(p * 360.0f) * degreesToRadians))) * a;
        break;
    case Square:
        w = fraction(p) < 0.5f ? a : -a;
        break;
    case Saw:
        // Rises from 0 to the amplitude at half a period, jumps to minus the amplitude and rises
        // back to 0. At p = 0.25 it gives (0.75 - 0.5) * 2 = 0.5 amplitudes.
        w = (fraction(p + 0.5f) - 0.5f) * 2.0f * a;
        break;
    case Triangle:
    {
        const float phase = fraction(p);
        // The falling half, from the amplitude at 0.25 through 0 at 0.5 towards minus the
        // amplitude at 0.75. The other branch rises and meets it at both ends.
        if (phase >= 0.25f && phase < 0.75f)
        {
            w = (fraction(p - 0.25f) - 0.25f) * -4.0f * a;
        }
        else
        {
            w = (fraction(p + 0.5f) - 0.5f) * 4.0f * a;
        }
        break;
    }
    case Noise:
    {
        const float d = speed * a;
        // Without elapsed time no number is drawn, so asking for the value leaves the sequence
        // alone, and the wave adds 0.
        if (timeDelta > 0.0f)
        {
            // Spreads the draw over -d up to just below d: 0 gives -d and 16384 gives 0.
            w = d > 0.0f ? -d + static_cast<float>(nextNoise()) * 2.0f * d * (1.0f / 32768.0f) : -d;
        }
        break;
    }
    case Custom:
        // Without a custom function w stays 0 and the value is the plain offset.
        if (customFunction != nullptr && !customFunction(this, t, w))
        {
            return false;
        }
        break;
    }
    // The multiplier plays no part in quantised values: offset 5, wave 17 and step 10 give 20.
    if (discreteStep != 0)
    {
        result = quantised(offset + w);
        return true;
    }
    // The wave grows with the periods passed: with multiplier 0.5 it is doubled after two periods,
    // and with 0 it keeps its size.
    result = (std::fabs(speed) * t * multiplier + 1.0f) * w + offset;
    return true;
}

harray<PropertyDescription> Animator::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    // The list is shared by all animators and filled on the first call; without this test each
    // call would append the entries again.
    if (own.empty())
    {
        own += PropertyDescription("function", PropertyDescription::ENUM);
        own += PropertyDescription("func", PropertyDescription::ENUM);
        own += PropertyDescription("timer", PropertyDescription::FLOAT);
        own += PropertyDescription("delay", PropertyDescription::FLOAT);
        own += PropertyDescription("periods", PropertyDescription::FLOAT);
        own += PropertyDescription("amplitude", PropertyDescription::FLOAT);
        own += PropertyDescription("peak_to_peak", PropertyDescription::FLOAT);
        own += PropertyDescription("speed", PropertyDescription::FLOAT);
        own += PropertyDescription("offset", PropertyDescription::FLOAT);
        own += PropertyDescription("multiplier", PropertyDescription::FLOAT);
        own += PropertyDescription("acceleration", PropertyDescription::FLOAT);
        own += PropertyDescription("discrete_step", PropertyDescription::INT);
        own += PropertyDescription("reset_on_expire", PropertyDescription::BOOL);
        own += PropertyDescription("inherit_value", PropertyDescription::BOOL);
        own += PropertyDescription("target", PropertyDescription::FLOAT);
        own += PropertyDescription("time", PropertyDescription::FLOAT);
    }
    return BaseObject::getPropertyDescriptions() + own;
}

stratum::String Animator::getProperty(const stratum::String& name)
{
    if (name == "function" || name == "func")
    {
        return functionName(function);
    }
    const struct
    {
        const char* key;
        float value;
    } floats[] = {{"timer", timer},   {"delay", delay},           {"periods", periods},
                  {"amplitude", amplitude}, {"peak_to_peak", amplitude * 2.0f}, {"speed", speed},
                  {"offset", offset}, {"multiplier", multiplier}, {"acceleration", acceleration},
                  {"target", target}};
    for (const auto& entry : floats)
    {
        if (name == entry.key)
        {
            return stratum::String(entry.value);
        }
    }
    if (name == "discrete_step")
    {
        return stratum::String(discreteStep);
    }
    if (name == "reset_on_expire")
    {
        return boolText(resetOnExpire);
    }
    if (name == "inherit_value")
    {
        return boolText(inheritValue);
    }
    if (name == "reset")
    {
        stratum::Log::warning(logTag, "'reset' is deprecated. Use 'reset_on_expire' instead.");
        return boolText(resetOnExpire);
    }
    return BaseObject::getProperty(name);
}

bool Animator::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "function" || name == "func")
    {
        const int code = functionCode(value);
        if (code < 0)
        {
            stratum::Log::warning(logTag, "'function=' does not support value '" + value + "'.");
            return false;
        }
        function = static_cast<AnimationFunction>(code);
        return true;
    }
    // Holds the names that are plain stores. "peak_to_peak" and "target" are handled apart,
    // because one is halved and the other also sets flags.
    const struct
    {
        const char* key;
        float* field;
    } floats[] = {{"timer", &timer},   {"delay", &delay},           {"periods", &periods},
                  {"amplitude", &amplitude}, {"speed", &speed},     {"offset", &offset},
                  {"multiplier", &multiplier}, {"acceleration", &acceleration}};
    for (const auto& entry : floats)
    {
        if (name == entry.key)
        {
            *entry.field = value.toFloat();
            return true;
        }
    }
    if (name == "peak_to_peak")
    {
        amplitude = value.toFloat() * 0.5f;
        return true;
    }
    if (name == "discrete_step")
    {
        discreteStep = value.toInt();
        return true;
    }
    if (name == "reset_on_expire")
    {
        resetOnExpire = value.toBool();
        return true;
    }
    if (name == "inherit_value")
    {
        inheritValue = value.toBool();
        return true;
    }
    if (name == "target")
    {
        setTarget(value.toFloat());
        return true;
    }
    if (name == "time")
    {
        const float seconds = value.toFloat();
        if (seconds > 0.0f)
        {
            // The time is that of one period: 4 seconds give speed 0.25. The speed comes out
            // positive, so an earlier backward direction is lost.
            speed = 1.0f / seconds;
        }
        else
        {
            stratum::Log::warning(logTag, "Cannot set \"time\" to 0 or less.");
        }
        // True even for a refused time, because the name was recognised; the speed then keeps its
        // old value.
        return true;
    }
    if (name == "reset")
    {
        stratum::Log::warning(logTag, "'reset=' is deprecated. Use 'reset_on_expire=' instead.");
        resetOnExpire = value.toBool();
        return true;
    }
    return BaseObject::setProperty(name, value);
}

} // namespace lumenui
