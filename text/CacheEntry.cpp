// Key hash and equality of the text-keyed cache entries.
#include "text/CacheEntry.h"

#include <bit>

#include "text/Cache.h"

namespace scrib
{

namespace
{

// Fills, hashes and compares the key that both entry kinds share, and adds up the memory an entry
// holds. set stores the key with its alpha forced to 255, hash folds it into one unsigned int, and
// sameKey settles whether two entries match field by field. The bytes methods start from the size
// of the object and then add only what lies outside it: long strings and the buffers of sequences,
// lines and words.
unsigned int bits(float value)
{
    return std::bit_cast<unsigned int>(value);
}

size_t sequenceBytes(const harray<RenderSequence>& list)
{
    // Capacity is counted rather than size, since spare slots take memory too.
    size_t result = list.capacity() * sizeof(RenderSequence);
    for (const RenderSequence& sequence : list)
    {
        result += sequence.vertices.capacity() * sizeof(lumen::TexturedVertex);
    }
    return result;
}

} // namespace

size_t heapBytes(const stratum::String& text)
{
    static const size_t inPlace = std::string().capacity();
    // If the in-place capacity is 15, a string of capacity 15 adds 0 and one of capacity 31 adds
    // 32, the extra byte being the terminator.
    return text.capacity() > inPlace ? text.capacity() + 1 : 0;
}

size_t heapBytes(const RenderLine& line)
{
    size_t result = heapBytes(line.text) + line.words.capacity() * sizeof(RenderWord);
    for (const RenderWord& word : line.words)
    {
        // The RenderWord objects are already in the capacity product above, so only their own
        // buffers are added here.
        result += heapBytes(word.text) + word.charWidths.capacity() * sizeof(float);
    }
    return result;
}

size_t CacheEntryBasicText::keyBytes() const
{
    return heapBytes(text) + heapBytes(fontName);
}

size_t CacheEntryText::bytes() const
{
    return sizeof(*this) + keyBytes() + sequenceBytes(value.textSequences) + sequenceBytes(value.shadowSequences) +
           sequenceBytes(value.borderSequences);
}

size_t CacheEntryLines::bytes() const
{
    size_t result = sizeof(*this) + keyBytes() + value.capacity() * sizeof(RenderLine);
    for (const RenderLine& line : value)
    {
        result += heapBytes(line);
    }
    return result;
}

void CacheEntryBasicText::set(const stratum::String& newText, const stratum::String& newFontName,
                              const planar::Rectangle& newRect, Horizontal newHorizontal, Vertical newVertical,
                              const lumen::Color& newColor, const planar::Vector2& newOffset)
{
    // Through std::string: String's assignment hands back a copy, and drawing sets a key every call.
    static_cast<std::string&>(text) = newText;
    static_cast<std::string&>(fontName) = newFontName;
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
    // Blue 1, green 2 and red 3 give 0x01020300, into which the low 16 bits of the vertical
    // alignment are XORed.
    const unsigned int colorBits =
        (static_cast<unsigned int>(color.b) << 24) ^ (static_cast<unsigned int>(color.g) << 16) ^
        (static_cast<unsigned int>(color.r) << 8) ^ (static_cast<unsigned int>(vertical) & 0xFFFFu);
    h ^= bits(rect.x) ^ bits(rect.y) ^ bits(rect.w) ^ bits(rect.h) ^ colorBits ^ bits(offset.x) ^ bits(offset.y);
    return h;
}

bool CacheEntryBasicText::sameKey(const CacheEntryBasicText& other) const
{
    // The horizontal alignment is compared although hash leaves it out: entries that differ only
    // there share a hash but are still told apart.
    return sameBytes(text, other.text) && sameBytes(fontName, other.fontName) && rect.x == other.rect.x &&
           rect.y == other.rect.y && rect.w == other.rect.w && rect.h == other.rect.h &&
           horizontal == other.horizontal && vertical == other.vertical && color.r == other.color.r &&
           color.g == other.color.g && color.b == other.color.b && offset.x == other.offset.x &&
           offset.y == other.offset.y;
}

} // namespace scrib
