// Render sequences: textured quads grouped by texture and colour, for the text, its shadow and its border.
#pragma once

#include "base/hcontainer.h"
#include "platform/Color.h"
#include "platform/RenderSystem.h"

namespace lumen
{
class Texture;
}

namespace scrib
{

class RenderSequence
{
public:
    // Not owned.
    lumen::Texture* texture = nullptr;
    lumen::Color color;
    // Six per character quad.
    harray<lumen::TexturedVertex> vertices;
};

class RenderText
{
public:
    harray<RenderSequence> textSequences;
    harray<RenderSequence> shadowSequences;
    harray<RenderSequence> borderSequences;
    // Built for a render system that mapped units to pixels: glyph quads on whole pixels leave out the blank
    // texels kept for filtering, so the quads must be built again where that no longer holds.
    bool onPixelGrid = false;
};

} // namespace scrib
