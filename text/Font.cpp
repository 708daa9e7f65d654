// Fonts: character lookup, texture containers and clipping of character quads.
#include "text/Font.h"

#include "base/planar/Vector2.h"
#include "platform/Texture.h"
#include "text/GlyphPages.h"

namespace scrib
{

// Keeps a font's characters and the texture pages that hold them, and turns a character into a
// clipped quad with matching texture coordinates. A code is looked up twice: in the page lists for
// its texture and in the character map for its cell. The font owns its pages, but GlyphPages
// counts them too, so each path that deletes a page takes it out of that count first.
Font::Font(const stratum::String& name) : name(name) {}

Font::~Font()
{
    characters.clear();
    destroyTextureContainers();
}

void Font::destroyTextureContainers()
{
    for (TextureContainer* container : textureContainers)
    {
        // This must come before the texture is deleted, because GlyphPages finds the page through
        // its texture pointer.
        GlyphPages::instance().remove(container);
        delete container->texture;
        delete container;
    }
    textureContainers.clear();
}

TextureContainer* Font::getPage(unsigned int code)
{
    for (TextureContainer* container : textureContainers)
    {
        for (unsigned int character : container->characters)
        {
            if (character == code)
            {
                return container;
            }
        }
    }
    return nullptr;
}

lumen::Texture* Font::getTexture(unsigned int code)
{
    TextureContainer* page = getPage(code);
    return page != nullptr ? page->texture : nullptr;
}

void Font::dropPage(TextureContainer* page)
{
    // When GlyphPages itself drops the page, it has already erased its record and this call finds
    // nothing. The character map is not changed here, so hasChar can still be true for a code
    // whose texture is now null.
    GlyphPages::instance().remove(page);
    textureContainers.remove(page);
    delete page->texture;
    delete page;
}

bool Font::hasChar(unsigned int code)
{
    return characters.find(code) != characters.end();
}

RenderRectangle Font::getCharacterRect(const planar::Rectangle& drawRect, unsigned int code,
                                       const planar::Rectangle& rect)
{
    RenderRectangle result;
    result.dest = rect;
    // The comparisons are strict, so a quad that only touches the edge of drawRect counts as
    // outside and comes back with its full dest and an unset src.
    if (!(rect.x < drawRect.x + drawRect.w && drawRect.x < rect.x + rect.w && rect.y < drawRect.y + drawRect.h &&
          drawRect.y < rect.y + rect.h))
    {
        return result;
    }
    lumen::Texture* texture = getTexture(code);
    auto found = characters.find(code);
    if (found == characters.end())
    {
        return result;
    }
    return getCharacterRect(drawRect, found->second, texture, rect);
}

RenderRectangle Font::getCharacterRect(const planar::Rectangle& drawRect, const CharacterDefinition& definition,
                                       lumen::Texture* texture, const planar::Rectangle& rect)
{
    RenderRectangle result;
    result.dest = rect;
    if (texture == nullptr ||
        !(rect.x < drawRect.x + drawRect.w && drawRect.x < rect.x + rect.w && rect.y < drawRect.y + drawRect.h &&
          drawRect.y < rect.y + rect.h))
    {
        return result;
    }
    const float width = static_cast<float>(texture->getWidth());
    const float height = static_cast<float>(texture->getHeight());
    const planar::Vector2 inverse(width > 0.0f ? 1.0f / width : 0.0f, height > 0.0f ? 1.0f / height : 0.0f);
    const float margin = definition.margin;
    // The margin comes off both sides: a cell 20 texels wide with a margin of 2 is drawn from its
    // middle 16.
    const planar::Rectangle cell(definition.rect.x + margin, definition.rect.y + margin,
                                 definition.rect.w - 2.0f * margin, definition.rect.h - 2.0f * margin);

    // Each factor is the share of the quad left after cutting one side. A quad at x 10, 20 wide,
    // against a drawRect from 15 to 25 gives left 0.75 and right 0.75, so keptW is 0.5, dest.x is
    // 15 and dest.w is 10. A zero-width quad that passed the overlap test takes 1.0 on both sides
    // and is never divided by its width.
    const float left = drawRect.x <= rect.x ? 1.0f : (rect.x + rect.w - drawRect.x) / rect.w;
    const float top = drawRect.y <= rect.y ? 1.0f : (rect.y + rect.h - drawRect.y) / rect.h;
    const float right = rect.x + rect.w <= drawRect.x + drawRect.w ? 1.0f : (drawRect.x + drawRect.w - rect.x) / rect.w;
    const float bottom =
        rect.y + rect.h <= drawRect.y + drawRect.h ? 1.0f : (drawRect.y + drawRect.h - rect.y) / rect.h;
    const float keptW = left + right - 1.0f;
    const float keptH = top + bottom - 1.0f;

    result.dest.x = rect.x + rect.w * (1.0f - left);
    result.dest.y = rect.y + rect.h * (1.0f - top);
    result.dest.w = rect.w * keptW;
    result.dest.h = rect.h * keptH;
    result.src.x = (cell.x + cell.w * (1.0f - left)) * inverse.x;
    result.src.y = (cell.y + cell.h * (1.0f - top)) * inverse.y;
    result.src.w = cell.w * keptW * inverse.x;
    result.src.h = cell.h * keptH * inverse.y;
    return result;
}

} // namespace scrib
