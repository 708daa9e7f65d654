// scrib::CacheEntryLine: a cached fitting line, keyed by text, font, tags and the available size.
#pragma once

#include <cstddef>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "text/FormatTag.h"
#include "text/RenderLine.h"

namespace scrib
{

class CacheEntryLine
{
public:
    stratum::String text;
    stratum::String fontName;
    // The tags change the measured width ("[x:2]ab" against "ab"), so they belong to the key.
    harray<FormatTag> tags;
    float width = 0.0f;
    float height = 0.0f;
    RenderLine value;

    void set(const stratum::String& text, const stratum::String& fontName, const harray<FormatTag>& tags, float width,
             float height);
    unsigned int hash() const;
    bool sameKey(const CacheEntryLine& other) const;
    // The memory the entry holds: the object, its key and its line.
    size_t bytes() const;
};

} // namespace scrib
