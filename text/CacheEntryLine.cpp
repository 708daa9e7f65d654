// Key hash and equality of cached fitting lines.
#include "text/CacheEntryLine.h"

#include <bit>

#include "text/Cache.h"
#include "text/CacheEntry.h"

namespace scrib
{

// Stores, hashes and compares the key of a cached line, and totals the memory of the entry. set
// replaces the key only and leaves value as it was. hash and sameKey read the same fields,
// including each tag's type, start and data but not its count, so a field added to one belongs in
// the other.
void CacheEntryLine::set(const stratum::String& newText, const stratum::String& newFontName,
                         const harray<FormatTag>& newTags, float newWidth, float newHeight)
{
    text = newText;
    fontName = newFontName;
    tags = newTags;
    width = newWidth;
    height = newHeight;
}

unsigned int CacheEntryLine::hash() const
{
    unsigned int h = hashBytes(0xFFFFFFFFu, text);
    h = hashBytes(h, fontName);
    h ^= std::bit_cast<unsigned int>(width) ^ std::bit_cast<unsigned int>(height);
    for (const FormatTag& tag : tags)
    {
        // Multiplying before each tag makes the order of tags matter. A Color tag (2) at byte 5
        // mixes in 0x02000005.
        h = h * 31u + (static_cast<unsigned int>(tag.type) << 24 ^ static_cast<unsigned int>(tag.start));
        h = hashBytes(h, tag.data);
    }
    return h;
}

bool CacheEntryLine::sameKey(const CacheEntryLine& other) const
{
    // Comparing the tag counts first keeps the loop below within both lists.
    if (!sameBytes(text, other.text) || !sameBytes(fontName, other.fontName) || width != other.width ||
        height != other.height || tags.size() != other.tags.size())
    {
        return false;
    }
    for (int i = 0; i < tags.size(); ++i)
    {
        const FormatTag& a = tags[i];
        const FormatTag& b = other.tags[i];
        if (a.type != b.type || a.start != b.start || !sameBytes(a.data, b.data))
        {
            return false;
        }
    }
    return true;
}

size_t CacheEntryLine::bytes() const
{
    // The line object is inside sizeof(*this), so value adds only its buffers.
    size_t result = sizeof(*this) + heapBytes(text) + heapBytes(fontName) + tags.capacity() * sizeof(FormatTag) +
                    heapBytes(value);
    for (const FormatTag& tag : tags)
    {
        result += heapBytes(tag.data);
    }
    return result;
}

} // namespace scrib
