// ColorChanger, Scaler and Resizer: set a particle's colour, scale or size from its relative age, between a start
// and an end value.
#pragma once

#include <algorithm>

#include "base/planar/Vector2.h"
#include "particles/Affector.h"
#include "particles/Particle.h"
#include "platform/Color.h"

namespace lumenparticle
{
class Particle;

// timer / life within [0, 1]; 1 for a particle without life. Inline: it runs per particle and step.
inline float relativeAge(const Particle* particle)
{
    return particle->life > 0.0f ? std::clamp(particle->timer / particle->life, 0.0f, 1.0f) : 1.0f;
}

namespace Affectors
{

class ColorChanger : public Affector
{
public:
    explicit ColorChanger(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    // update inline, for a space's step.
    void apply(Particle* particle) const { applyAt(particle, relativeAge(particle)); }
    // apply with the particle's relative age t already worked out.
    void applyAt(Particle* particle, float t) const { particle->color = startColor * (1.0f - t) + endColor * t; }
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    lumen::Color startColor = lumen::Color(255, 255, 255, 255);
    lumen::Color endColor = lumen::Color(255, 255, 255, 0);
};

class Scaler : public Affector
{
public:
    explicit Scaler(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    // update inline, for a space's step.
    void apply(Particle* particle) const { applyAt(particle, relativeAge(particle)); }
    // apply with the particle's relative age t already worked out.
    void applyAt(Particle* particle, float t) const { particle->scale = startScale * (1.0f - t) + endScale * t; }
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    float startScale = 1.0f;
    float endScale = 0.0f;
};

class Resizer : public Affector
{
public:
    explicit Resizer(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    // update inline, for a space's step.
    void apply(Particle* particle) const { applyAt(particle, relativeAge(particle)); }
    // apply with the particle's relative age t already worked out.
    void applyAt(Particle* particle, float t) const { particle->size = startSize * (1.0f - t) + endSize * t; }
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    planar::Vector2 startSize = planar::Vector2(1.0f, 1.0f);
    planar::Vector2 endSize = planar::Vector2(0.0f, 0.0f);
};

} // namespace Affectors
} // namespace lumenparticle
