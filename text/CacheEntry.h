// Cache entries keyed by text, font, rectangle, alignments, colour without alpha and offset.
#pragma once

#include <cstddef>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "platform/Color.h"
#include "text/RenderLine.h"
#include "text/RenderText.h"

namespace scrib
{

// The memory held outside the object itself (a text longer than fits in place; buffers of a line and its words).
size_t heapBytes(const stratum::String& text);
size_t heapBytes(const RenderLine& line);

class CacheEntryBasicText
{
public:
    stratum::String text;
    stratum::String fontName;
    planar::Rectangle rect;
    Horizontal horizontal = Horizontal::CenterWrapped;
    Vertical vertical = Vertical::Center;
    lumen::Color color;
    planar::Vector2 offset;

    virtual ~CacheEntryBasicText() = default;

    // Copies the key; the colour's alpha becomes 255 so that entries never differ by alpha.
    void set(const stratum::String& text, const stratum::String& fontName, const planar::Rectangle& rect,
             Horizontal horizontal, Vertical vertical, const lumen::Color& color, const planar::Vector2& offset);
    // The horizontal alignment and the alpha do not enter the hash.
    unsigned int hash() const;
    bool sameKey(const CacheEntryBasicText& other) const;

protected:
    size_t keyBytes() const;
};

class CacheEntryText : public CacheEntryBasicText
{
public:
    RenderText value;

    // The memory the entry holds: the object, its key and its vertices.
    size_t bytes() const;
};

class CacheEntryLines : public CacheEntryBasicText
{
public:
    harray<RenderLine> value;

    // The memory the entry holds: the object, its key and its lines with their words.
    size_t bytes() const;
};

} // namespace scrib
