/*
 * Turns particles or accelerates them, whatever their position. Both update methods pass random15
 * as the number source to the inline apply in the header, so a direct call and a space's inlined
 * step share one formula. The result goes straight into the particle's angle or direction, and the
 * movement argument stays untouched. Property calls handle the class's own name first and leave
 * the others to Affector.
 */
#include "particles/affectors/Forces.h"

#include "particles/ActiveObject.h"
#include "particles/Particle.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{
namespace Affectors
{

Rotator::Rotator(const stratum::String& name) : Affector(name) {}

Affector* Rotator::createInstance(const stratum::String& name)
{
    return new Rotator(name);
}

harray<lumenui::PropertyDescription> Rotator::getPropertyDescriptions() const
{
    // Built on the first call and reused afterwards, with the base descriptions ahead of the own
    // one.
    static const harray<lumenui::PropertyDescription> own =
        Affector::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>({describe("rotation_speed", PropertyType::Float)});
    return own;
}

void Rotator::update(Particle* particle, float timeDelta, planar::Vector3&)
{
    // The angle grows by speed times random factor times time: at speed 90, factor 1 and a step of
    // 0.5 seconds it gains 45 degrees.
    apply(particle, timeDelta, random15);
}

stratum::String Rotator::getProperty(const stratum::String& property)
{
    if (property == "rotation_speed")
    {
        return floatText(rotationSpeed);
    }
    return Affector::getProperty(property);
}

bool Rotator::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "rotation_speed")
    {
        rotationSpeed = readFloat(value);
        return true;
    }
    return Affector::setProperty(property, value);
}

LinearForce::LinearForce(const stratum::String& name) : Affector(name) {}

Affector* LinearForce::createInstance(const stratum::String& name)
{
    return new LinearForce(name);
}

harray<lumenui::PropertyDescription> LinearForce::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Affector::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>({describe("direction", PropertyType::Vector3)});
    return own;
}

void LinearForce::update(Particle* particle, float timeDelta, planar::Vector3&)
{
    // Changes the particle's direction, not its position, so the effect adds up over the steps.
    // With the default force, factor 1 and a step of 0.5, direction.y drops by 0.5. One random
    // factor scales all three components, which keeps the force's own direction unchanged.
    apply(particle, timeDelta, random15);
}

stratum::String LinearForce::getProperty(const stratum::String& property)
{
    if (property == "direction")
    {
        return lumen::vector3ToString(direction);
    }
    return Affector::getProperty(property);
}

bool LinearForce::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "direction")
    {
        direction = lumen::stringToVector3(value);
        return true;
    }
    return Affector::setProperty(property, value);
}

} // namespace Affectors
} // namespace lumenparticle
