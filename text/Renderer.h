// scrib::Renderer: the text renderer of the process, with its font registry, colour names, effect
// settings, caches and the working state of one layout or drawing pass.
#pragma once

#include <map>

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "platform/Color.h"
#include "text/Cache.h"
#include "text/CacheEntry.h"
#include "text/CacheEntryLine.h"
#include "text/FormatTag.h"
#include "text/RenderLine.h"
#include "text/RenderText.h"

namespace lumen
{
class Texture;
}

namespace scrib
{

class CharacterDefinition;
class RenderRectangle;
class Font;
class TextureContainer;

class Renderer
{
public:
    // What is drawn around glyphs while a render pass runs.
    enum Effect
    {
        EffectNone = 0,
        EffectShadow = 1,
        EffectBorder = 2
    };

    Renderer();
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void registerFont(Font* font, bool setAsDefault);
    void unregisterFont(Font* font);
    void destroyFont(Font* font);
    void destroyAllFonts();
    // "name", "" for the default font, or "name:scale", which sets the shared font's scale.
    Font* getFont(const stratum::String& name);
    bool hasFont(const stratum::String& name) const;
    // Every registered font by name.
    const stratum::Map<stratum::String, Font*>& getFonts() const { return fonts; }
    void setDefaultFont(const stratum::String& name);
    stratum::String getDefaultFontName() const;

    const stratum::Map<stratum::String, stratum::String>& getColors() const { return colors; }
    planar::Vector2 getShadowOffset() const { return shadowOffset; }
    void setShadowOffset(const planar::Vector2& value);
    lumen::Color getShadowColor() const { return shadowColor; }
    float getBorderOffset() const { return borderOffset; }
    void setBorderOffset(float value);
    lumen::Color getBorderColor() const { return borderColor; }
    bool getUseIdeographWords() const { return useIdeographWords; }
    void setUseIdeographWords(bool value);

    void clearCache();
    void setCacheSize(int value);

    void drawText(const stratum::String& fontName, const stratum::String& text, Horizontal horizontal,
                  Vertical vertical, const lumen::Color& color, const planar::Rectangle& rect,
                  const planar::Vector2& offset = planar::Vector2());
    harray<RenderLine> makeRenderLines(const stratum::String& fontName, const stratum::String& text,
                                       Horizontal horizontal, Vertical vertical, const lumen::Color& color,
                                       const planar::Rectangle& rect,
                                       const planar::Vector2& offset = planar::Vector2());
    // The same, with the text's tags drawn as characters.
    harray<RenderLine> makeRenderLinesUnformatted(const stratum::String& fontName, const stratum::String& text,
                                                  Horizontal horizontal, Vertical vertical, const lumen::Color& color,
                                                  const planar::Rectangle& rect,
                                                  const planar::Vector2& offset = planar::Vector2());
    float getTextWidth(const stratum::String& fontName, const stratum::String& text);
    // The text as it fits one line of maxWidth in the font: whole when it fits, else cut and ended with "...",
    // after its last whole word when that keeps at least half of what a cut anywhere keeps, else mid-word. A tag
    // is never split; "" when not even the dots fit.
    stratum::String fitLine(const stratum::String& fontName, const stratum::String& text, float maxWidth);
    float getTextHeight(const stratum::String& fontName, const stratum::String& text, float maxWidth);

    // Formatting tags.
    stratum::String parseFormatTags(const stratum::String& text, harray<FormatTag>& tags);
    // Replaces text by its plain form; the list starts with the Font and Color tags.
    harray<FormatTag> prepareFormatting(stratum::String& text, const stratum::String& fontName,
                                        const lumen::Color& color);
    harray<FormatTag> prepareUnformatted(const stratum::String& fontName, const lumen::Color& color);
    stratum::String prepareMeasuring(const stratum::String& fontName, const stratum::String& text,
                                     harray<FormatTag>& tags);
    void initializeFormatTags(const harray<FormatTag>& tags);
    void processFormatTags(const stratum::String& text, int byteIndex);
    void processRenderFormatTags(int byteIndex);

