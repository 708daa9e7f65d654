// Axis-aligned float rectangle: top-left position and size, y growing downwards.
#pragma once

#include "base/planar/Vector2.h"

namespace planar
{

class Rectangle
{
public:
    // Nothing keeps w and h positive: clipping disjoint rectangles leaves them zero or negative.
    float x;
    float y;
    float w;
    float h;

    constexpr Rectangle() : x(0.0f), y(0.0f), w(0.0f), h(0.0f) {}
    constexpr Rectangle(float x, float y, float w, float h) : x(x), y(y), w(w), h(h) {}
    constexpr Rectangle(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), w(size.x), h(size.y)
    {
    }

    Vector2 getPosition() const;
    Vector2 getSize() const;
    Vector2 getCenter() const;
    Vector2 getBottomRight() const;

    // Shrinks to the overlap with other; sizes are not clamped when there is none.
    void clip(const Rectangle& other);
    Rectangle clipped(const Rectangle& other) const;

    Rectangle operator+(const Vector2& offset) const;
    Rectangle operator-(const Vector2& offset) const;
    // Scales the size only; the position stays.
    Rectangle operator*(const Vector2& factor) const;
    Rectangle operator+=(const Vector2& offset);
    Rectangle operator-=(const Vector2& offset);

    bool operator!=(const Rectangle& other) const;
};

} // namespace planar
