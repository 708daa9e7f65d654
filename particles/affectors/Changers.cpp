/*
 * Sets a particle's colour, scale or size by blending two end values by its relative age. The
 * shared Changer template does the work: update hands the particle to apply, which stores the
 * blend on the particle itself and leaves movement and the time step unused. Traits supplies the
 * property names and text conversion, while the three concrete classes add their default ends and
 * a factory function.
 */
#include "particles/affectors/Changers.h"

#include "particles/ActiveObject.h"

namespace lumenparticle
{
namespace Affectors
{

template <typename Value, typename Traits>
Changer<Value, Traits>::Changer(const stratum::String& name, const Value& start, const Value& end)
    : Affector(name), startValue(start), endValue(end)
{
}

template <typename Value, typename Traits>
harray<lumenui::PropertyDescription> Changer<Value, Traits>::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Affector::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>(
            {describe(Traits::startName, Traits::plainType), describe(Traits::endName, Traits::plainType)});
    return own;
}

template <typename Value, typename Traits>
void Changer<Value, Traits>::update(Particle* particle, float, planar::Vector3&)
{
    apply(particle);
}

template <typename Value, typename Traits>
stratum::String Changer<Value, Traits>::getProperty(const stratum::String& property)
{
    if (property == Traits::startName)
    {
        return Traits::write(startValue);
    }
    if (property == Traits::endName)
    {
        return Traits::write(endValue);
    }
    return Affector::getProperty(property);
}

template <typename Value, typename Traits>
bool Changer<Value, Traits>::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == Traits::startName)
    {
        // The text is read before the assignment, so one that throws leaves the old start value in
        // place; the end value below works the same way.
        startValue = Traits::read(value);
        return true;
    }
    if (property == Traits::endName)
    {
        endValue = Traits::read(value);
        return true;
    }
    return Affector::setProperty(property, value);
}

// The member functions are defined in this source file, so they are instantiated here for other
// sources to link against; a further pair of Value and Traits needs its own line.
template class Changer<lumen::Color, ColorTraits>;
template class Changer<float, FloatTraits>;
template class Changer<planar::Vector2, Vector2Traits>;

ColorChanger::ColorChanger(const stratum::String& name)
    : Changer(name, lumen::Color(255, 255, 255, 255), lumen::Color(255, 255, 255, 0))
{
}

Affector* ColorChanger::createInstance(const stratum::String& name)
{
    return new ColorChanger(name);
}

// With these defaults a particle of relative age 0.25 weighs the start by 0.75 and the end by
// 0.25, giving a scale of 0.75.
Scaler::Scaler(const stratum::String& name) : Changer(name, 1.0f, 0.0f) {}

Affector* Scaler::createInstance(const stratum::String& name)
{
    return new Scaler(name);
}

Resizer::Resizer(const stratum::String& name) : Changer(name, planar::Vector2(1.0f, 1.0f), planar::Vector2(0.0f, 0.0f))
{
}

Affector* Resizer::createInstance(const stratum::String& name)
{
    return new Resizer(name);
}

} // namespace Affectors
} // namespace lumenparticle