    // Layout.
    void preloadCharacters(const stratum::String& fontName, const stratum::String& text);
    harray<RenderWord> createWords(const stratum::String& text, const harray<FormatTag>& tags, float x, float y,
                                   float maxWidth);
    harray<RenderLine> createRenderLines(const stratum::String& text, const harray<FormatTag>& tags,
                                         Horizontal horizontal, Vertical vertical, const planar::Rectangle& rect,
                                         const planar::Vector2& offset);
    harray<RenderLine> alignVertical(Vertical vertical, harray<RenderLine> lines, const planar::Rectangle& rect,
                                     const planar::Vector2& offset);
    harray<RenderLine> cullLines(harray<RenderLine> lines, const planar::Rectangle& rect);
    harray<RenderLine> alignHorizontal(Horizontal horizontal, harray<RenderLine> lines, const planar::Rectangle& rect,
                                       const planar::Vector2& offset);
    RenderLine calculateFittingLine(const stratum::String& text, const harray<FormatTag>& tags,
                                    const planar::Rectangle& rect);
    RenderLine getFittingLine(const stratum::String& fontName, const stratum::String& text,
                              const harray<FormatTag>& tags, const planar::Rectangle& rect);
    void initializeLineProcessing(const harray<RenderLine>& lines = harray<RenderLine>());

    // Render sequences; none when a glyph of the text finds no room in the glyph pages.
    RenderText createRenderSequences(const stratum::String& text, const harray<RenderLine>& lines,
                                     const harray<FormatTag>& tags, const planar::Rectangle& rect);
    void initializeRenderSequences();
    void checkSequenceSwitch();
    harray<RenderSequence> optimizeSequences(harray<RenderSequence> sequences);
    void drawRenderText(const RenderText& renderText, const lumen::Color& color);
    void drawRenderSequence(const RenderSequence& sequence, const lumen::Color& color);

    // Working state, readable for callers that inspect a pass (and tests).
    float getTextHeightMetric() const { return textHeight; }
    float getLineHeightMetric() const { return lineHeight; }
    float getTextScale() const { return textScale; }
    float getTagScale() const { return tagScale; }
    Font* getCurrentFont() const { return font; }
    lumen::Color getTextColor() const { return textColor; }
    Effect getEffect() const { return effect; }
    lumen::Color getCurrentShadowColor() const { return currentShadowColor; }
    lumen::Color getCurrentBorderColor() const { return currentBorderColor; }

private:
    stratum::Map<stratum::String, Font*> fonts;
    Font* defaultFont = nullptr;
    stratum::Map<stratum::String, stratum::String> colors;
    planar::Vector2 shadowOffset;
    lumen::Color shadowColor;
    float borderOffset = 1.0f;
    lumen::Color borderColor;
    bool useIdeographWords = false;

    Cache<CacheEntryText>* textCache = nullptr;
    Cache<CacheEntryText>* textUnformattedCache = nullptr;
    Cache<CacheEntryLines>* linesCache = nullptr;
    Cache<CacheEntryLines>* linesUnformattedCache = nullptr;
    Cache<CacheEntryLine>* lineCache = nullptr;
    CacheEntryText cacheEntryText;
    CacheEntryLines cacheEntryLines;
    CacheEntryLine cacheEntryLine;

    // Tag processing.
    harray<FormatTag> tags;
    int tagIndex = 0;
    FormatTag nextTag;
    harray<FormatTag> stack;
    FormatTag currentTag;
    stratum::String fontName;
    Font* font = nullptr;
    const std::map<unsigned int, CharacterDefinition>* characters = nullptr;
    float textScale = 1.0f;
    float tagScale = 1.0f;
    float textHeight = 0.0f;
    float lineHeight = 0.0f;
    float lineOffset = 0.0f;
    float descender = 0.0f;
    lumen::Color textColor;
    lumen::Color currentShadowColor;
    lumen::Color currentBorderColor;
    stratum::String colorText;
    Effect effect = EffectNone;
    // Advance of the last measured character that the font had.
    float lastAdvance = 0.0f;

    // Line processing.
    harray<RenderLine> lines;
    RenderLine line;
    RenderWord word;

