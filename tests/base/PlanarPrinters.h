// Readable failure messages for the geometry values in tests.
#pragma once

#include <ostream>

#include "base/planar/Rectangle.h"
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

inline void PrintTo(const Rectangle& r, std::ostream* out)
{
    *out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

// For EXPECT_PRED2: rectangles have no equality operator.
inline bool sameRect(const Rectangle& a, const Rectangle& b)
{
    return !(a != b);
}

} // namespace planar
