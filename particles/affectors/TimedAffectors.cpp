#include "particles/affectors/TimedAffectors.h"

#include <map>

#include "base/hlog.h"
#include "particles/ActiveObject.h"
#include "particles/Particle.h"
#include "particles/affectors/Changers.h"
#include "particles/lumenparticle.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{
namespace Affectors
{

template <typename Value, typename Traits>
TimedAffector<Value, Traits>::TimedAffector(const stratum::String& name, const Value& first, const Value& lastValue)
    : Affector(name), times({0.0f, 1.0f}), values({first, lastValue})
{
}

template <typename Value, typename Traits>
harray<lumenui::PropertyDescription> TimedAffector<Value, Traits>::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Affector::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>({describe("timings", Traits::type)});
    return own;
}

template <typename Value, typename Traits>
void TimedAffector<Value, Traits>::update(Particle* particle, float, planar::Vector3&)
{
    if (times.empty())
    {
        return;
    }
    const float t = relativeAge(particle);
    if (t <= times[0])
    {
        Traits::store(particle, values[0]);
        return;
    }
    for (int i = 0; i < last; ++i)
    {
        if (times[i] < t && t <= times[i + 1])
        {
            const float r = (times[i + 1] - t) / (times[i + 1] - times[i]);
            Traits::store(particle, Traits::blend(values[i], r, values[i + 1]));
            return;
        }
    }
    Traits::store(particle, values[last]);
}

template <typename Value, typename Traits>
stratum::String TimedAffector<Value, Traits>::getProperty(const stratum::String& property)
{
    if (property == "timings")
    {
        harray<stratum::String> items;
        for (int i = 0; i < times.size(); ++i)
        {
            items += stratum::format("%f%c%s", static_cast<double>(times[i]), ':', Traits::write(values[i]).c_str());
        }
        return items.joined(" ");
    }
    return Affector::getProperty(property);
}

template <typename Value, typename Traits>
bool TimedAffector<Value, Traits>::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property != "timings")
    {
        return Affector::setProperty(property, value);
    }
    std::map<float, Value> keys;
    for (const stratum::String& item : value.split(" ", -1, false))
    {
        const harray<stratum::String> parts = item.split(":", -1, false);
        if (parts.size() == 2)
        {
            keys[readFloat(parts[0])] = Traits::read(parts[1]);
        }
    }
    times.clear();
    values.clear();
    if (keys.size() < 2)
    {
        stratum::Log::warning(logTag, "Incorrect usage of 'timings' for Affector!");
        return true;
    }
    for (const auto& [time, key] : keys)
    {
        times.add(time);
        values.add(key);
    }
    last = times.size() - 1;
    return true;
}

lumen::Color ColorTraits::read(const stratum::String& text)
{
    lumen::Color color;
    color.set(text);
    return color;
}

stratum::String ColorTraits::write(const lumen::Color& value)
{
    return value.hex();
}

namespace
{

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));

// lumen::Color's scaling by a factor, four channels at once: truncated and clamped to 0..255, NaN giving 0.
Int4 scaled(const lumen::Color& color, float factor)
{
    Float4 value = Float4{static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b),
                          static_cast<float>(color.a)} *
                   factor;
    value = value > 0.0f ? value : 0.0f;
    value = value < 255.0f ? value : 255.0f;
    return __builtin_convertvector(value, Int4);
}

} // namespace

// a * r + b * (1 - r) with lumen::Color's truncating operators, computed here in one go: it runs per particle
// and step.
lumen::Color ColorTraits::blend(const lumen::Color& a, float r, const lumen::Color& b)
{
    Int4 sum = scaled(a, r) + scaled(b, 1.0f - r);
    sum = sum < 255 ? sum : 255;
    return lumen::Color(static_cast<unsigned char>(sum[0]), static_cast<unsigned char>(sum[1]),
                        static_cast<unsigned char>(sum[2]), static_cast<unsigned char>(sum[3]));
}

void ColorTraits::store(Particle* particle, const lumen::Color& value)
{
    particle->color = value;
}

float FloatTraits::read(const stratum::String& text)
{
    return readFloat(text);
}

stratum::String FloatTraits::write(float value)
{
    return floatText(value);
}

float FloatTraits::blend(float a, float r, float b)
{
    return a * r + b * (1.0f - r);
}

void FloatTraits::store(Particle* particle, float value)
{
    particle->scale = value;
}

planar::Vector2 Vector2Traits::read(const stratum::String& text)
{
    return lumen::stringToVector2(text);
}

stratum::String Vector2Traits::write(const planar::Vector2& value)
{
    return lumen::vector2ToString(value);
}

planar::Vector2 Vector2Traits::blend(const planar::Vector2& a, float r, const planar::Vector2& b)
{
    return a * r + b * (1.0f - r);
}

void Vector2Traits::store(Particle* particle, const planar::Vector2& value)
{
    particle->size = value;
}

template class TimedAffector<lumen::Color, ColorTraits>;
template class TimedAffector<float, FloatTraits>;
template class TimedAffector<planar::Vector2, Vector2Traits>;

ColorChangerTimed::ColorChangerTimed(const stratum::String& name)
    : TimedAffector(name, lumen::Color(255, 255, 255, 255), lumen::Color(255, 255, 255, 0))
{
}

Affector* ColorChangerTimed::createInstance(const stratum::String& name)
{
    return new ColorChangerTimed(name);
}

ScalerTimed::ScalerTimed(const stratum::String& name) : TimedAffector(name, 1.0f, 0.0f) {}

Affector* ScalerTimed::createInstance(const stratum::String& name)
{
    return new ScalerTimed(name);
}

ResizerTimed::ResizerTimed(const stratum::String& name)
    : TimedAffector(name, planar::Vector2(1.0f, 1.0f), planar::Vector2(0.0f, 0.0f))
{
}

Affector* ResizerTimed::createInstance(const stratum::String& name)
{
    return new ResizerTimed(name);
}

} // namespace Affectors
} // namespace lumenparticle
