// 3x3 float rotation matrix, stored column by column (m[3 * col + row]).
#pragma once

#include "base/planar/Vector3.h"

namespace planar
{

class Matrix3x3
{
public:
    float m[9];

    // Starts as the identity.
    Matrix3x3();

    // Rotation by degrees about the axis, which is normalised first; a zero axis leaves only cos(angle)
    // on the diagonal.
    void setRotation(float degrees, const Vector3& axis);

    Vector3 operator*(const Vector3& v) const;
};

} // namespace planar
