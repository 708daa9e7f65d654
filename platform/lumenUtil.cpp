// Text forms of vectors and rectangles, and the generator of unique object names.
#include "platform/lumenUtil.h"

#include <cstdio>

#include "base/hexception.h"
#include "base/hmap.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "base/planar/Vector3.h"

namespace lumen
{

namespace
{

stratum::Map<stratum::String, int>& nameCounters()
{
    static stratum::Map<stratum::String, int> counters;
    return counters;
}

float readFloat(const stratum::String& part)
{
    float value = 0.0f;
    if (sscanf(part.trimmed(' ').c_str(), "%f", &value) != 1)
    {
        return 0.0f;
    }
    return value;
}

// The numbers of text, which must have exactly count comma-separated parts.
harray<float> readNumbers(const stratum::String& text, int count, const char* typeName, int line)
{
    harray<stratum::String> parts = text.split(",");
    if ((int)parts.size() != count)
    {
        throw stratum::_Exception("Cannot convert string '" + text + "' to " + typeName + ".", __FILE__, line);
    }
    return parts.mapped(readFloat);
}

} // namespace

stratum::String generateName(const stratum::String& prefix)
{
    int counter = ++nameCounters()[prefix];
    return prefix.replaced(".", "_") + stratum::String(counter);
}

stratum::String vector2ToString(const planar::Vector2& v)
{
    return stratum::format("%f%c%f", v.x, ',', v.y);
}

stratum::String vector3ToString(const planar::Vector3& v)
{
    return stratum::format("%f%c%f%c%f", v.x, ',', v.y, ',', v.z);
}

stratum::String rectangleToString(const planar::Rectangle& r)
{
    return stratum::format("%f%c%f%c%f%c%f", r.x, ',', r.y, ',', r.w, ',', r.h);
}

planar::Vector2 stringToVector2(const stratum::String& text)
{
    harray<float> n = readNumbers(text, 2, "planar::Vector2", __LINE__);
    return planar::Vector2(n[0], n[1]);
}

planar::Vector3 stringToVector3(const stratum::String& text)
{
    harray<float> n = readNumbers(text, 3, "planar::Vector3", __LINE__);
    return planar::Vector3(n[0], n[1], n[2]);
}

planar::Rectangle stringToRectangle(const stratum::String& text)
{
    harray<float> n = readNumbers(text, 4, "planar::Rectangle", __LINE__);
    return planar::Rectangle(n[0], n[1], n[2], n[3]);
}

} // namespace lumen
