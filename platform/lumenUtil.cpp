// Text forms of vectors and rectangles, and the generator of unique object names.
#include "platform/lumenUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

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

// One number of a list as sscanf's "%f" reads it (0 when unreadable), the list's spaces trimmed off.
float readFloat(const char* begin, const char* end)
{
    while (begin < end && *begin == ' ')
        ++begin;
    while (end > begin && end[-1] == ' ')
        --end;
    // Short parts (all numbers in practice) stay in the string's own buffer; toFloat reads plain decimals exactly
    // without sscanf.
    return stratum::String(begin, static_cast<int>(end - begin)).toFloat();
}

// The numbers of text, which must have exactly count comma-separated parts. Runs for every rectangle and vector
// of a dataset, so it reads the parts where they are.
void readNumbers(const stratum::String& text, float* numbers, int count, const char* typeName, int line)
{
    const char* const begin = text.c_str();
    const char* const end = begin + text.size();
    int parts = 1;
    for (const char* c = begin; c < end; ++c)
        parts += *c == ',' ? 1 : 0;
    if (parts != count)
    {
        throw stratum::_Exception("Cannot convert string '" + text + "' to " + typeName + ".", __FILE__, line);
    }
    const char* start = begin;
    for (int i = 0; i < count; ++i)
    {
        const char* stop = i + 1 < count ? static_cast<const char*>(std::memchr(start, ',', end - start)) : end;
        numbers[i] = readFloat(start, stop);
        start = stop + 1;
    }
}

} // namespace

stratum::String generateName(const stratum::String& prefix)
{
    const int counter = ++nameCounters()[prefix];
    // Put together in place: every object.create without a name comes here.
    char digits[16];
    const char* const digitsEnd = std::to_chars(digits, digits + sizeof(digits), counter).ptr;
    stratum::String name;
    name.reserve(prefix.size() + static_cast<std::size_t>(digitsEnd - digits));
    name.append(prefix);
    std::replace(name.begin(), name.end(), '.', '_');
    name.append(digits, static_cast<std::size_t>(digitsEnd - digits));
    return name;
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
    float n[2];
    readNumbers(text, n, 2, "planar::Vector2", __LINE__);
    return planar::Vector2(n[0], n[1]);
}

planar::Vector3 stringToVector3(const stratum::String& text)
{
    float n[3];
    readNumbers(text, n, 3, "planar::Vector3", __LINE__);
    return planar::Vector3(n[0], n[1], n[2]);
}

planar::Rectangle stringToRectangle(const stratum::String& text)
{
    float n[4];
    readNumbers(text, n, 4, "planar::Rectangle", __LINE__);
    return planar::Rectangle(n[0], n[1], n[2], n[3]);
}

} // namespace lumen
