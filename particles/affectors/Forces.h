// Rotator and LinearForce: the affectors that act on every particle, turning it or accelerating it.
#pragma once

#include "particles/Affector.h"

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
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    planar::Vector3 direction = planar::Vector3(0.0f, -1.0f, 0.0f); // an acceleration
};

} // namespace Affectors
} // namespace lumenparticle
