// Text forms of vectors and rectangles for properties and datasets, and unique object names.
#pragma once

#include "base/hstring.h"

namespace planar
{
class Rectangle;
class Vector2;
class Vector3;
} // namespace planar

namespace lumen
{

// prefix (every "." made "_") followed by how many names this prefix has had so far, from 1.
stratum::String generateName(const stratum::String& prefix);

// "%f" per number, separated by a bare ",".
stratum::String vector2ToString(const planar::Vector2& v);
stratum::String vector3ToString(const planar::Vector3& v);
stratum::String rectangleToString(const planar::Rectangle& r);

// Exactly 2, 3 or 4 comma-separated numbers, else throws; an unreadable number reads as 0.
planar::Vector2 stringToVector2(const stratum::String& text);
planar::Vector3 stringToVector3(const stratum::String& text);
planar::Rectangle stringToRectangle(const stratum::String& text);

} // namespace lumen
