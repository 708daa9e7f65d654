// ColorChanger, Scaler and Resizer: set a particle's colour, scale or size from its relative age, between a start
// and an end value.
#pragma once

#include "base/hcontainer.h"
#include "particles/Affector.h"
#include "particles/Particle.h"
#include "particles/affectors/ValueTraits.h"

namespace lumenparticle
{
namespace Affectors
{

// The start value at age 0 blended into the end value at age 1; Traits names the two properties and reads,
// writes, blends and stores the Value (ValueTraits.h).
template <typename Value, typename Traits> class Changer : public Affector
{
public:
    Changer(const stratum::String& name, const Value& start, const Value& end);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    // update inline, for a space's step.
    void apply(Particle* particle) const { applyAt(particle, relativeAge(particle)); }
    // apply with the particle's relative age t already worked out.
    void applyAt(Particle* particle, float t) const
    {
        Traits::store(particle, Traits::mix(startValue, 1.0f - t, endValue, t));
    }
    stratum::String getProperty(const stratum::String& name) override;
    // The start and end texts throw when they do not parse as the Value.
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    Value startValue;
    Value endValue;
};

class ColorChanger : public Changer<lumen::Color, ColorTraits>
{
public:
    explicit ColorChanger(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);
};

class Scaler : public Changer<float, FloatTraits>
{
public:
    explicit Scaler(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);
};

class Resizer : public Changer<planar::Vector2, Vector2Traits>
{
public:
    explicit Resizer(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);
};

} // namespace Affectors
} // namespace lumenparticle
