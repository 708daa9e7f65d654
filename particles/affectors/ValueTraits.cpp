/*
 * Converts between property text and the three value kinds, colour, float and 2D vector, by
 * handing the parsing and formatting to the colour class and the shared helpers, while the
 * blending and storing steps stay inline in the header.
 */
#include "particles/affectors/ValueTraits.h"

#include "particles/Affector.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{
namespace Affectors
{

lumen::Color ColorTraits::read(const stratum::String& text)
{
    lumen::Color color;
    color.set(text);
    return color;
}

stratum::String ColorTraits::write(const lumen::Color& value)
{
    return value.hex();
}

float FloatTraits::read(const stratum::String& text)
{
    return readFloat(text);
}

stratum::String FloatTraits::write(float value)
{
    return floatText(value);
}

planar::Vector2 Vector2Traits::read(const stratum::String& text)
{
    return lumen::stringToVector2(text);
}

stratum::String Vector2Traits::write(const planar::Vector2& value)
{
    return lumen::vector2ToString(value);
}

} // namespace Affectors
} // namespace lumenparticle
