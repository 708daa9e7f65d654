/*
 * Translates between "render_op" words and render operations through one table, searched by word
 * when parsing and by operation when writing. Parsing may be limited to the table's head, so the
 * order of its entries matters.
 */
#include "engine/objects/RenderOpWords.h"

#include <iterator>

#include "base/hexception.h"

namespace
{

struct RenderOpEntry
{
    const char* word;
    lumen::RenderOperation op;
};

// The line operations first: an object that draws lines only takes the first LINE_OPS.
const RenderOpEntry RENDER_OPS[] = {
    {"line_list", lumen::RenderOperation::LineList},
    {"line_strip", lumen::RenderOperation::LineStrip},
    {"triangle_list", lumen::RenderOperation::TriangleList},
    {"triangle_strip", lumen::RenderOperation::TriangleStrip},
    {"triangle_fan", lumen::RenderOperation::TriangleFan},
};
// Must equal the number of line entries at the head of the table; adding a line operation there
// means raising it.
const int LINE_OPS = 2;

} // namespace

lumen::RenderOperation parseRenderOp(const stratum::String& word, RenderOpSet set, const char* className)
{
    // For Lines the search stops after two entries, so "triangle_list" throws just like an unknown
    // word.
    const int count = set == RenderOpSet::Lines ? LINE_OPS : static_cast<int>(std::size(RENDER_OPS));
    for (int i = 0; i < count; ++i)
    {
        if (word == RENDER_OPS[i].word)
        {
            return RENDER_OPS[i].op;
        }
    }
    throw stratum::_Exception(stratum::String(className) + ": invalid render op '" + word + "'", __FILE__, __LINE__);
}

stratum::String renderOpWord(lumen::RenderOperation op)
{
    for (const RenderOpEntry& entry : RENDER_OPS)
    {
        if (entry.op == op)
        {
            return entry.word;
        }
    }
    return "";
}
