// The words "render_op" takes in datasets and scripts, shared by the objects that draw vertex lists.
#pragma once

#include "base/hstring.h"
#include "platform/RenderSystem.h"

// Which operations an object draws: lines only, or lines and triangles.
enum class RenderOpSet
{
    Lines,
    LinesAndTriangles,
};

// The operation the word names within the set; any other word throws stratum::_Exception
// "<className>: invalid render op '<word>'".
lumen::RenderOperation parseRenderOp(const stratum::String& word, RenderOpSet set, const char* className);
// The word of the operation; "" for one without a word.
stratum::String renderOpWord(lumen::RenderOperation op);
