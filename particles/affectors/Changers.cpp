#include "particles/affectors/Changers.h"

#include <algorithm>

#include "particles/ActiveObject.h"
#include "particles/Particle.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{

namespace Affectors
{

ColorChanger::ColorChanger(const stratum::String& name) : Affector(name) {}

Affector* ColorChanger::createInstance(const stratum::String& name)
{
    return new ColorChanger(name);
}

harray<lumenui::PropertyDescription> ColorChanger::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Affector::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>(
            {describe("start_color", PropertyType::Color), describe("end_color", PropertyType::Color)});
    return own;
}

void ColorChanger::update(Particle* particle, float, planar::Vector3&)
{
    apply(particle);
}

stratum::String ColorChanger::getProperty(const stratum::String& property)
{
    if (property == "start_color")
    {
        return startColor.hex();
    }
    if (property == "end_color")
    {
        return endColor.hex();
    }
    return Affector::getProperty(property);
}

bool ColorChanger::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "start_color")
    {
        startColor.set(value);
        return true;
    }
    if (property == "end_color")
    {
        endColor.set(value);
        return true;
    }
    return Affector::setProperty(property, value);
}

Scaler::Scaler(const stratum::String& name) : Affector(name) {}

Affector* Scaler::createInstance(const stratum::String& name)
{
    return new Scaler(name);
}

harray<lumenui::PropertyDescription> Scaler::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Affector::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>(
            {describe("start_scale", PropertyType::Float), describe("end_scale", PropertyType::Float)});
    return own;
}

void Scaler::update(Particle* particle, float, planar::Vector3&)
{
    apply(particle);
}

stratum::String Scaler::getProperty(const stratum::String& property)
{
    if (property == "start_scale")
    {
        return floatText(startScale);
    }
    if (property == "end_scale")
    {
        return floatText(endScale);
    }
    return Affector::getProperty(property);
}

bool Scaler::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "start_scale")
    {
        startScale = readFloat(value);
        return true;
    }
    if (property == "end_scale")
    {
        endScale = readFloat(value);
        return true;
    }
    return Affector::setProperty(property, value);
}

Resizer::Resizer(const stratum::String& name) : Affector(name) {}

Affector* Resizer::createInstance(const stratum::String& name)
{
    return new Resizer(name);
}

harray<lumenui::PropertyDescription> Resizer::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        Affector::getPropertyDescriptions() +
        harray<lumenui::PropertyDescription>(
            {describe("start_size", PropertyType::Vector2), describe("end_size", PropertyType::Vector2)});
    return own;
}

void Resizer::update(Particle* particle, float, planar::Vector3&)
{
    apply(particle);
}

stratum::String Resizer::getProperty(const stratum::String& property)
{
    if (property == "start_size")
    {
        return lumen::vector2ToString(startSize);
    }
    if (property == "end_size")
    {
        return lumen::vector2ToString(endSize);
    }
    return Affector::getProperty(property);
}

bool Resizer::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "start_size")
    {
        startSize = lumen::stringToVector2(value);
        return true;
    }
    if (property == "end_size")
    {
        endSize = lumen::stringToVector2(value);
        return true;
    }
    return Affector::setProperty(property, value);
}

} // namespace Affectors
} // namespace lumenparticle
