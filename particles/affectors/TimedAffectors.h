// ColorChangerTimed, ScalerTimed and ResizerTimed: set a particle's colour, scale or size from a piecewise-linear
// curve of "time:value" keys over its relative age.
#pragma once

#include <cmath>

#include "base/hcontainer.h"
#include "base/planar/Vector2.h"
#include "particles/Affector.h"
#include "particles/Particle.h"
#include "particles/affectors/ValueTraits.h"
#include "platform/Color.h"

namespace lumenparticle
{
namespace Affectors
{

// The number of different times among the "time:value" items of a 'timings' text. Fewer than two keys make no
// curve: the affector then changes nothing, and the particle file's loader warns with the file and line.
int countTimingKeys(const stratum::String& timings);

// The keys and their text forms; Traits reads, writes, blends and stores the Value (ValueTraits.h).
template <typename Value, typename Traits> class TimedAffector : public Affector
{
public:
    explicit TimedAffector(const stratum::String& name, const Value& first, const Value& last);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    // update inline, for a space's step: the value at the particle's relative age on the curve.
    void apply(Particle* particle) const { applyAt(particle, relativeAge(particle)); }
    // apply with the particle's relative age t already worked out.
    void applyAt(Particle* particle, float t) const
    {
        if (times.empty())
        {
            return;
        }
        // Raw access: every index below lies inside both arrays.
        const float* time = times.data();
        const Value* value = values.data();
        if (t <= time[0])
        {
            Traits::store(particle, value[0]);
            return;
        }
        // The first i with time[i] < t <= time[i + 1], or last when t lies beyond the last key.
        int i = last;
        if (ascending && !std::isnan(t))
        {
            // Over ascending keys that is the number of keys after the first below t: counted without a branch
            // per key, as particles of every age come in no order a branch could guess.
            i = 0;
            for (int j = 1; j <= last; ++j)
            {
                i += time[j] < t ? 1 : 0;
            }
        }
        else
        {
            for (int j = 0; j < last; ++j)
            {
                if (time[j] < t && t <= time[j + 1])
                {
                    i = j;
                    break;
                }
            }
        }
        if (i < last)
        {
            const float r = (time[i + 1] - t) / (time[i + 1] - time[i]);
            Traits::store(particle, Traits::blend(value[i], r, value[i + 1]));
            return;
        }
        Traits::store(particle, value[last]);
    }
    // "timings" is written as items joined by spaces, the form it is read in.
    stratum::String getProperty(const stratum::String& name) override;
    // "timings": items "time:value" split at spaces; fewer than two keys empty the curve with a warning. A value
    // that does not parse throws and keeps the old keys.
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    const harray<float>& getTimes() const { return times; }
    const harray<Value>& getValues() const { return values; }

protected:
    harray<float> times;
    harray<Value> values;
    int last = 1;
    bool ascending = true; // every time below the next one (a NaN time is not)
};

class ColorChangerTimed : public TimedAffector<lumen::Color, ColorTraits>
{
public:
    explicit ColorChangerTimed(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);
};

class ScalerTimed : public TimedAffector<float, FloatTraits>
{
public:
    explicit ScalerTimed(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);
};

class ResizerTimed : public TimedAffector<planar::Vector2, Vector2Traits>
{
public:
    explicit ResizerTimed(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);
};

} // namespace Affectors
} // namespace lumenparticle
