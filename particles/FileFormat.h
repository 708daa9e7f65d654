// The particle file's own words: its element names and the attributes the loader reads itself (every other
// attribute of an element is a property of the object it makes, listed by that class's getPropertyDescriptions),
// and the check of texts that are read as numbers.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace lumenparticle
{
namespace fileFormat
{

inline constexpr const char* kSpace = "Space";
inline constexpr const char* kEmitter = "Emitter";
inline constexpr const char* kAffector = "Affector";
inline constexpr const char* kTexture = "Texture";

inline constexpr const char* kType = "type";
inline constexpr const char* kReference = "reference";
inline constexpr const char* kTimings = "timings";
inline constexpr const char* kName = "name";
inline constexpr const char* kFilename = "filename";
inline constexpr const char* kCached = "cached";
// What a "timings" attribute appends to an affector's type.
inline constexpr const char* kTimedSuffix = "Timed";

// The elements the loader reads, in no particular order.
harray<stratum::String> elements();
// The attributes of an element that the loader reads itself rather than handing them to the object it makes.
harray<stratum::String> ownAttributes(const stratum::String& element);
// Whether a value of a property of the given particle property type has a part that is read as a number but is
// not one (the reader then takes 0 or the number it starts with).
bool hasNonNumber(int type, const stratum::String& value);

} // namespace fileFormat
} // namespace lumenparticle