    // Render sequences: the texture and colour of the current run of text, shadow and border quads, the group
    // of the output each run adds to (-1 until its first quad) and the number of groups in each output list.
    RenderSequence textSequence;
    RenderSequence shadowSequence;
    RenderSequence borderSequence;
    RenderText* output = nullptr;
    int currentGroups[3] = {-1, -1, -1};
    int groupCounts[3] = {0, 0, 0};

    // Buffers kept from one layout to the next, so that text laid out again every frame allocates nothing
    // once it has been seen (but for words and lines longer than a spare holds): the words of the text being laid
    // out, word and line objects (with their buffers) waiting for reuse, and the plain text, tags and quads of the
    // text being drawn.
    harray<RenderWord> wordPool;
    harray<RenderWord> spareWords;
    harray<RenderLine> spareLines;
    stratum::String plainText;
    harray<FormatTag> drawTags;
    RenderText drawnText;
    lumen::Texture* texture = nullptr;
    unsigned int code = 0;
    lumen::TexturedVertex vertices[6];

    // The current font's definition and texture of a character. Those of ASCII characters are remembered for
    // the font last asked, since a pass asks for every character several times; clearCache forgets them.
    struct AsciiGlyph
    {
        const CharacterDefinition* definition = nullptr;
        TextureContainer* page = nullptr;
    };
    Font* asciiFont = nullptr;
    AsciiGlyph asciiGlyphs[128];
    // GlyphPages' generation when the remembered pages, and the cached texts' quads, were last known to exist.
    uint64_t asciiPagesSeen = 0;
    uint64_t cachedPagesSeen = 0;
    void useAsciiGlyphsOf(Font* owner);
    const CharacterDefinition* definitionOf(unsigned int code);
    lumen::Texture* textureOf(unsigned int code);

    void advanceTag();
    void applyFontRecord(const FormatTag& record);
    void applyFontTag(const FormatTag& tag);
    void applyScale(const stratum::String& data);
    // The colour table's value for a name, else the text itself.
    stratum::String lookUpColor(const stratum::String& data) const;
    // Sets color from a table name or 6/8 hex digits; false when the text is neither.
    bool applyColor(const stratum::String& data, lumen::Color& color);
    void measureCharacter(unsigned int code, float pen, float& advance, float& width);
    int textLength(const stratum::String& text) const;
    void finishLine(bool wrapped, const planar::Rectangle& rect);
    void addRenderLine(bool wrapped, const planar::Rectangle& rect, bool terminated, float& lineWidth);
    // Whether the render system maps units to pixels now.
    bool pixelGrid() const;
    // Whether a glyph quad at scale 1 and its shadow or border copies lie on whole pixels.
    bool onWholePixels(const planar::Rectangle& destination, float offsetY) const;
    // kind: 0 text, 1 shadow, 2 border.
    void addQuad(int kind, const RenderRectangle& area);
    // The words of text into wordPool.
    void fillWords(const stratum::String& text, const harray<FormatTag>& tags, float x, float y, float maxWidth);
    RenderWord& nextWord();
    void dropLastWord();
    RenderLine takeSpareLine();
    void recycleLine(RenderLine& each);
    // Hands the words and lines of the last layout back for reuse.
    void recycleLayout();
    void releaseLayoutBuffers();
    // createRenderLines into lines.
    void layOutLines(const stratum::String& text, const harray<FormatTag>& tags, Horizontal horizontal,
                     Vertical vertical, const planar::Rectangle& rect, const planar::Vector2& offset);
    // createRenderSequences into result, reusing its buffers; false (result empty) when a glyph of the text found no
    // room in the glyph pages, so that the text is left out whole for this frame.
    bool buildRenderText(const harray<RenderLine>& lines, const harray<FormatTag>& tags, const planar::Rectangle& rect,
                         RenderText& result);
    // False, after clearing every cache, when a texture of the text was unloaded; else its glyph pages are used now.
    bool checkTextures(const RenderText& renderText);
    // Forgets the drawn texts when glyph pages were dropped since they were built: their quads may refer to them.
    void forgetDroppedPages();
};

} // namespace scrib
