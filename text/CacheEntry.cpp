// Key hash and equality of the text-keyed cache entries.
#include "text/CacheEntry.h"

#include <bit>

#include "text/Cache.h"

namespace scrib
{

namespace
{

unsigned int bits(float value)
{
    return std::bit_cast<unsigned int>(value);
}

} // namespace

void CacheEntryBasicText::set(const stratum::String& newText, const stratum::String& newFontName,
                              const planar::Rectangle& newRect, Horizontal newHorizontal, Vertical newVertical,
                              const lumen::Color& newColor, const planar::Vector2& newOffset)
{
    text = newText;
    fontName = newFontName;
    rect = newRect;
    horizontal = newHorizontal;
    vertical = newVertical;
    color = newColor;
    color.a = 255;
    offset = newOffset;
}

unsigned int CacheEntryBasicText::hash() const
{
    unsigned int h = hashBytes(0xFFFFFFFFu, text);
    h = hashBytes(h, fontName);
    const unsigned int colorBits =
        (static_cast<unsigned int>(color.b) << 24) ^ (static_cast<unsigned int>(color.g) << 16) ^
        (static_cast<unsigned int>(color.r) << 8) ^ (static_cast<unsigned int>(vertical) & 0xFFFFu);
    h ^= bits(rect.x) ^ bits(rect.y) ^ bits(rect.w) ^ bits(rect.h) ^ colorBits ^ bits(offset.x) ^ bits(offset.y);
    return h;
}

bool CacheEntryBasicText::sameKey(const CacheEntryBasicText& other) const
{
    return sameBytes(text, other.text) && sameBytes(fontName, other.fontName) && rect.x == other.rect.x &&
           rect.y == other.rect.y && rect.w == other.rect.w && rect.h == other.rect.h &&
           horizontal == other.horizontal && vertical == other.vertical && color.r == other.color.r &&
           color.g == other.color.g && color.b == other.color.b && offset.x == other.offset.x &&
           offset.y == other.offset.y;
}

} // namespace scrib
