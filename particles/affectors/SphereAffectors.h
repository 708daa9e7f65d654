// The affectors that act only inside a sphere: ForceField (a push), Revolutor (a whirl about an axis) and
// Attractor (a pull), on their common base Affectors::Space.
#pragma once

#include "particles/Affector.h"

namespace lumenparticle
{
namespace Affectors
{

// Never made by itself; its centre is its position plus the calling space's position.
class Space : public Affector
{
public:
    explicit Space(const stratum::String& name);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    planar::Vector3 _centre() const;

    planar::Vector3 position;
    float radius = 10.0f;
};

class ForceField : public Space
{
public:
    explicit ForceField(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);
    // Fills the shared unit rings that draw uses; the module's start calls it once.
    static void initDrawTables();

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    // A sphere of radius 0 or less pushes nothing, so no particle at its centre divides 0 by 0.
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    // Three white rings of the sphere of |direction| and a line along direction, at the last calling space.
    void draw() override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    planar::Vector3 direction = planar::Vector3(0.0f, 0.0f, 1.0f);
};

class Revolutor : public Space
{
public:
    explicit Revolutor(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    planar::Vector3 axis = planar::Vector3(0.0f, 1.0f, 0.0f);
    float evolutionSpeed = 1.0f;
    float clockwise = -360.0f; // degrees per revolution, negative for clockwise
};

class Attractor : public Space
{
public:
    explicit Attractor(const stratum::String& name = "");
    static Affector* createInstance(const stratum::String& name);

    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    void update(Particle* particle, float timeDelta, planar::Vector3& movement) override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

protected:
    float force = 1.0f;
    float exponent = 2.0f;
};

} // namespace Affectors
} // namespace lumenparticle
