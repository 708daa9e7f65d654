// lumen::Color: hexadecimal parsing and printing, saturating arithmetic and the named colours.
#include "platform/Color.h"

#include <cstdio>

#include <algorithm>

#include "base/hexception.h"

namespace lumen
{

namespace
{

// 1 / 255 as the float the modulation has always used; 255 * it * x rounds back to x.
constexpr float kInverse255 = 0.003921569f;

// The limits are handled before the cast because converting a float outside the byte range is
// undefined. In between, the fraction is dropped: 100.9 gives 100.
unsigned char clampToByte(float value)
{
    // Negated because every ordered comparison with NaN is false; a plain value <= 0 test would
    // let NaN through to the cast.
    if (!(value > 0.0f))
    {
        return 0; // also NaN
    }
    if (value >= 255.0f)
    {
        return 255;
    }
    return (unsigned char)value;
}

} // namespace

// Constant-initialised (constexpr constructor), so they are valid before any other static initialiser runs.
const Color Color::White(0xFF, 0xFF, 0xFF, 0xFF);
const Color Color::Black(0x00, 0x00, 0x00, 0xFF);
const Color Color::Grey(0x7F, 0x7F, 0x7F, 0xFF);
const Color Color::Red(0xFF, 0x00, 0x00, 0xFF);
const Color Color::Green(0x00, 0xFF, 0x00, 0xFF);
const Color Color::Blue(0x00, 0x00, 0xFF, 0xFF);
const Color Color::Yellow(0xFF, 0xFF, 0x00, 0xFF);
const Color Color::Magenta(0xFF, 0x00, 0xFF, 0xFF);
const Color Color::Cyan(0x00, 0xFF, 0xFF, 0xFF);
const Color Color::Orange(0xFF, 0x7F, 0x00, 0xFF);
const Color Color::Pink(0xFF, 0x00, 0x7F, 0xFF);
const Color Color::Teal(0x00, 0xFF, 0x7F, 0xFF);
const Color Color::Neon(0x7F, 0xFF, 0x00, 0xFF);
const Color Color::Purple(0x7F, 0x00, 0xFF, 0xFF);
const Color Color::Aqua(0x00, 0x7F, 0xFF, 0xFF);
// The Light colours raise the channels of their base colour: 0x00 becomes 0x7F, 0x7F becomes 0xBF
// and 0xFF stays. Orange FF7F00 thus gives FFBF7F.
const Color Color::LightGrey(0xBF, 0xBF, 0xBF, 0xFF);
const Color Color::LightRed(0xFF, 0x7F, 0x7F, 0xFF);
const Color Color::LightGreen(0x7F, 0xFF, 0x7F, 0xFF);
const Color Color::LightBlue(0x7F, 0x7F, 0xFF, 0xFF);
const Color Color::LightYellow(0xFF, 0xFF, 0x7F, 0xFF);
const Color Color::LightMagenta(0xFF, 0x7F, 0xFF, 0xFF);
const Color Color::LightCyan(0x7F, 0xFF, 0xFF, 0xFF);
const Color Color::LightOrange(0xFF, 0xBF, 0x7F, 0xFF);
const Color Color::LightPink(0xFF, 0x7F, 0xBF, 0xFF);
const Color Color::LightTeal(0x7F, 0xFF, 0xBF, 0xFF);
const Color Color::LightNeon(0xBF, 0xFF, 0x7F, 0xFF);
const Color Color::LightPurple(0xBF, 0x7F, 0xFF, 0xFF);
const Color Color::LightAqua(0x7F, 0xBF, 0xFF, 0xFF);
// The Dark colours halve the channels of their base colour: 0xFF becomes 0x7F, 0x7F becomes 0x3F
// and 0x00 stays. Alpha remains opaque.
const Color Color::DarkGrey(0x3F, 0x3F, 0x3F, 0xFF);
const Color Color::DarkRed(0x7F, 0x00, 0x00, 0xFF);
const Color Color::DarkGreen(0x00, 0x7F, 0x00, 0xFF);
const Color Color::DarkBlue(0x00, 0x00, 0x7F, 0xFF);
const Color Color::DarkYellow(0x7F, 0x7F, 0x00, 0xFF);
const Color Color::DarkMagenta(0x7F, 0x00, 0x7F, 0xFF);
const Color Color::DarkCyan(0x00, 0x7F, 0x7F, 0xFF);
const Color Color::DarkOrange(0x7F, 0x3F, 0x00, 0xFF);
const Color Color::DarkPink(0x7F, 0x00, 0x3F, 0xFF);
const Color Color::DarkTeal(0x00, 0x7F, 0x3F, 0xFF);
const Color Color::DarkNeon(0x3F, 0x7F, 0x00, 0xFF);
const Color Color::DarkPurple(0x3F, 0x00, 0x7F, 0xFF);
const Color Color::DarkAqua(0x00, 0x3F, 0x7F, 0xFF);
// White with zero alpha, so raising only the alpha fades in white and not black.
const Color Color::Clear(0xFF, 0xFF, 0xFF, 0x00);

// A null pointer is read as empty text, which set rejects by throwing.
Color::Color(const char* hex) : Color()
{
    set(stratum::String(hex != nullptr ? hex : ""));
}

void Color::set(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    this->r = r;
    this->g = g;
    this->b = b;
    this->a = a;
}

void Color::set(const stratum::String& hex)
{
    stratum::String digits = hex.startsWith("0x") ? hex.substring(2, -1) : hex;
    // Checked before any channel is written, so a throw leaves the old colour whole.
    if ((digits.size() != 6 && digits.size() != 8) || !digits.isHex())
    {
        throw stratum::_Exception("Color format must be either 0xRRGGBBAA or 0xRRGGBB (with or without 0x prefix)",
                                  __FILE__, __LINE__);
    }
    // The second argument is a length: "80FF0040" gives 128, 255, 0 and 64. Six digits give an
    // opaque colour.
    r = (unsigned char)digits.substring(0, 2).parseHex();
    g = (unsigned char)digits.substring(2, 2).parseHex();
    b = (unsigned char)digits.substring(4, 2).parseHex();
    a = digits.size() == 8 ? (unsigned char)digits.substring(6, 2).parseHex() : 255;
}

stratum::String Color::hex(bool rgbOnly) const
{
    // Short enough to stay in the string itself: text drawing asks for it every frame.
    char digits[9] = {};
    // The buffer holds eight digits and the terminating null. Each channel prints as exactly two
    // digits, so 255, 127, 0, 255 gives "FF7F00FF", or "FF7F00" without alpha.
    if (rgbOnly)
    {
        std::snprintf(digits, sizeof(digits), "%02X%02X%02X", r, g, b);
    }
    else
    {
        std::snprintf(digits, sizeof(digits), "%02X%02X%02X%02X", r, g, b, a);
    }
    return stratum::String(digits);
}

unsigned int Color::toUInt() const
{
    // Widened to unsigned before the shift, since 255 << 24 does not fit a signed int. Red ends in
    // the top byte: opaque orange is 0xFF7F00FF.
    return ((unsigned int)r << 24) + ((unsigned int)g << 16) + ((unsigned int)b << 8) + (unsigned int)a;
}

bool Color::operator==(const Color& other) const
{
    return r == other.r && g == other.g && b == other.b && a == other.a;
}

Color Color::operator+(const Color& other) const
{
    Color result = *this;
    result += other;
    return result;
}

Color& Color::operator+=(const Color& other)
{
    // The sum is made in int, so 200 + 100 is cut to 255 and does not wrap to 44. Alpha is added
    // in the same way.
    r = (unsigned char)std::min(r + other.r, 255);
    g = (unsigned char)std::min(g + other.g, 255);
    b = (unsigned char)std::min(b + other.b, 255);
    a = (unsigned char)std::min(a + other.a, 255);
    return *this;
}

Color Color::operator*(const Color& other) const
{
    Color result = *this;
    result *= other;
    return result;
}

Color& Color::operator*=(const Color& other)
{
    // For 128 and 200 the product is about 100.4, stored as 100. A white operand keeps the other
    // colour, a black one gives 0.
    r = clampToByte(r * kInverse255 * other.r);
    g = clampToByte(g * kInverse255 * other.g);
    b = clampToByte(b * kInverse255 * other.b);
    a = clampToByte(a * kInverse255 * other.a);
    return *this;
}

Color Color::operator*(float factor) const
{
    Color result = *this;
    result *= factor;
    return result;
}

Color& Color::operator*=(float factor)
{
    // With a factor of 1.5, 100 becomes 150 and 200 stops at 255. A negative or NaN factor gives 0
    // in every channel, alpha included.
    r = clampToByte(r * factor);
    g = clampToByte(g * factor);
    b = clampToByte(b * factor);
    a = clampToByte(a * factor);
    return *this;
}

} // namespace lumen
