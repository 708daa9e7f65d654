// scrib::Renderer::fitLine: a text cut to one line's width, ended with an ellipsis.
#include <vector>

#include "text/Renderer.h"

namespace scrib
{

namespace
{

const char* const ELLIPSIS = "...";

} // namespace

stratum::String Renderer::fitLine(const stratum::String& name, const stratum::String& text, float maxWidth)
{
    if (getTextWidth(name, text) <= maxWidth)
    {
        return text;
    }
    // The byte offsets a cut may fall on: the starts of the characters outside bracketed tags.
    std::vector<int> cuts;
    const int size = static_cast<int>(text.size());
    bool inTag = false;
    for (int index = 0; index < size;)
    {
        int bytes = 0;
        const unsigned int code = text.codePointAt(index, &bytes);
        if (!inTag)
        {
            cuts.push_back(index);
        }
        if (code == '[' && !inTag)
        {
            inTag = text.find(']', index) != std::string::npos;
        }
        else if (code == ']')
        {
            inTag = false;
        }
        index += bytes > 0 ? bytes : 1;
    }
    // An empty text wider than the width: the width is negative, and not even the ellipsis fits.
    if (cuts.empty())
    {
        return "";
    }
    const auto cutAt = [&](int cut) { return text.substring(0, cuts[cut]).trimmedRight() + ELLIPSIS; };
    // The widths grow with the cut: the longest that fits lies where they pass the width.
    int low = 0;
    int high = static_cast<int>(cuts.size()) - 1;
    if (getTextWidth(name, cutAt(low)) > maxWidth)
    {
        return "";
    }
    while (low < high)
    {
        const int middle = (low + high + 1) / 2;
        if (getTextWidth(name, cutAt(middle)) <= maxWidth)
        {
            low = middle;
        }
        else
        {
            high = middle - 1;
        }
    }
    for (int word = low; word > 0 && 2 * word >= low; --word)
    {
        if (text[cuts[word] - 1] == ' ' && text[cuts[word]] != ' ')
        {
            return cutAt(word);
        }
    }
    return cutAt(low);
}

} // namespace scrib
