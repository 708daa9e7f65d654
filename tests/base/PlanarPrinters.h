// Readable failure messages for the geometry values in tests.
#pragma once

#include <ostream>

#include "base/planar/Vector2.h"
#include "base/planar/Vector3.h"

namespace planar
{

inline void PrintTo(const Vector2& v, std::ostream* out)
{
    *out << "(" << v.x << ", " << v.y << ")";
}

inline void PrintTo(const Vector3& v, std::ostream* out)
{
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

} // namespace planar
