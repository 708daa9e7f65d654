// Axis-aligned float rectangle: corners, centre, clipping and offsets.
#include "base/planar/Rectangle.h"

namespace planar
{

// Derives points and adjusted rectangles from a position and a size. clip and the compound
// assignments change the object itself; the other methods leave it alone and return new values.
Vector2 Rectangle::getPosition() const
{
    return Vector2(x, y);
}

Vector2 Rectangle::getSize() const
{
    return Vector2(w, h);
}

Vector2 Rectangle::getCenter() const
{
    return Vector2(x + w * 0.5f, y + h * 0.5f);
}

Vector2 Rectangle::getBottomRight() const
{
    return Vector2(x + w, y + h);
}

void Rectangle::clip(const Rectangle& other)
{
    // Moving the left edge must not move the right one: x = 2, w = 10 against other.x = 5 gives x
    // = 5, w = 7.
    if (x < other.x)
    {
        w += x - other.x;
        x = other.x;
    }
    if (y < other.y)
    {
        h += y - other.y;
        y = other.y;
    }
    // The right edge is still the original one here; with other.w = 4, 12 exceeds 9 and w drops
    // from 7 to 4.
    if (x + w > other.x + other.w)
    {
        w -= (x + w) - (other.x + other.w);
    }
    if (y + h > other.y + other.h)
    {
        h -= (y + h) - (other.y + other.h);
    }
}

Rectangle Rectangle::clipped(const Rectangle& other) const
{
    Rectangle result = *this;
    result.clip(other);
    return result;
}

Rectangle Rectangle::operator+(const Vector2& offset) const
{
    return Rectangle(x + offset.x, y + offset.y, w, h);
}

Rectangle Rectangle::operator-(const Vector2& offset) const
{
    return Rectangle(x - offset.x, y - offset.y, w, h);
}

Rectangle Rectangle::operator*(const Vector2& factor) const
{
    return Rectangle(x, y, w * factor.x, h * factor.y);
}

Rectangle Rectangle::operator+=(const Vector2& offset)
{
    *this = *this + offset;
    // Returns a copy, so changing the result leaves this rectangle as it is.
    return *this;
}

Rectangle Rectangle::operator-=(const Vector2& offset)
{
    *this = *this - offset;
    return *this;
}

bool Rectangle::operator!=(const Rectangle& other) const
{
    // Compares exactly, without a tolerance; a NaN field makes a rectangle differ even from
    // itself.
    return x != other.x || y != other.y || w != other.w || h != other.h;
}

} // namespace planar
