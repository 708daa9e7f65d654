// Two-component float vector: positions, sizes, pivots, scales and directions.
#pragma once

namespace planar
{

class Vector2
{
public:
    float x;
    float y;

    constexpr Vector2() : x(0.0f), y(0.0f) {}
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    void set(float x, float y);

    Vector2 operator-() const;
    Vector2 operator+(const Vector2& other) const;
    Vector2 operator-(const Vector2& other) const;
    Vector2 operator*(const Vector2& other) const;
    Vector2 operator/(const Vector2& other) const;
    Vector2 operator*(float factor) const;
    Vector2 operator/(float divisor) const;

    // The compound forms return a copy of the new value, not a reference.
    Vector2 operator+=(const Vector2& other);
    Vector2 operator-=(const Vector2& other);
    Vector2 operator*=(const Vector2& other);
    Vector2 operator/=(const Vector2& other);
    Vector2 operator*=(float factor);
    Vector2 operator/=(float divisor);

    bool operator==(const Vector2& other) const;
    bool operator!=(const Vector2& other) const;

    // A zero vector comes back unchanged.
    Vector2 normalized() const;
    // Degrees; a positive angle turns +x towards +y (clockwise on screen, where y grows downwards).
    void rotate(float degrees);
    Vector2 rotated(float degrees) const;
};

} // namespace planar
