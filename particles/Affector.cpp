/*
 * Holds the text conversions for particle properties and the default behaviour of affectors.
 * Numbers go through readFloat and floatText, and ranges through splitRange, so that setProperty
 * accepts what getProperty writes. Unknown names reach _warnUnknown, while update and draw do
 * nothing until a derived class overrides them.
 */
#include "particles/Affector.h"

#include <cmath>
#include <cstdio>

#include "base/hlog.h"
#include "particles/ActiveObject.h"
#include "particles/lumenparticle.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{

float readFloat(const stratum::String& text)
{
    const float value = text.toFloat();
    // "nan" and "inf" read as numbers; no particle quantity may hold them.
    return std::isfinite(value) ? value : 0.0f;
}

stratum::String floatText(float value)
{
    // Six decimals are kept, so 0.0000001 becomes "0.000000" and reads back as 0.
    return stratum::format("%f", static_cast<double>(value));
}

void splitRange(const stratum::String& text, stratum::String& first, stratum::String& last)
{
    // "0.5;2" gives "0.5" and "2"; a text without ";" such as "3" gives "3" twice, so one number
    // sets both ends. In "1;2;3" the middle part is ignored.
    const harray<stratum::String> parts = text.split(";", -1, false);
    first = parts.first();
    last = parts[parts.size() - 1];
}

Affector::Affector(const stratum::String& name) : name(name != "" ? name : lumen::generateName("Affector")) {}

Affector::~Affector() = default;

harray<lumenui::PropertyDescription> Affector::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own = {describe("name", PropertyType::String),
                                                              describe("randomness", PropertyType::RangeFloat)};
    return own;
}

void Affector::update(Particle*, float, planar::Vector3&) {}

void Affector::draw() {}

stratum::String Affector::getProperty(const stratum::String& property)
{
    if (property == "name")
    {
        return name;
    }
    if (property == "randomness")
    {
        // Equal bounds are written as one number, which splitRange later turns back into two equal
        // bounds.
        if (randomnessMin == randomnessMax)
        {
            return floatText(randomnessMin);
        }
        return floatText(randomnessMin) + ";" + floatText(randomnessMax);
    }
    _warnUnknown(property);
    return "";
}

bool Affector::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "name")
    {
        name = value;
        return true;
    }
    if (property == "randomness")
    {
        stratum::String first;
        stratum::String last;
        splitRange(value, first, last);
        // The bounds are not put in order; _randomFactor interpolates between them either way
        // round.
        randomnessMin = readFloat(first);
        randomnessMax = readFloat(last);
        return true;
    }
    _warnUnknown(property);
    return false;
}

void Affector::_warnUnknown(const stratum::String& property) const
{
    stratum::Log::warningFormatted(logTag, "Affector property '%s' does not exist in '%s'!", property.c_str(),
                                   name.c_str());
}

} // namespace lumenparticle
