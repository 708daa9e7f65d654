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
};

} // namespace scrib
