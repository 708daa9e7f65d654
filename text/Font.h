// scrib::Font: a named font with vertical metrics, its placed characters and the textures holding them.
#pragma once

#include <cstdint>
#include <map>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Rectangle.h"

namespace lumen
{
class Texture;
}

namespace scrib
{

class CharacterDefinition
{
public:
    // The character's cell in its texture, in texels.
    planar::Rectangle rect;
    float bearingX = 0.0f;
    // Subtracted from the drawn y.
    float offsetY = 0.0f;
    float advance = 0.0f;
    // Texels along each edge of the cell that hold no coverage and are left out of the drawn quad.
    float margin = 0.0f;
    // Further blank texels inside the margin, kept in the quad only for filtering: a glyph drawn at scale 1 on
    // whole pixels maps texels to pixels one to one, samples none of them and leaves them out too.
    float filterMargin = 0.0f;
};

class TextureContainer
{
public:
    // Owned by the font.
    lumen::Texture* texture = nullptr;
    harray<unsigned int> characters;
    // When a glyph of the page was last placed or drawn, on GlyphPages' clock, and in which presented frame.
    uint64_t lastUse = 0;
    uint64_t lastFrame = 0;
};

class RenderRectangle
{
public:
    // Texture coordinates, 0..1.
    planar::Rectangle src;
    // Pixels.
    planar::Rectangle dest;
};

class Font
{
public:
    explicit Font(const stratum::String& name);
    virtual ~Font();

    // The first container that lists the code; null when none does.
    virtual TextureContainer* getPage(unsigned int code);
    // Its texture.
    lumen::Texture* getTexture(unsigned int code);
    virtual bool hasChar(unsigned int code);
    // Deletes the page with its texture, for the glyph page budget; its glyphs are placed again when next used.
    virtual void dropPage(TextureContainer* page);

    const stratum::String& getName() const { return name; }
    float getHeight() const { return height; }
    float getScale() const { return scale; }
    void setScale(float value) { scale = value; }
    float getBaseScale() const { return baseScale; }
    float getLineHeight() const { return lineHeight; }
    float getLineOffset() const { return lineOffset; }
    float getDescender() const { return descender; }
    bool isLoaded() const { return loaded; }
    const std::map<unsigned int, CharacterDefinition>& getCharacters() const { return characters; }
    // A copy of the list; the containers stay owned by the font.
    harray<TextureContainer*> getTextureContainers() const { return textureContainers; }

    // Clips rect against drawRect; the texture cell loses the same fractions as the quad.
    RenderRectangle getCharacterRect(const planar::Rectangle& drawRect, unsigned int code,
                                     const planar::Rectangle& rect);
    // The same for a character whose definition and texture the caller holds.
    static RenderRectangle getCharacterRect(const planar::Rectangle& drawRect, const CharacterDefinition& definition,
                                            lumen::Texture* texture, const planar::Rectangle& rect);

protected:
    stratum::String name;
    float height = 0.0f;
    float scale = 1.0f;
    float baseScale = 1.0f;
    float lineHeight = 0.0f;
    float lineOffset = 0.0f;
    float descender = 0.0f;
    bool loaded = false;
    std::map<unsigned int, CharacterDefinition> characters;
    harray<TextureContainer*> textureContainers;

    // Deletes every container with its texture and empties the list.
    void destroyTextureContainers();
};

} // namespace scrib
