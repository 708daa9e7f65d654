// Three-component float vector: rotation axes and emission directions.
#pragma once

namespace planar
{

class Vector3
{
public:
    float x;
    float y;
    float z;

    constexpr Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    // A zero vector comes back unchanged.
    Vector3 normalized() const;

    Vector3 operator+(const Vector3& other) const;
    Vector3 operator-(const Vector3& other) const;
    Vector3 operator*(float factor) const;
    // Returns a copy of the new value, not a reference.
    Vector3 operator+=(const Vector3& other);
};

} // namespace planar
