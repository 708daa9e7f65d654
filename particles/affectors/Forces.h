// Rotator and LinearForce: the affectors that act on every particle, turning it or accelerating it.
#pragma once

#include "particles/Affector.h"
#include "particles/Particle.h"

namespace lumenparticle
{
namespace Affectors
{

class Rotator : public Affector
{
public:
    explicit Rotator(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    // update with the random numbers from draw; a space's step runs it inline.
    template <typename Draw> void apply(Particle* particle, float timeDelta, Draw&& draw) const
    {
        particle->angle += rotationSpeed * _randomFactor(draw) * timeDelta;
    }
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    float rotationSpeed = 1.0f; // degrees per second
};

class LinearForce : public Affector
{
public:
    explicit LinearForce(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    // update with the random numbers from draw; a space's step runs it inline. By components: the vector
    // operators are calls into another library.
    template <typename Draw> void apply(Particle* particle, float timeDelta, Draw&& draw) const
    {
        const float step = _randomFactor(draw) * timeDelta;
        particle->direction.x += direction.x * step;
        particle->direction.y += direction.y * step;
        particle->direction.z += direction.z * step;
    }
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    planar::Vector3 direction = planar::Vector3(0.0f, -1.0f, 0.0f); // an acceleration
};

} // namespace Affectors
} // namespace lumenparticle
