// ColorChangerTimed, ScalerTimed and ResizerTimed: set a particle's colour, scale or size from a piecewise-linear
// curve of "time:value" keys over its relative age.
#pragma once

#include "base/hcontainer.h"
#include "base/planar/Vector2.h"
#include "particles/Affector.h"
#include "platform/Color.h"

namespace lumenparticle
{
namespace Affectors
{

// The keys and their text forms; Value has a Traits type that reads, writes, blends and stores it.
template <typename Value, typename Traits> class TimedAffector : public Affector
{
public:
    explicit TimedAffector(const stratum::String& name, const Value& first, const Value& last);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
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
};

struct ColorTraits
{
    static constexpr int type = 14;
    static lumen::Color read(const stratum::String& text);
    static stratum::String write(const lumen::Color& value);
    static lumen::Color blend(const lumen::Color& a, float r, const lumen::Color& b);
    static void store(Particle* particle, const lumen::Color& value);
};

struct FloatTraits
{
    static constexpr int type = 15;
    static float read(const stratum::String& text);
    static stratum::String write(float value);
    static float blend(float a, float r, float b);
    static void store(Particle* particle, float value);
};

struct Vector2Traits
{
    static constexpr int type = 16;
    static planar::Vector2 read(const stratum::String& text);
    static stratum::String write(const planar::Vector2& value);
    static planar::Vector2 blend(const planar::Vector2& a, float r, const planar::Vector2& b);
    static void store(Particle* particle, const planar::Vector2& value);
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
