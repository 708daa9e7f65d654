/*
 * Lists the words the particle file loader handles itself and tells whether a property text holds
 * a part that should be a number but is not. The check picks the parts to test by property type,
 * then passes each to a strict whole-text test for whole or finite numbers. Nothing is converted
 * or kept, so the functions can be called in any order.
 */
#include "particles/FileFormat.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "particles/ActiveObject.h"
#include "particles/Affector.h"

namespace lumenparticle
{
namespace fileFormat
{

namespace
{

stratum::String trimmed(const stratum::String& text)
{
    // The casts below matter: isspace is undefined for negative char values, which non-ASCII bytes
    // can be.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
    {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
    {
        --end;
    }
    return stratum::String(text.substr(begin, end - begin).c_str());
}

// A finite number and nothing else, spaces around it allowed.
bool isNumber(const stratum::String& text)
{
    const stratum::String number = trimmed(text);
    // Without this an empty text would pass, as the parse would end at the terminator straight
    // away.
    if (number.empty())
    {
        return false;
    }
    char* end = nullptr;
    const double value = stratum::parseDouble(number.c_str(), &end);
    // Parsing must reach the terminator: "2.5x" stops at the x and fails.
    return *end == '\0' && std::isfinite(value);
}

bool isWholeNumber(const stratum::String& text)
{
    const stratum::String number = trimmed(text);
    std::size_t i = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
    // A lone sign fails here: "-" gives i = 1, equal to the size.
    if (i == number.size())
    {
        return false;
    }
    for (; i < number.size(); ++i)
    {
        if (!std::isdigit(static_cast<unsigned char>(number[i])))
        {
            return false;
        }
    }
    return true;
}

} // namespace

harray<stratum::String> elements()
{
    return {kSpace, kEmitter, kAffector, kTexture};
}

harray<stratum::String> ownAttributes(const stratum::String& element)
{
    if (element == kAffector)
    {
        return {kType, kReference, kTimings};
    }
    if (element == kTexture)
    {
        return {kFilename, kName, kCached, kReference};
    }
    // Space, Emitter and unknown names all get an empty list.
    return {};
}

bool hasNonNumber(int type, const stratum::String& value)
{
    switch (type)
    {
    case PropertyType::Int:
        return !isWholeNumber(value);
    case PropertyType::Float:
        return !isNumber(value);
    case PropertyType::RangeFloat:
    {
        // Only the first and the last part are read.
        stratum::String first;
        stratum::String last;
        splitRange(value, first, last);
        return !isNumber(first) || !isNumber(last);
    }
    case PropertyType::TimedColor:
    case PropertyType::TimedFloat:
    case PropertyType::TimedVector2:
        // Items that are not "time:value" are skipped by the reader, so only the parts of the others count.
        for (const stratum::String& item : value.split(" ", -1, true))
        {
            const harray<stratum::String> parts = item.split(":", -1, false);
            // With "0:1 0.5:x", TimedFloat reports the x; the other two types test just the times
            // and accept it.
            if (parts.size() == 2 &&
                (!isNumber(parts[0]) || (type == PropertyType::TimedFloat && !isNumber(parts[1]))))
            {
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

} // namespace fileFormat
} // namespace lumenparticle
