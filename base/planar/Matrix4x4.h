// 4x4 float transform matrix, stored column by column (m[4 * col + row]; m12 to m14 hold the translation).
#pragma once

namespace planar
{

class Rectangle;
class Vector3;

class Matrix4x4
{
public:
    float m[16];

    // Starts as the identity.
    Matrix4x4();

    void setIdentity();
    // Replaces the whole matrix by the rotation of degrees about the (normalised) axis.
    void setRotation(float degrees, const Vector3& axis);
    // Maps (-r.x, -r.y) to the top-left corner (-1, 1) and (w - r.x, h - r.y) to (1, -1): y grows downwards.
    void setOrthoProjection(const Rectangle& r);

    // Each of these composes this = this x operand.
    void translate(float x, float y, float z);
    void scale(float x, float y, float z);
    void rotate(float axisX, float axisY, float axisZ, float degrees);
};

} // namespace planar
