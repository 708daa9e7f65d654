// scrib::FormatTag: one formatting tag of tagged text, and the parser that strips tags from text.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace scrib
{

class FormatTag
{
public:
    enum Type
    {
        Escape = 0,
        Font = 1,
        Color = 2,
        Scale = 3,
        NoEffect = 4,
        Shadow = 5,
        Border = 6,
        IgnoreFormatting = 7,
        Close = 8
    };

    Type type = Escape;
    // The argument, or the value to restore for records on the tag stack.
    stratum::String data;
    // Byte offset in the plain text where the tag takes effect.
    int start = 0;
    // Byte length of the whole bracketed tag in the tagged text.
    int count = 0;

    FormatTag() = default;
    FormatTag(Type type, const stratum::String& data, int start = 0, int count = 0)
        : type(type), data(data), start(start), count(count)
    {
    }
};

// How many characters of a text the warning about its unmatched closing tags quotes: a text can be as long as a
// script makes it, and quoting it whole once per tag took seconds.
constexpr int kMaxWarningExcerpt = 80;

// Returns the plain text and appends the tags in text order (escapes excluded). Malformed tags stay in
// the text as written; closing tags that close nothing log one warning for the text, with their count and the
// first kMaxWarningExcerpt characters of the text.
stratum::String parseFormatTags(const stratum::String& text, harray<FormatTag>& tags);

} // namespace scrib
