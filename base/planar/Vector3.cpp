// Three-component float vector arithmetic and normalisation.
#include "base/planar/Vector3.h"

#include <cmath>

namespace planar
{

Vector3 Vector3::normalized() const
{
    // The squares are added in float, y first; another order can change the last bit of the
    // result.
    const float sumOfSquares = y * y + x * x + z * z;
    const float length = static_cast<float>(std::sqrt(static_cast<double>(sumOfSquares)));
    // Only a non-zero length reaches the reciprocal: (2, 3, 6) has length 7 and each component is
    // scaled by 1/7.
    if (length == 0.0f)
    {
        return *this;
    }
    const float reciprocal = 1.0f / length;
    return Vector3(x * reciprocal, y * reciprocal, z * reciprocal);
}

Vector3 Vector3::operator+(const Vector3& other) const
{
    return Vector3(x + other.x, y + other.y, z + other.z);
}

Vector3 Vector3::operator-(const Vector3& other) const
{
    return Vector3(x - other.x, y - other.y, z - other.z);
}

Vector3 Vector3::operator*(float factor) const
{
    return Vector3(x * factor, y * factor, z * factor);
}

// The sum is complete before it is assigned, so v += v doubles v.
Vector3 Vector3::operator+=(const Vector3& other)
{
    *this = *this + other;
    return *this;
}

} // namespace planar
