// Two-component float vector arithmetic, normalisation and rotation.
#include "base/planar/Vector2.h"

#include <cmath>

#include "base/planar/Angles.h"

namespace planar
{

void Vector2::set(float x, float y)
{
    this->x = x;
    this->y = y;
}

Vector2 Vector2::operator-() const
{
    return Vector2(-x, -y);
}

Vector2 Vector2::operator+(const Vector2& other) const
{
    return Vector2(x + other.x, y + other.y);
}

Vector2 Vector2::operator-(const Vector2& other) const
{
    return Vector2(x - other.x, y - other.y);
}

// Multiplies component by component, as for scaling by separate x and y factors; it is not a dot
// product: (2, 3) * (4, 5) gives (8, 15).
Vector2 Vector2::operator*(const Vector2& other) const
{
    return Vector2(x * other.x, y * other.y);
}

Vector2 Vector2::operator/(const Vector2& other) const
{
    return Vector2(x / other.x, y / other.y);
}

Vector2 Vector2::operator*(float factor) const
{
    return Vector2(x * factor, y * factor);
}

Vector2 Vector2::operator/(float divisor) const
{
    // One division and two multiplications, so the last bit can differ from dividing each
    // component directly.
    const float reciprocal = 1.0f / divisor;
    return Vector2(x * reciprocal, y * reciprocal);
}

Vector2 Vector2::operator+=(const Vector2& other)
{
    *this = *this + other;
    return *this;
}

Vector2 Vector2::operator-=(const Vector2& other)
{
    *this = *this - other;
    return *this;
}

Vector2 Vector2::operator*=(const Vector2& other)
{
    *this = *this * other;
    return *this;
}

// The quotient is complete before the assignment, so other may be this same vector; the other
// compound operators work the same way.
Vector2 Vector2::operator/=(const Vector2& other)
{
    *this = *this / other;
    return *this;
}

Vector2 Vector2::operator*=(float factor)
{
    *this = *this * factor;
    return *this;
}

Vector2 Vector2::operator/=(float divisor)
{
    *this = *this / divisor;
    return *this;
}

// Exact comparison without tolerance: 0.0f equals -0.0f, and a NaN component makes a vector
// unequal even to itself.
bool Vector2::operator==(const Vector2& other) const
{
    return x == other.x && y == other.y;
}

bool Vector2::operator!=(const Vector2& other) const
{
    return x != other.x || y != other.y;
}

Vector2 Vector2::normalized() const
{
    const float sumOfSquares = x * x + y * y;
    const float length = static_cast<float>(std::sqrt(static_cast<double>(sumOfSquares)));
    // Keeps the reciprocal below from dividing by zero. Otherwise (3, 4) has length 5 and becomes
    // about (0.6, 0.8). Components so tiny that their squares underflow to zero also end here.
    if (length == 0.0f)
    {
        return *this;
    }
    const float reciprocal = 1.0f / length;
    return Vector2(x * reciprocal, y * reciprocal);
}

void Vector2::rotate(float degrees)
{
    const double angle = degrees * kDegreesToRadians;
    const double sa = std::sin(angle);
    const double ca = std::cos(angle);
    // Both old components are saved because x is overwritten before y is computed from it. Turning
    // (1, 0) by 90 degrees gives about (0, 1).
    const double oldX = x;
    const double oldY = y;
    x = static_cast<float>(oldX * ca - oldY * sa);
    y = static_cast<float>(oldY * ca + oldX * sa);
}

Vector2 Vector2::rotated(float degrees) const
{
    // Works on a copy, so this vector keeps its direction.
    Vector2 result = *this;
    result.rotate(degrees);
    return result;
}

} // namespace planar
