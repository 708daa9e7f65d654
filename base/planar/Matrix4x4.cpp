// 4x4 float transform matrix: identity, rotation, orthographic projection and composition.
#include "base/planar/Matrix4x4.h"

#include "base/planar/Matrix3x3.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector3.h"

namespace planar
{

// Builds and composes transforms in one array of sixteen floats. The set methods overwrite all of
// it, while translate, scale and rotate multiply their operand on the right, so of several such
// calls the last one made acts first on a point.
Matrix4x4::Matrix4x4()
{
    setIdentity();
}

void Matrix4x4::setIdentity()
{
    for (float& element : m)
    {
        element = 0.0f;
    }
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix4x4::setRotation(float degrees, const Vector3& axis)
{
    // The 3x3 rotation is the upper-left block; both must agree element for element.
    Matrix3x3 rotation;
    rotation.setRotation(degrees, axis);
    // Clears whatever the matrix held before, since the loop below leaves the last row and column
    // alone.
    setIdentity();
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            m[4 * col + row] = rotation.m[3 * col + row];
        }
    }
}

void Matrix4x4::setOrthoProjection(const Rectangle& r)
{
    for (float& element : m)
    {
        element = 0.0f;
    }
    // The divisions need a non-zero w and h. With r = (0, 0, 200, 100), x = 200 gives 200 * 0.01 -
    // 1 = 1.
    m[0] = 2.0f / r.w;
    m[5] = -2.0f / r.h;
    m[10] = -2.0f;
    m[12] = 2.0f * r.x / r.w - 1.0f;
    m[13] = 1.0f - 2.0f * r.y / r.h;
    m[15] = 1.0f;
}

void Matrix4x4::translate(float x, float y, float z)
{
    for (int j = 0; j < 4; ++j)
    {
        // Each row reads its own old m[12 + j] before replacing it, so no copy is needed.
        m[12 + j] = m[j] * x + m[4 + j] * y + m[8 + j] * z + m[12 + j];
    }
}

void Matrix4x4::scale(float x, float y, float z)
{
    for (int j = 0; j < 4; ++j)
    {
        m[j] *= x;
        m[4 + j] *= y;
        m[8 + j] *= z;
    }
}

void Matrix4x4::rotate(float axisX, float axisY, float axisZ, float degrees)
{
    Matrix4x4 rotation;
    rotation.setRotation(degrees, Vector3(axisX, axisY, axisZ));
    // Each sum reads four old elements of m, so writing in place would corrupt later sums.
    float product[16];
    for (int col = 0; col < 4; ++col)
    {
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += m[4 * k + row] * rotation.m[4 * col + k];
            }
            product[4 * col + row] = sum;
        }
    }
    for (int i = 0; i < 16; ++i)
    {
        m[i] = product[i];
    }
}

} // namespace planar
