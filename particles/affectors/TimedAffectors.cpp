/*
 * Drives a particle's colour, scale or size along a curve of timed keys. The TimedAffector
 * template keeps times and values as parallel arrays: setProperty parses the "timings" text into
 * them, getProperty writes them back, and update passes the particle to the inline apply, which
 * looks up its relative age. The arrays must stay equally long and sorted by time, with last and
 * ascending matching them, because the lookup indexes them without checks.
 */
#include "particles/affectors/TimedAffectors.h"

#include <map>

#include "particles/ActiveObject.h"
#include "particles/Particle.h"
#include "particles/lumenparticle.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{
namespace Affectors
{

int countTimingKeys(const stratum::String& timings)
{
    // A map merges equal times as setProperty does, so "0:1 0:2 1:0" counts as two keys. The
    // splitting must stay the same in both places for the count to match the curve.
    std::map<float, bool> keys;
    for (const stratum::String& item : timings.split(" ", -1, false))
    {
        const harray<stratum::String> parts = item.split(":", -1, false);
        if (parts.size() == 2)
        {
            keys[readFloat(parts[0])] = true;
        }
    }
    return static_cast<int>(keys.size());
}

// Starts with keys at ages 0 and 1, which agree with the header's initial last = 1 and ascending =
// true.
template <typename Value, typename Traits>
TimedAffector<Value, Traits>::TimedAffector(const stratum::String& name, const Value& first, const Value& lastValue)
    : Affector(name), times({0.0f, 1.0f}), values({first, lastValue})
{
}

template <typename Value, typename Traits>
harray<lumenui::PropertyDescription> TimedAffector<Value, Traits>::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Affector::getPropertyDescriptions() + harray<lumenui::PropertyDescription>({describe("timings", Traits::type)});
    return own;
}

template <typename Value, typename Traits>
void TimedAffector<Value, Traits>::update(Particle* particle, float, planar::Vector3&)
{
    apply(particle);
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
    // Keys are collected here first, so a text that throws halfway leaves the present curve whole.
    // The map also sorts them and lets the later of two equal times win: "1:0 0:1 0:5" gives the
    // times 0 and 1 with the values 5 and 0.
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
    // The arrays stay empty and last and ascending keep their old values, which does no harm
    // because applyAt returns on empty times before using them. The property still counts as
    // handled.
    if (keys.size() < 2)
    {
        return true;
    }
    for (const auto& [time, key] : keys)
    {
        times.add(time);
        values.add(key);
    }
    last = times.size() - 1;
    ascending = true;
    for (int i = 1; i <= last; ++i)
    {
        // Lets applyAt find the segment by counting the keys below the age; without the flag it
        // searches segment by segment.
        ascending = ascending && times[i - 1] < times[i];
    }
    return true;
}

// The template's member functions are defined here, so a new value type needs its own
// instantiation in this list.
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
