// 3x3 float rotation matrix: axis-angle construction and vector transform.
#include "base/planar/Matrix3x3.h"

#include <cmath>

#include "base/planar/Angles.h"

namespace planar
{

// Builds a rotation matrix from an axis and an angle and applies it to vectors; setRotation and
// operator* both rely on the column-by-column layout, so neither can change its indexing alone.
Matrix3x3::Matrix3x3() : m{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}

void Matrix3x3::setRotation(float degrees, const Vector3& axis)
{
    const Vector3 n = axis.normalized();
    const float x = n.x;
    const float y = n.y;
    const float z = n.z;
    const double angle = degrees * kDegreesToRadians;
    const float cs = static_cast<float>(std::cos(angle));
    const float sn = static_cast<float>(std::sin(angle));
    const float t = 1.0f - cs;
    // For the axis (0, 0, 1) and 90 degrees, cs is about 0 and sn is 1, so m[1] = 1 and m[3] = -1:
    // the vector (1, 0, 0) turns to (0, 1, 0).
    m[0] = x * x * t + cs;
    m[1] = y * x * t + z * sn;
    m[2] = x * z * t - y * sn;
    m[3] = x * y * t - z * sn;
    m[4] = y * y * t + cs;
    m[5] = y * z * t + x * sn;
    m[6] = x * z * t + y * sn;
    m[7] = y * z * t - x * sn;
    m[8] = z * z * t + cs;
}

Vector3 Matrix3x3::operator*(const Vector3& v) const
{
    return Vector3(m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                   m[2] * v.x + m[5] * v.y + m[8] * v.z);
}

} // namespace planar
