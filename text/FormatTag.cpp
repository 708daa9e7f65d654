// Tag grammar: "[]" escapes, "[f:..]" "[c:..]" "[x:..]" "[n]" "[s]" "[b]" "[-]" and their closings.
#include "text/FormatTag.h"

#include <vector>

#include "base/hlog.h"

namespace scrib
{

namespace
{

// Splits tagged text into plain text and a list of tags in one walk over its code points, followed
// by a rebuild. The walk pairs brackets, keeps a stack of open tag letters and records escapes,
// openings and matched closings with their byte positions in the tagged text. The rebuild copies
// the text between those records, turns each escape into a single '[' and shifts the other tags to
// byte offsets in the plain text. Whatever was not recorded is copied as written.
FormatTag::Type typeOfLetter(unsigned int letter, bool& known)
{
    known = true;
    switch (letter)
    {
    case '-':
        return FormatTag::IgnoreFormatting;
    case 'b':
        return FormatTag::Border;
    case 'c':
        return FormatTag::Color;
    case 'f':
        return FormatTag::Font;
    case 'n':
        return FormatTag::NoEffect;
    case 's':
        return FormatTag::Shadow;
    case 'x':
        return FormatTag::Scale;
    default:
        known = false;
        return FormatTag::Escape;
    }
}

} // namespace

stratum::String parseFormatTags(const stratum::String& text, harray<FormatTag>& tags)
{
    // Without a bracket there is nothing to strip, and tags is left as the caller passed it.
    if (text.find('[') == std::string::npos)
    {
        return text;
    }
    // Code points with the byte offset of each; offsets.back() is the byte size.
    std::vector<unsigned int> codes;
    std::vector<int> offsets;
    codes.reserve(text.size());
    offsets.reserve(text.size() + 1);
    for (int index = 0; index < static_cast<int>(text.size());)
    {
        int bytes = 0;
        codes.push_back(text.codePointAt(index, &bytes));
        offsets.push_back(index);
        // Stepping at least one byte keeps the loop moving even if the decoder reports a length of
        // 0.
        index += bytes > 0 ? bytes : 1;
    }
    // The extra end offset lets offsets[close + 1] be read when the bracket is the last character.
    offsets.push_back(static_cast<int>(text.size()));
    const int length = static_cast<int>(codes.size());
    auto find = [&](unsigned int code, int from)
    {
        for (int i = from; i < length; ++i)
        {
            if (codes[i] == code)
            {
                return i;
            }
        }
        return -1;
    };

    harray<FormatTag> found;
    std::vector<unsigned int> openLetters;
    // Closing tags that close nothing: one warning for the text, after the walk.
    int unmatched = 0;
    unsigned int firstUnmatched = 0;
    bool ignoring = false;
    int open = find('[', 0);
    while (open >= 0)
    {
        const int close = find(']', open);
        if (close < 0)
        {
            // An opening bracket with no closing one after it ends the walk, and the rest stays
            // plain text.
            break;
        }
        const int size = close - open + 1;
        FormatTag tag(FormatTag::Escape, "", offsets[open], offsets[close + 1] - offsets[open]);
        const unsigned int second = size > 1 ? codes[open + 1] : 0;
        const unsigned int third = size > 2 ? codes[open + 2] : 0;
        if (ignoring)
        {
            // Until "[/-" is met, other brackets are passed over and stay in the text, even "[]".
            // Nothing is pushed meanwhile, so the letter popped below is the '-' that started
            // this.
            if (second == '/' && third == '-')
            {
                ignoring = false;
                if (!openLetters.empty())
                {
                    openLetters.pop_back();
                }
                tag.type = FormatTag::Close;
                found.add(tag);
            }
        }
        else if (size == 2)
        {
            found.add(tag);
        }
        else if (second == '/')
        {
            // Only the innermost open tag can be closed: in "[b][s]x[/b]" the top of the stack is
            // 's', so "[/b]" counts as unmatched and stays in the text.
            if (!openLetters.empty() && openLetters.back() == third)
            {
                openLetters.pop_back();
                tag.type = FormatTag::Close;
                found.add(tag);
            }
            else if (unmatched++ == 0)
            {
                firstUnmatched = third;
            }
        }
        else
        {
            bool known = false;
            const FormatTag::Type type = typeOfLetter(second, known);
            if (known)
            {
                openLetters.push_back(second);
                tag.type = type;
                // The argument starts after the letter and the character behind it: "[c:red]" has
                // size 7 and gives "red", while "[c:]" has size 4 and leaves data empty.
                if (size > 4)
                {
                    tag.data = text.substring(offsets[open + 3], offsets[close] - offsets[open + 3]);
                }
                ignoring = type == FormatTag::IgnoreFormatting;
                found.add(tag);
            }
        }
        // The search goes on behind the closing bracket, so in "[[b]" the inner "[b]" is never
        // tried as a tag.
        open = find('[', close + 1);
    }

    if (unmatched > 0)
    {
        // The text may be long: the warning quotes its start only.
        const bool cut = length > kMaxWarningExcerpt;
        // Cutting at a code point's offset keeps the excerpt from splitting a multi-byte
        // character.
        const stratum::String excerpt =
            stratum::String(text.substr(0, static_cast<std::size_t>(offsets[cut ? kMaxWarningExcerpt : length]))) +
            (cut ? "..." : "");
        const stratum::String closing = stratum::String::fromCodePoint(firstUnmatched);
        stratum::Log::warning("scrib", unmatched == 1
                                           ? stratum::format("Closing tag that was not opened ('[/%s]' in '%s')!",
                                                             closing.c_str(), excerpt.c_str())
                                           : stratum::format("%d closing tags that were not opened (the first "
                                                             "'[/%s]') in '%s'!",
                                                             unmatched, closing.c_str(), excerpt.c_str()));
    }

    stratum::String plain;
    plain.reserve(text.size());
    // Counts the bytes by which the plain text has fallen behind the tagged text. In
    // "a[b]c[]d[/b]" the "[b]" adds 3 and the escape adds 2 - 1, so the closing tag at byte 8
    // moves to 4, the end of "ac[d".
    int correction = 0;
    int copyPosition = 0;
    for (FormatTag& tag : found)
    {
        plain.append(text, copyPosition, tag.start - copyPosition);
        copyPosition = tag.start + tag.count;
        if (tag.type == FormatTag::Escape)
        {
            plain += '[';
            correction -= 1;
        }
        else
        {
            tag.start -= correction;
            tags.add(tag);
        }
        correction += tag.count;
    }
    plain.append(text, copyPosition, std::string::npos);
    return plain;
}

} // namespace scrib
