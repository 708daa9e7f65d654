/*
 * Lets the embedding code act on particles through a plain function pointer: update forwards its
 * arguments to updateCallback when one is set. Properties other than the base's two are kept as
 * text, which the callback can read back through getProperty on the affector it receives.
 */
#include "particles/affectors/CallbackAffector.h"

namespace lumenparticle
{
namespace Affectors
{

CallbackAffector::CallbackAffector(const stratum::String& name) : Affector(name) {}

CallbackAffector::~CallbackAffector() = default;

Affector* CallbackAffector::createInstance(const stratum::String& name)
{
    return new CallbackAffector(name);
}

void CallbackAffector::update(Particle* particle, float timeDelta, planar::Vector3& movement)
{
    if (updateCallback != nullptr)
    {
        updateCallback(this, particle, timeDelta, movement);
    }
}

stratum::String CallbackAffector::getProperty(const stratum::String& property)
{
    auto found = customProperties.find(property);
    if (found != customProperties.end())
    {
        return found->second;
    }
    return Affector::getProperty(property);
}

bool CallbackAffector::setProperty(const stratum::String& property, const stratum::String& value)
{
    // These two go to the base class instead of the map, so getProperty finds no stored entry that
    // would hide the base value.
    if (property == "name" || property == "randomness")
    {
        return Affector::setProperty(property, value);
    }
    customProperties[property] = value;
    return true;
}

} // namespace Affectors
} // namespace lumenparticle
