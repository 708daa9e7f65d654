// lumen::Color: the four-byte RGBA colour value, its hexadecimal text form and saturating arithmetic.
#pragma once

#include "base/hstring.h"

namespace lumen
{

// Not premultiplied: 255 is full intensity and full opacity.
class Color
{
public:
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;

    // Opaque white, so an unset colour leaves what it tints unchanged.
    constexpr Color() : r(255), g(255), b(255), a(255) {}
    constexpr Color(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) : r(r), g(g), b(b), a(a)
    {
    }
    // "RRGGBB" or "RRGGBBAA", optionally behind "0x"; throws on any other text.
    Color(const char* hex);

    void set(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255);
    // Leaves the colour unchanged when the text is not a colour.
    void set(const stratum::String& hex);

    // Upper-case digits without "0x".
    stratum::String hex(bool rgbOnly = false) const;
    unsigned int toUInt() const;

    bool operator==(const Color& other) const;

    // Channel-wise, saturating at 255.
    Color operator+(const Color& other) const;
    Color& operator+=(const Color& other);
    // Channel-wise modulation: a * b / 255, truncated.
    Color operator*(const Color& other) const;
    Color& operator*=(const Color& other);
    // Every channel, alpha included, scaled and kept within 0..255.
    Color operator*(float factor) const;
    Color& operator*=(float factor);

    static const Color White;
    static const Color Black;
    static const Color Grey;
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Magenta;
    static const Color Cyan;
    static const Color Orange;
    static const Color Pink;
    static const Color Teal;
    static const Color Neon;
    static const Color Purple;
    static const Color Aqua;
    static const Color LightGrey;
    static const Color LightRed;
    static const Color LightGreen;
    static const Color LightBlue;
    static const Color LightYellow;
    static const Color LightMagenta;
    static const Color LightCyan;
    static const Color LightOrange;
    static const Color LightPink;
    static const Color LightTeal;
    static const Color LightNeon;
    static const Color LightPurple;
    static const Color LightAqua;
    static const Color DarkGrey;
    static const Color DarkRed;
    static const Color DarkGreen;
    static const Color DarkBlue;
    static const Color DarkYellow;
    static const Color DarkMagenta;
    static const Color DarkCyan;
    static const Color DarkOrange;
    static const Color DarkPink;
    static const Color DarkTeal;
    static const Color DarkNeon;
    static const Color DarkPurple;
    static const Color DarkAqua;
    static const Color Clear;
};

} // namespace lumen
