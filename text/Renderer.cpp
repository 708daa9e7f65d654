// The renderer's font registry, settings, caches, tag processing and layout.
#include "text/Renderer.h"

#include <algorithm>
#include <cmath>

#include "base/hexception.h"
#include "base/hlog.h"
#include "text/Font.h"
#include "text/GlyphPages.h"
#include "text/WordBreaking.h"

namespace scrib
{

namespace
{

const char* const logTag = "scrib";
// Each cache's memory bound. An entry for a 60-character line takes a few kilobytes, so a thousand of them stay
// well below it; a paragraph of thousands of characters takes hundreds of kilobytes, and those are what it caps.
constexpr size_t cacheMemoryBound = size_t(16) << 20;
// Every spare word and line holds at least this many character widths and bytes, so ordinary text laid out again
// finds room in whichever spare serves it; a longer word or line grows its own buffer, which goes when the spare is
// next taken, and one long word never makes later ones hold as much.
constexpr int spareWordWidths = 16;
constexpr size_t spareLineBytes = 256;

// One row gives three entries in the colour table, each written as red, green, blue and alpha in
// hex. The row for red becomes "red", "light_red" and "dark_red".
struct Hue
{
    const char* name;
    const char* plain;
    const char* light;
    const char* dark;
};

constexpr Hue hues[] = {
    {"grey", "7F7F7FFF", "BFBFBFFF", "3F3F3FFF"},   {"red", "FF0000FF", "FF7F7FFF", "7F0000FF"},
    {"green", "00FF00FF", "7FFF7FFF", "007F00FF"},  {"blue", "0000FFFF", "7F7FFFFF", "00007FFF"},
    {"yellow", "FFFF00FF", "FFFF7FFF", "7F7F00FF"}, {"magenta", "FF00FFFF", "FF7FFFFF", "7F007FFF"},
    {"cyan", "00FFFFFF", "7FFFFFFF", "007F7FFF"},   {"orange", "FF7F00FF", "FFBF7FFF", "7F3F00FF"},
    {"pink", "FF007FFF", "FF7FBFFF", "7F003FFF"},   {"teal", "00FF7FFF", "7FFFBFFF", "007F3FFF"},
    {"neon", "7FFF00FF", "BFFF7FFF", "3F7F00FF"},   {"purple", "7F00FFFF", "BF7FFFFF", "3F007FFF"},
    {"aqua", "007FFFFF", "7FBFFFFF", "003F7FFF"},
};

// Swaps without String's assignment, which hands back a copy: the layout reuses these objects every frame.
void swapWords(RenderWord& a, RenderWord& b)
{
    // Each field of RenderWord has to be swapped here. A field added to the class and left out
    // would stay behind when trimming or justifying moves words within a line.
    static_cast<std::string&>(a.text).swap(b.text);
    std::swap(a.rect, b.rect);
    std::swap(a.start, b.start);
    std::swap(a.count, b.count);
    std::swap(a.spaces, b.spaces);
    std::swap(a.fullWidth, b.fullWidth);
    a.charWidths.swap(b.charWidths);
}

// The same rule as for words: a field left out would stay with the wrong line when culling closes
// gaps or a finished line is handed over.
void swapLines(RenderLine& a, RenderLine& b)
{
    static_cast<std::string&>(a.text).swap(b.text);
    std::swap(a.rect, b.rect);
    std::swap(a.start, b.start);
    std::swap(a.count, b.count);
    std::swap(a.spaces, b.spaces);
    std::swap(a.terminated, b.terminated);
    a.words.swap(b.words);
}

// Accepts six hex digits, or eight with alpha. Everything else is turned away before it can reach
// Color::set.
bool isColorText(const stratum::String& text)
{
    return (text.size() == 6 || text.size() == 8) && text.isHex();
}

} // namespace

// White and black are registered without light and dark forms. The five caches start with the same
// limits, 1000 entries and the shared memory bound; setCacheSize changes the first of these.
Renderer::Renderer() : shadowOffset(1.0f, 1.0f), shadowColor(0, 0, 0, 255), borderColor(0, 0, 0, 255)
{
    colors["white"] = "FFFFFFFF";
    colors["black"] = "000000FF";
    for (const Hue& hue : hues)
    {
        colors[hue.name] = hue.plain;
    }
    for (const Hue& hue : hues)
    {
        colors[stratum::String("light_") + hue.name] = hue.light;
    }
    for (const Hue& hue : hues)
    {
        colors[stratum::String("dark_") + hue.name] = hue.dark;
    }
    textCache = new Cache<CacheEntryText>(1000, cacheMemoryBound);
    textUnformattedCache = new Cache<CacheEntryText>(1000, cacheMemoryBound);
    linesCache = new Cache<CacheEntryLines>(1000, cacheMemoryBound);
    linesUnformattedCache = new Cache<CacheEntryLines>(1000, cacheMemoryBound);
    lineCache = new Cache<CacheEntryLine>(1000, cacheMemoryBound);
}

Renderer::~Renderer()
{
    // Has to run before the caches are deleted, because it clears them on the way.
    destroyAllFonts();
    delete textCache;
    delete textUnformattedCache;
    delete linesCache;
    delete linesUnformattedCache;
    delete lineCache;
}

// Font registry.

void Renderer::registerFont(Font* newFont, bool setAsDefault)
{
    // Takes ownership of the font: destroyFont and destroyAllFonts delete it. A name already in
    // use throws before the registry changes, and the font then stays with the caller.
    const stratum::String name = newFont->getName();
    stratum::Log::writePlain(logTag, "Registering font: " + name);
    if (fonts.hasKey(name))
    {
        throw stratum::_Exception(stratum::format("'%s' '%s' already exists in '%s'", name.c_str(), "font", "scrib"),
                                  "Renderer", 279);
    }
    // Text laid out while this name was unknown was measured without a glyph table, so those
    // results are out of date from now on.
    clearCache();
    fonts[name] = newFont;
    // An existing default font is kept, even when the caller asks for this one to be the default.
    if (defaultFont == nullptr && setAsDefault)
    {
        defaultFont = newFont;
    }
}

// Takes the font out of the registry without deleting it, so ownership goes back to the caller. An
// unregistered font throws before anything is changed.
void Renderer::unregisterFont(Font* oldFont)
{
    stratum::Log::writePlain(logTag, "Unregistering font: " + oldFont->getName());
    if (!fonts.hasValue(oldFont))
    {
        throw stratum::_ResourceNotExistsException("font", oldFont->getName(), "scrib", "Renderer", 294);
    }
    // Also empties the ASCII glyph table, which may hold pointers into this font's characters.
    clearCache();
    // Compares fonts instead of names, so a font registered under several names loses them all.
    for (auto it = fonts.begin(); it != fonts.end();)
    {
        it = it->second == oldFont ? fonts.erase(it) : std::next(it);
    }
    // The first font left in the registry takes over as default, or none if the registry is empty.
    if (defaultFont == oldFont)
    {
        defaultFont = fonts.empty() ? nullptr : fonts.begin()->second;
    }
}

// The delete is reached only if the font was registered, since unregisterFont throws otherwise.
void Renderer::destroyFont(Font* oldFont)
{
    if (oldFont == nullptr)
    {
        throw stratum::_Exception("Unable to destroy font, NULL argument passed to scrib::Renderer::destroyFont()",
                                  "Renderer", 345);
    }
    unregisterFont(oldFont);
    delete oldFont;
}

void Renderer::destroyAllFonts()
{
    defaultFont = nullptr;
    // Done while the fonts still exist, so that no cached layout or glyph pointer outlives them.
    clearCache();
    // A font registered under several names is deleted once.
    harray<Font*> owned;
    for (const auto& entry : fonts)
    {
        if (std::find(owned.begin(), owned.end(), entry.second) == owned.end())
        {
            owned.add(entry.second);
        }
    }
    fonts.clear();
    for (Font* each : owned)
    {
        delete each;
    }
}

// Resolves "name" or "name:scale", with the empty name standing for the default font. The scale is
// stored in the shared Font object and set again by each successful call: "Title:0.5" leaves the
// font at 0.5, and a later "Title" puts it back to 1. Read the scale right after the call, before
// another lookup can change it.
Font* Renderer::getFont(const stratum::String& name)
{
    if (name == "" && defaultFont != nullptr)
    {
        defaultFont->setScale(1.0f);
        return defaultFont;
    }
    auto found = fonts.find(name);
    if (found != fonts.end())
    {
        found->second->setScale(1.0f);
        return found->second;
    }
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos)
    {
        return nullptr;
    }
    // The part before the colon is looked up by the same rules, so ":2" means the default font at
    // twice its size. That lookup sets the scale to 1, and the suffix then replaces it.
    Font* result = getFont(stratum::String(name.substr(0, colon)));
    if (result == nullptr)
    {
        return nullptr;
    }
    result->setScale(stratum::String(name.substr(colon + 1)).toFloat());
    return result;
}

// Looks at registered names and the default font, without splitting off a scale. "Title:0.5" is
// therefore not found here unless registered in just that form, although getFont resolves it.
bool Renderer::hasFont(const stratum::String& name) const
{
    if (name == "" && defaultFont != nullptr)
    {
        return true;
    }
    return fonts.hasKey(name);
}

// An empty name removes the default font, and an unknown one throws with the old default still in
// place. Cached results for the empty font name depend on the default, so they are cleared when it
// changes.
void Renderer::setDefaultFont(const stratum::String& name)
{
    if (name == "")
    {
        defaultFont = nullptr;
        clearCache();
        return;
    }
    auto found = fonts.find(name);
    if (found == fonts.end())
    {
        throw stratum::_ResourceNotExistsException("Font", name, "scrib", "Renderer", 241);
    }
    if (found->second == defaultFont)
    {
        return;
    }
    defaultFont = found->second;
    clearCache();
}

// Gives an empty string without a default font, which is also what setDefaultFont takes to mean
// none.
stratum::String Renderer::getDefaultFontName() const
{
    return defaultFont != nullptr ? defaultFont->getName() : stratum::String();
}

void Renderer::setShadowOffset(const planar::Vector2& value)
{
    // The offset is part of the finished quads, so a real change has to drop them. Setting the
    // same value again costs nothing.
    if (value.x != shadowOffset.x || value.y != shadowOffset.y)
    {
        shadowOffset = value;
        clearCache();
    }
}

void Renderer::setBorderOffset(float value)
{
    // Border quads already contain this offset, so a new value makes the cached ones out of date.
    if (value != borderOffset)
    {
        borderOffset = value;
        clearCache();
    }
}

// The setting decides where fillWords may end a word, so lines wrapped under the other value no
// longer hold.
void Renderer::setUseIdeographWords(bool value)
{
    if (value != useIdeographWords)
    {
        useIdeographWords = value;
        clearCache();
    }
}

// Caches.

void Renderer::clearCache()
{
    auto clearOne = [](auto* cache, const char* format)
    {
        if (cache->size() > 0)
        {
            stratum::Log::writePlain(logTag, stratum::format(format, cache->size()));
            cache->clear();
        }
    };
    clearOne(textCache, "Clearing %d text cache entries...");
    clearOne(textUnformattedCache, "Clearing %d unformatted text cache entries...");
    clearOne(linesCache, "Clearing %d lines cache entries...");
    clearOne(linesUnformattedCache, "Clearing %d unformatted lines cache entries...");
    clearOne(lineCache, "Clearing %d line calculation cache entries...");
    // Runs even if the caches were empty, because the layout buffers and the ASCII glyph table can
    // hold data of their own. After clearCache, a pointer taken from a cache or a reference into
    // lines is no longer valid.
    releaseLayoutBuffers();
}

// Compares the page generation with the one last seen and drops the finished texts when pages have
// gone since, because their sequences point at textures. Cached lines hold text and rectangles but
// no textures, so they stay.
void Renderer::forgetDroppedPages()
{
    const uint64_t generation = GlyphPages::instance().generation();
    if (cachedPagesSeen != generation)
    {
        cachedPagesSeen = generation;
        if (textCache->size() > 0)
        {
            stratum::Log::writePlain(logTag, stratum::format("Clearing %d text cache entries: glyph pages were dropped",
                                                             textCache->size()));
            textCache->clear();
        }
    }
}

// The value counts entries and applies to each cache separately. With 0, drawText skips storing
// its quads.
void Renderer::setCacheSize(int value)
{
    textCache->setMaxSize(value);
    textCache->update();
    textUnformattedCache->setMaxSize(value);
    textUnformattedCache->update();
    linesCache->setMaxSize(value);
    linesCache->update();
    linesUnformattedCache->setMaxSize(value);
    linesUnformattedCache->update();
    lineCache->setMaxSize(value);
    lineCache->update();
}

// Returns the longest start of the text that fits the width of rect. The text comes in without its
// tags, so the tags are part of the key: the same letters at another scale have another width. The
// position of rect is left out, as the result does not depend on it.
RenderLine Renderer::getFittingLine(const stratum::String& name, const stratum::String& text,
                                    const harray<FormatTag>& tagList, const planar::Rectangle& rect)
{
    cacheEntryLine.set(text, name, tagList, rect.w, rect.h);
    if (lineCache->get(cacheEntryLine))
    {
        return cacheEntryLine.value;
    }
    cacheEntryLine.value = calculateFittingLine(text, tagList, rect);
    lineCache->add(cacheEntryLine);
    lineCache->update();
    return cacheEntryLine.value;
}

// Formatting tags.

stratum::String Renderer::parseFormatTags(const stratum::String& text, harray<FormatTag>& tagList)
{
    // The qualifier selects the free function. Without it the call would find this method again
    // and never end.
    return scrib::parseFormatTags(text, tagList);
}

// Replaces text with its plain form and returns the tags. The order is fixed: font at index 0,
// where layOutLines looks for it, then colour, then the tags from the text, so the base values are
// in place before the text changes them.
harray<FormatTag> Renderer::prepareFormatting(stratum::String& text, const stratum::String& name,
                                              const lumen::Color& color)
{
    harray<FormatTag> result;
    result.add(FormatTag(FormatTag::Font, name));
    result.add(FormatTag(FormatTag::Color, color.hex()));
    // Through std::string, whose assignment keeps bytes after a zero byte; the layout reports those.
    static_cast<std::string&>(text) = parseFormatTags(text, result);
    return result;
}

// Gives the same two base tags but does not parse the text, so square brackets are laid out as
// ordinary characters.
harray<FormatTag> Renderer::prepareUnformatted(const stratum::String& name, const lumen::Color& color)
{
    harray<FormatTag> result;
    result.add(FormatTag(FormatTag::Font, name));
    result.add(FormatTag(FormatTag::Color, color.hex()));
    return result;
}

// Adds no colour tag, since colours do not change widths. The list should come in empty so that
// the font tag lands at index 0.
stratum::String Renderer::prepareMeasuring(const stratum::String& name, const stratum::String& text,
                                           harray<FormatTag>& tagList)
{
    tagList.add(FormatTag(FormatTag::Font, name));
    return parseFormatTags(text, tagList);
}

// Puts the tag walk back to the start. It has to run before each pass over a text, as fillWords,
// buildRenderText and calculateFittingLine do, because all three share this state. The zero
// heights matter: they tell applyFontTag that no font has set the line's measurements yet.
void Renderer::initializeFormatTags(const harray<FormatTag>& tagList)
{
    tags = tagList;
    tagIndex = 0;
    stack.clear();
    currentTag = FormatTag();
    nextTag = tags.size() > 0 ? tags[0] : FormatTag();
    fontName = "";
    font = nullptr;
    characters = nullptr;
    texture = nullptr;
    textHeight = 0.0f;
    lineHeight = 0.0f;
    lineOffset = 0.0f;
    descender = 0.0f;
    textScale = 1.0f;
    tagScale = 1.0f;
    lastAdvance = 0.0f;
}

// Past the end, nextTag keeps its old value, so the loops test tagIndex before they look at it.
void Renderer::advanceTag()
{
    ++tagIndex;
    if (tagIndex < tags.size())
    {
        nextTag = tags[tagIndex];
    }
}

// Goes back to the font that was in use before a tag. It is looked up by name again, because the
// tag may have used the same Font object at another scale and getFont restores the right one. Line
// measurements are left alone.
void Renderer::applyFontRecord(const FormatTag& record)
{
    fontName = record.data;
    font = getFont(fontName);
    characters = font != nullptr ? &font->getCharacters() : nullptr;
    if (font != nullptr)
    {
        textScale = font->getBaseScale() * font->getScale();
    }
}

void Renderer::applyFontTag(const FormatTag& tag)
{
    // Pushed even if the new font turns out to be missing, so the matching close tag still finds
    // its own record.
    stack.add(FormatTag(FormatTag::Font, fontName));
    Font* found = getFont(tag.data);
    if (found != nullptr && font == nullptr && textHeight == 0.0f && lineHeight == 0.0f)
    {
        const float factor = found->getScale() * found->getBaseScale();
        textHeight = found->getHeight() * factor;
        lineHeight = found->getLineHeight() * factor;
        lineOffset = found->getLineOffset() * factor;
        descender = found->getDescender() * factor;
    }
    if (found != nullptr)
    {
        fontName = tag.data;
        font = found;
        characters = &found->getCharacters();
        textScale = found->getBaseScale() * found->getScale();
    }
    else
    {
        stratum::Log::warning(logTag, stratum::format("Font '%s' does not exist!", tag.data.c_str()));
        // Until the tag closes, its characters are not drawn but still take up room, as worked out
        // at the end of measureCharacter.
        font = nullptr;
        characters = nullptr;
    }
}

// The new scale replaces the old one and is not multiplied with it. Scale 2 inside scale 0.5 gives
// 2, and closing it brings back 0.5 from the stack.
void Renderer::applyScale(const stratum::String& data)
{
    tagScale = data.toFloat();
}

// The measuring form of the tag walk, where font and scale take effect. Colours and effects just
// push a placeholder, so that each close tag removes the record of its own opening tag. Several
// tags at one position are applied in order, and byteIndex counts from the start of the text.
void Renderer::processFormatTags(const stratum::String& /*text*/, int byteIndex)
{
    while (tagIndex < tags.size() && byteIndex >= nextTag.start)
    {
        switch (nextTag.type)
        {
        case FormatTag::Close:
            // A close tag without an opening one is skipped.
            if (stack.size() > 0)
            {
                currentTag = stack.removeLast();
                if (currentTag.type == FormatTag::Font)
                {
                    applyFontRecord(currentTag);
                }
                else if (currentTag.type == FormatTag::Scale)
                {
                    applyScale(currentTag.data);
                }
            }
            break;
        case FormatTag::Font:
            applyFontTag(nextTag);
            break;
        case FormatTag::Color:
            stack.add(FormatTag(FormatTag::Color, ""));
            break;
        case FormatTag::Scale:
            stack.add(FormatTag(FormatTag::Scale, stratum::format("%f", tagScale)));
            applyScale(nextTag.data);
            break;
        default:
            stack.add(FormatTag(FormatTag::NoEffect, ""));
            break;
        }
        advanceTag();
    }
}

// A registered name gives its hex value and anything else comes back unchanged: "red" becomes
// "FF0000FF", while "12AB34" stays as it is.
stratum::String Renderer::lookUpColor(const stratum::String& data) const
{
    auto found = colors.find(data);
    return found != colors.end() ? found->second : data;
}

// On failure the colour keeps its value, and colorText holds the rejected text for the caller's
// warning. Empty data fails as well.
bool Renderer::applyColor(const stratum::String& data, lumen::Color& color)
{
    colorText = lookUpColor(data);
    if (!isColorText(colorText))
    {
        return false;
    }
    color.set(colorText);
    return true;
}

// The drawing form of the tag walk. It must treat font and scale as processFormatTags does, or
// glyphs would not match the measured words, and it also tracks colours and effects. The caller
// sets word.start and code first, since the last step picks the texture for that character.
void Renderer::processRenderFormatTags(int byteIndex)
{
    while (tagIndex < tags.size() && word.start + byteIndex >= nextTag.start)
    {
        switch (nextTag.type)
        {
        case FormatTag::Close:
            if (stack.size() > 0)
            {
                currentTag = stack.removeLast();
                switch (currentTag.type)
                {
                case FormatTag::Font:
                    applyFontRecord(currentTag);
                    break;
                // The record holds the colour in use before the tag, saved as hex when the tag
                // opened.
                case FormatTag::Color:
                    applyColor(currentTag.data, textColor);
                    break;
                case FormatTag::Scale:
                    applyScale(currentTag.data);
                    break;
                case FormatTag::NoEffect:
                    effect = EffectNone;
                    break;
                case FormatTag::Shadow:
                    effect = EffectShadow;
                    applyColor(currentTag.data, currentShadowColor);
                    break;
                case FormatTag::Border:
                    effect = EffectBorder;
                    applyColor(currentTag.data, currentBorderColor);
                    break;
                default:
                    break;
                }
            }
            break;
        case FormatTag::Font:
            applyFontTag(nextTag);
            break;
        case FormatTag::Color:
            // Saved before the new colour is tried. A colour that cannot be read leaves the old
            // one in use, and its close tag still has a record to remove.
            stack.add(FormatTag(FormatTag::Color, textColor.hex()));
            if (!applyColor(nextTag.data, textColor))
            {
                stratum::Log::warning(logTag, stratum::format("Color '%s' does not exist!", colorText.c_str()));
            }
            break;
        case FormatTag::Scale:
            stack.add(FormatTag(FormatTag::Scale, stratum::format("%f", tagScale)));
            applyScale(nextTag.data);
            break;
        case FormatTag::NoEffect:
        case FormatTag::Shadow:
        case FormatTag::Border:
        {
            // Records the effect in use before this tag, so closing it switches that effect back
            // on instead of just turning effects off.
            const FormatTag::Type restore = effect == EffectBorder   ? FormatTag::Border
                                            : effect == EffectShadow ? FormatTag::Shadow
                                                                     : FormatTag::NoEffect;
            if (nextTag.type == FormatTag::NoEffect)
            {
                stack.add(FormatTag(restore, currentTag.data));
                effect = EffectNone;
                break;
            }
            const bool shadow = nextTag.type == FormatTag::Shadow;
            lumen::Color& color = shadow ? currentShadowColor : currentBorderColor;
            stack.add(FormatTag(restore, color.hex()));
            effect = shadow ? EffectShadow : EffectBorder;
            // Starts from the renderer's own shadow or border colour. That colour stays if the tag
            // names none or names one that cannot be read, even inside another tag of the same
            // effect.
            color = shadow ? shadowColor : borderColor;
            if (nextTag.data != "" && !applyColor(nextTag.data, color))
            {
                stratum::Log::warning(logTag, stratum::format("Color '%s' does not exist!", colorText.c_str()));
            }
            break;
        }
        case FormatTag::IgnoreFormatting:
            stack.add(FormatTag(FormatTag::IgnoreFormatting, ""));
            break;
        default:
            break;
        }
        advanceTag();
    }
    // Comes after the loop because the tags may have changed the font. Without a font,
    // definitionOf finds nothing and the character is skipped, so the old texture does no harm.
    if (font != nullptr)
    {
        texture = textureOf(code);
        checkSequenceSwitch();
    }
}

// Layout.

void Renderer::useAsciiGlyphsOf(Font* owner)
{
    // The table serves one font at a time and is wiped when another font takes over. Passing null
    // empties it, which is needed before a font is deleted.
    if (asciiFont != owner)
    {
        std::fill(std::begin(asciiGlyphs), std::end(asciiGlyphs), AsciiGlyph());
        asciiFont = owner;
    }
}

// Finds a character of the current font, or null without a font or an entry. ASCII characters are
// remembered in a table, which spares the map lookup; this relies on the entries of the font's
// character map staying in place.
const CharacterDefinition* Renderer::definitionOf(unsigned int code)
{
    if (characters == nullptr)
    {
        return nullptr;
    }
    if (code < 128)
    {
        useAsciiGlyphsOf(font);
        if (asciiGlyphs[code].definition != nullptr)
        {
            return asciiGlyphs[code].definition;
        }
    }
    auto found = characters->find(code);
    if (found == characters->end())
    {
        return nullptr;
    }
    // Only characters that were found are stored, so a missing one is looked up again next time
    // and can still appear later.
    if (code < 128)
    {
        asciiGlyphs[code].definition = &found->second;
    }
    return &found->second;
}

// Gives the texture holding the character, or null if it has none. The current font must not be
// null, which processRenderFormatTags checks before calling. Asking the font may change the page
// generation; the next ASCII lookup notices that and wipes the stored pages.
lumen::Texture* Renderer::textureOf(unsigned int code)
{
    if (code < 128)
    {
        // A page dropped since, even during this draw (one it had not used yet), is not to be asked for.
        GlyphPages& pages = GlyphPages::instance();
        if (asciiPagesSeen != pages.generation())
        {
            asciiPagesSeen = pages.generation();
            for (AsciiGlyph& each : asciiGlyphs)
            {
                each.page = nullptr;
            }
        }
        useAsciiGlyphsOf(font);
        if (TextureContainer* page = asciiGlyphs[code].page)
        {
            // The font is not asked on this path, so the page has to be marked as used here.
            pages.touch(page);
            return page->texture;
        }
    }
    // Characters without a texture ask the font every time, as it logs them.
    TextureContainer* result = font->getPage(code);
    if (code < 128)
    {
        asciiGlyphs[code].page = result;
    }
    return result != nullptr ? result->texture : nullptr;
}

// Asks the font for each character before layout or drawing, and drops the answers. ASCII
// characters whose definition is already in the table are skipped, which leaves little to do for
// text seen before. Fonts named by tags inside the text are not covered, only the one passed in.
void Renderer::preloadCharacters(const stratum::String& name, const stratum::String& text)
{
    Font* found = getFont(name);
    if (found == nullptr)
    {
        return;
    }
    for (int index = 0; index < static_cast<int>(text.size());)
    {
        int bytes = 0;
        const unsigned int each = text.codePointAt(index, &bytes);
        if (each >= 128 || found != asciiFont || asciiGlyphs[each].definition == nullptr)
        {
            found->hasChar(each);
        }
        index += bytes > 0 ? bytes : 1;
    }
}

// Gives two values: advance moves the pen, and width is the room the character needs to fit. With
// bearing -2, advance 10, rectangle width 9 and scale 1, both are 12 at pen 0, where the bearing
// is held at the edge. At pen 5 both are 10, the larger of 7 and the advance.
void Renderer::measureCharacter(unsigned int character, float pen, float& advance, float& width)
{
    const float s = textScale * tagScale;
    if (characters != nullptr)
    {
        if (const CharacterDefinition* found = definitionOf(character))
        {
            const CharacterDefinition& definition = *found;
            float characterAdvance = definition.advance;
            float characterWidth = definition.rect.w;
            if (-(definition.bearingX * s) > pen)
            {
                characterAdvance = definition.advance - definition.bearingX;
            }
            else
            {
                characterWidth = definition.rect.w + definition.bearingX;
            }
            advance = characterAdvance * s;
            width = std::max(characterWidth * s, characterAdvance * s);
            lastAdvance = advance;
            return;
        }
    }
    // Without a glyph the character still takes room; with no font at all, half the line's text height.
    width = font != nullptr ? font->getHeight() * font->getScale() * font->getBaseScale() * 0.5f : textHeight * 0.5f;
    // Repeats the advance of the last character that had a glyph, which is 0 if there was none
    // yet.
    advance = lastAdvance;
}

// Layout stops at the first zero byte. The warning is logged at each layout or measurement of such
// a text.
int Renderer::textLength(const stratum::String& text) const
{
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos && zero < text.size())
    {
        stratum::Log::warning(logTag,
                              stratum::format("Text '%s' has \\0 character before the actual end!", text.c_str()));
        return static_cast<int>(zero);
    }
    return static_cast<int>(text.size());
}

harray<RenderWord> Renderer::createWords(const stratum::String& text, const harray<FormatTag>& tagList, float x,
                                         float y, float maxWidth)
{
    fillWords(text, tagList, x, y, maxWidth);
    // Returned as a copy, so wordPool keeps its buffers for the next layout.
    return wordPool;
}

// Adds a word to wordPool, taking a spare one if there is any. The reference holds until the pool
// grows again, so it must not be kept across another call. Spares come with old contents, which is
// why every field is reset.
RenderWord& Renderer::nextWord()
{
    if (spareWords.size() > 0)
    {
        wordPool.push_back(std::move(spareWords.back()));
        spareWords.pop_back();
    }
    else
    {
        wordPool.emplace_back();
    }
    RenderWord& result = wordPool.back();
    if (result.charWidths.capacity() > spareWordWidths)
    {
        result = RenderWord();
    }
    result.charWidths.reserve(spareWordWidths);
    result.text.clear();
    result.rect = planar::Rectangle();
    result.start = 0;
    result.count = 0;
    result.spaces = 0;
    result.fullWidth = 0.0f;
    result.charWidths.clear();
    return result;
}

void Renderer::dropLastWord()
{
    spareWords.push_back(std::move(wordPool.back()));
    wordPool.pop_back();
}

// Takes the words out before the line itself is moved, so both kinds of buffer can be reused
// separately. What stays behind is an empty shell that the caller still has to remove.
void Renderer::recycleLine(RenderLine& each)
{
    for (RenderWord& part : each.words)
    {
        spareWords.push_back(std::move(part));
    }
    each.words.clear();
    spareLines.push_back(std::move(each));
}

void Renderer::recycleLayout()
{
    for (RenderLine& each : lines)
    {
        recycleLine(each);
    }
    lines.clear();
    // Words moved into lines left empty shells behind; the others still hold their buffers.
    for (RenderWord& each : wordPool)
    {
        // nextWord reserves room for the widths of each word it hands out, so a capacity of zero
        // marks a word whose contents were moved away.
        if (each.charWidths.capacity() > 0)
        {
            spareWords.push_back(std::move(each));
        }
    }
    wordPool.clear();
}

// Assigns new objects because clear would keep the memory. drawnText also holds texture pointers,
// which must not outlast the caches.
void Renderer::releaseLayoutBuffers()
{
    lines = harray<RenderLine>();
    wordPool = harray<RenderWord>();
    spareWords = harray<RenderWord>();
    spareLines = harray<RenderLine>();
    line = RenderLine();
    useAsciiGlyphsOf(nullptr);
    plainText = stratum::String();
    drawnText = RenderText();
}

// Splits the text into wordPool, switching between runs of spaces and runs of other characters,
// with a line break as a word of its own. "ab  cd" followed by a break gives "ab", two spaces,
// "cd" and the break. Starts and counts are in bytes. It also sets the line measurements through
// the font tags, so layOutLines can use them only after this call.
void Renderer::fillWords(const stratum::String& text, const harray<FormatTag>& tagList, float x, float y,
                         float maxWidth)
{
    recycleLayout();
    initializeFormatTags(tagList);
    const int length = textLength(text);
    bool spaceRun = true;
    int index = 0;
    while (index < length)
    {
        RenderWord& run = nextWord();
        run.start = index;
        float pen = 0.0f;
        int characterCount = 0;
        while (index < length)
        {
            int bytes = 0;
            const unsigned int character = text.codePointAt(index, &bytes);
            // May run twice for one position, when a character ends a run and is read again for
            // the next. That is harmless, as applied tags are already behind tagIndex.
            processFormatTags(text, index);
            if (character == '\n')
            {
                if (index == run.start)
                {
                    index += bytes;
                }
                break;
            }
            if ((character == ' ') != spaceRun)
            {
                break;
            }
            float advance = 0.0f;
            float width = 0.0f;
            measureCharacter(character, pen, advance, width);
            // A run too wide for the line is split: with a width of 25 and characters 10 wide,
            // "abcdef" becomes "ab", "cd" and "ef". If a single character does not fit, the layout
            // ends here and keeps the words found so far.
            if (pen + width > maxWidth)
            {
                if (index == run.start)
                {
                    stratum::Log::warning(logTag, "String does not fit in rect: " + text);
                    dropLastWord();
                    return;
                }
                break;
            }
            run.charWidths.add(advance);
            run.fullWidth = pen + width;
            pen += advance;
            ++characterCount;
            index += bytes;
            // Looks one character ahead for places where a run may end without a space. With
            // ideograph words on, it ends after an ideograph or closing punctuation unless more
            // closing punctuation follows. Otherwise it ends after closing punctuation, but not at
            // the first character of a run.
            if (!spaceRun && index < length)
            {
                const unsigned int next = text.codePointAt(index);
                bool endsRun = false;
                if (useIdeographWords)
                {
                    endsRun =
                        (isIdeograph(character) || isClosingPunctuation(character)) && !isClosingPunctuation(next);
                }
                else
                {
                    endsRun = characterCount >= 2 && isClosingPunctuation(character);
                }
                if (endsRun)
                {
                    break;
                }
            }
        }
        if (index > run.start)
        {
            run.count = index - run.start;
            run.text.assign(text.data() + run.start, run.count);
            run.rect = planar::Rectangle(x, y, pen, 0.0f);
            run.spaces = spaceRun ? run.count : 0;
        }
        else
        {
            dropLastWord();
        }
        // Switches even after an empty run was dropped. That is how text starting with a letter
        // gets past the first run of spaces, and how a split word goes on.
        spaceRun = !spaceRun;
    }
}

void Renderer::initializeLineProcessing(const harray<RenderLine>& newLines)
{
    lines = newLines;
    line = RenderLine();
    word = RenderWord();
}

// Finishes the line being collected: trims it if wrapped, sets its words side by side, adds it to
// lines and resets the collecting state, including the caller's lineWidth.
void Renderer::addRenderLine(bool wrapped, const planar::Rectangle& rect, bool terminated, float& lineWidth)
{
    line.terminated = terminated;
    harray<RenderWord>& words = line.words;
    // Wrapped lines lose the spaces at both ends. From two spaces, "ab", a space, "cd" and a
    // space, first is 1 and last is 4, leaving the three in the middle. A line of nothing but
    // spaces ends up empty.
    if (wrapped)
    {
        int first = 0;
        while (first < words.size() && words[first].spaces > 0)
        {
            ++first;
        }
        int last = words.size();
        while (last > first && words[last - 1].spaces > 0)
        {
            --last;
        }
        // Trimmed words keep their buffers for the next layout.
        for (int i = last; i < words.size(); ++i)
        {
            spareWords.push_back(std::move(words[i]));
        }
        for (int i = 0; i < first; ++i)
        {
            spareWords.push_back(std::move(words[i]));
        }
        // Closes the gap at the front after the leading spaces have been moved out. The empty
        // shells gather at the end, where resize removes them.
        for (int i = first; i < last; ++i)
        {
            swapWords(words[i - first], words[i]);
        }
        words.resize(last - first);
    }
    if (words.size() > 0)
    {
        RenderWord& lastWord = words[words.size() - 1];
        // The last character may reach beyond its advance, and no word follows to cover that, so
        // the visible width counts for the last word.
        lastWord.rect.w = std::max(lastWord.rect.w, lastWord.fullWidth);
        float x = words[0].rect.x;
        for (RenderWord& each : words)
        {
            each.rect.x = x;
            x += each.rect.w;
            line.text += each.text;
            line.spaces += each.spaces;
            line.rect.w += each.rect.w;
        }
    }
    line.rect.y = rect.y + lines.size() * lineHeight;
    // A line without words is kept only if a break ended it, which makes a blank line. The closing
    // call of layOutLines relies on this to add nothing when no words are left.
    if (words.size() > 0 || line.terminated)
    {
        // The finished line goes in whole; the next one continues in a spare line's buffers.
        lines.push_back(takeSpareLine());
        swapLines(lines.back(), line);
        // The swap gave line the old rectangle of a spare. Left edge and height are needed for the
        // next line, and the width is zeroed below.
        line.rect = lines.back().rect;
        line.words.clear();
    }
    line.text.clear();
    line.start = 0;
    line.count = 0;
    line.spaces = 0;
    line.terminated = false;
    line.rect.w = 0.0f;
    line.words.clear();
    lineWidth = 0.0f;
}

harray<RenderLine> Renderer::createRenderLines(const stratum::String& text, const harray<FormatTag>& tagList,
                                               Horizontal horizontal, Vertical vertical, const planar::Rectangle& rect,
                                               const planar::Vector2& offset)
{
    // Unlike drawText, which reads lines in place, this hands them to the caller. Their buffers go
    // along and are not available to the next layout.
    layOutLines(text, tagList, horizontal, vertical, rect, offset);
    harray<RenderLine> result = std::move(lines);
    lines.clear();
    return result;
}

// May return old values along with the buffers; addRenderLine swaps them into line and resets them
// there. Text buffers that have grown beyond the usual size are freed first.
RenderLine Renderer::takeSpareLine()
{
    RenderLine result;
    if (spareLines.size() > 0)
    {
        swapLines(result, spareLines.back());
        spareLines.pop_back();
    }
    if (result.text.capacity() > spareLineBytes)
    {
        stratum::String().swap(result.text);
    }
    result.text.reserve(spareLineBytes);
    return result;
}

// The whole layout, with the result left in lines: load characters, split into words, fill lines
// one after another, then align and cull. A later layout or clearCache replaces the result, so it
// has to be used or moved out before that.
void Renderer::layOutLines(const stratum::String& text, const harray<FormatTag>& tagList, Horizontal horizontal,
                           Vertical vertical, const planar::Rectangle& rect, const planar::Vector2& offset)
{
    preloadCharacters(tagList.size() > 0 ? tagList[0].data : stratum::String(), text);
    fillWords(text, tagList, rect.x, rect.y, rect.w);
    harray<RenderWord>& words = wordPool;
    line.text.clear();
    line.words.clear();
    line.start = 0;
    line.count = 0;
    line.spaces = 0;
    line.terminated = false;
    word.start = 0;
    const bool wrapped = isWrapped(horizontal);
    // Must follow fillWords, which sets textHeight when it applies the first font tag.
    line.rect = planar::Rectangle(rect.x, 0.0f, 0.0f, textHeight);
    float lineWidth = 0.0f;
    for (int i = 0; i < words.size(); ++i)
    {
        RenderWord& each = words[i];
        if (each.text == "\n")
        {
            addRenderLine(wrapped, rect, true, lineWidth);
            continue;
        }
        bool finishAfter = false;
        // A word that does not fit ends the line and is tried again on the next one: in a width of
        // 100, a word 40 wide after 70 starts a new line. On an empty line it is placed anyway,
        // because trying again would repeat without end.
        if (wrapped && each.fullWidth + lineWidth > rect.w)
        {
            if (line.words.size() > 0)
            {
                addRenderLine(wrapped, rect, false, lineWidth);
                --i;
                continue;
            }
            finishAfter = true;
        }
        if (line.words.size() == 0)
        {
            line.start = each.start;
        }
        // The number of finished lines is the index of the line this word joins. addRenderLine
        // uses the same formula for the line's own rectangle.
        each.rect.y += lines.size() * lineHeight;
        lineWidth += each.rect.w;
        line.count += each.count;
        line.words.push_back(std::move(each));
        if (finishAfter)
        {
            addRenderLine(wrapped, rect, false, lineWidth);
        }
    }
    addRenderLine(wrapped, rect, false, lineWidth);
    if (lines.size() > 0)
    {
        // Culling needs the final vertical positions, so vertical alignment comes first.
        // Horizontal alignment then works just on the lines that are left.
        lines = alignVertical(vertical, std::move(lines), rect, offset);
        lines = cullLines(std::move(lines), rect);
        if (lines.size() > 0)
        {
            lines = alignHorizontal(horizontal, std::move(lines), rect, offset);
        }
    }
}

// Moves lines and words together by one shift, and a positive offset.y moves them up. Three lines
// of height 20 in a rectangle 100 high, with no line offset or descender, move down by 20 for
// Center and by 40 for Bottom.
harray<RenderLine> Renderer::alignVertical(Vertical vertical, harray<RenderLine> lineList,
                                           const planar::Rectangle& rect, const planar::Vector2& offset)
{
    int count = lineList.size();
    // A break at the very end opens one more line that has no entry in the list. It is counted
    // here so that the text is aligned as if that line were there.
    if (count > 0 && lineList[count - 1].terminated)
    {
        ++count;
    }
    float shift = offset.y;
    if (vertical == Vertical::Center)
    {
        shift = (count * lineHeight - rect.h + lineOffset) * 0.5f + offset.y;
    }
    else if (vertical == Vertical::Bottom)
    {
        shift = count * lineHeight - rect.h + descender + offset.y;
    }
    for (RenderLine& each : lineList)
    {
        each.rect.y -= shift;
        for (RenderWord& part : each.words)
        {
            part.rect.y -= shift;
        }
    }
    return lineList;
}

harray<RenderLine> Renderer::cullLines(harray<RenderLine> lineList, const planar::Rectangle& rect)
{
    // Kept lines move up in place; culled ones keep their buffers for the next layout.
    int kept = 0;
    for (int i = 0; i < lineList.size(); ++i)
    {
        const planar::Rectangle& r = lineList[i].rect;
        // Lines without width or height are kept wherever they are, which includes blank lines.
        // The others must overlap rect; touching its edge is not enough.
        if (r.w == 0.0f || r.h == 0.0f ||
            (r.x + r.w > rect.x && rect.x + rect.w > r.x && r.y + r.h > rect.y && rect.y + rect.h > r.y))
        {
            if (kept != i)
            {
                swapLines(lineList[kept], lineList[i]);
            }
            ++kept;
        }
    }
    while (lineList.size() > kept)
    {
        recycleLine(lineList.back());
        lineList.pop_back();
    }
    return lineList;
}

harray<RenderLine> Renderer::alignHorizontal(Horizontal horizontal, harray<RenderLine> lineList,
                                             const planar::Rectangle& rect, const planar::Vector2& offset)
{
    auto move = [](RenderLine& each, float d)
    {
        each.rect.x += d;
        for (RenderWord& part : each.words)
        {
            part.rect.x += d;
        }
    };
    for (int i = 0; i < lineList.size(); ++i)
    {
        RenderLine& each = lineList[i];
        switch (horizontal)
        {
        case Horizontal::Left:
        case Horizontal::LeftWrapped:
            move(each, -offset.x);
            break;
        case Horizontal::Center:
        case Horizontal::CenterWrapped:
            move(each, (rect.w - each.rect.w) * 0.5f - offset.x);
            break;
        case Horizontal::Right:
        case Horizontal::RightWrapped:
            move(each, rect.w - offset.x - each.rect.w);
            break;
        case Horizontal::Justified:
        {
            // The last line and lines ended by a break are not stretched.
            if (i == lineList.size() - 1 || each.terminated)
            {
                break;
            }
            // Without spaces there is nothing to stretch, so the line is centred; this also avoids
            // dividing by zero below.
            if (each.spaces == 0)
            {
                move(each, (rect.w - each.rect.w) * 0.5f - offset.x);
                break;
            }
            float sum = 0.0f;
            for (const RenderWord& part : each.words)
            {
                sum += part.spaces == 0 ? part.rect.w : 0.0f;
            }
            // Words of 30, 20 and 20 in a width of 100 leave 30 for two spaces, 15 each. If those
            // spaces were 5 wide, the second word moves by 10 and the third by 20, and the line
            // ends at exactly 100.
            const float perSpace = (rect.w - sum) / each.spaces;
            float shift = 0.0f;
            // Words move up in place; the spaces keep their buffers for the next layout.
            int kept = 0;
            for (int k = 0; k < each.words.size(); ++k)
            {
                RenderWord& part = each.words[k];
                if (part.spaces == 0)
                {
                    // Each word moves by a whole number, while shift keeps its fraction, so
                    // rounding errors do not add up along the line.
                    part.rect.x += std::floor(shift + 0.5f);
                    if (kept != k)
                    {
                        swapWords(each.words[kept], part);
                    }
                    ++kept;
                }
                else
                {
                    // A run of n spaces grows to n gaps of perSpace.
                    shift += perSpace * part.spaces - part.rect.w;
                }
            }
            while (each.words.size() > kept)
            {
                spareWords.push_back(std::move(each.words.back()));
                each.words.pop_back();
            }
            break;
        }
        default:
            break;
        }
    }
    return lineList;
}

// Measures characters until a line break or until one does not fit, without splitting into words.
// Only the text and the width of the result are filled in. If the first character is already too
// wide, both stay empty.
RenderLine Renderer::calculateFittingLine(const stratum::String& text, const harray<FormatTag>& tagList,
                                          const planar::Rectangle& rect)
{
    preloadCharacters(tagList.size() > 0 ? tagList[0].data : stratum::String(), text);
    initializeFormatTags(tagList);
    const int length = textLength(text);
    float pen = 0.0f;
    float extent = 0.0f;
    int index = 0;
    while (index < length)
    {
        int bytes = 0;
        const unsigned int character = text.codePointAt(index, &bytes);
        if (character == '\n')
        {
            break;
        }
        processFormatTags(text, index);
        float advance = 0.0f;
        float width = 0.0f;
        measureCharacter(character, pen, advance, width);
        if (pen + width > rect.w)
        {
            break;
        }
        // The extent includes what the last character shows beyond its advance, so it can be
        // larger than the pen.
        extent = pen + width;
        pen += advance;
        index += bytes;
    }
    RenderLine result;
    result.text = stratum::String(text.data(), index);
    result.rect.w = extent;
    return result;
}

// Public measuring and lines.

harray<RenderLine> Renderer::makeRenderLines(const stratum::String& name, const stratum::String& text,
                                             Horizontal horizontal, Vertical vertical, const lumen::Color& color,
                                             const planar::Rectangle& rect, const planar::Vector2& offset)
{
    // The key uses the text with its tags and the same values as drawText, so lines made here also
    // serve a later draw.
    cacheEntryLines.set(text, name, rect, horizontal, vertical, color, offset);
    if (linesCache->get(cacheEntryLines))
    {
        return cacheEntryLines.value;
    }
    // Works on a copy, because prepareFormatting strips the tags from the text it is given.
    stratum::String plain = text;
    const harray<FormatTag> tagList = prepareFormatting(plain, name, color);
    cacheEntryLines.value = createRenderLines(plain, tagList, horizontal, vertical, rect, offset);
    linesCache->add(cacheEntryLines);
    linesCache->update();
    return cacheEntryLines.value;
}

harray<RenderLine> Renderer::makeRenderLinesUnformatted(const stratum::String& name, const stratum::String& text,
                                                        Horizontal horizontal, Vertical vertical,
                                                        const lumen::Color& color, const planar::Rectangle& rect,
                                                        const planar::Vector2& offset)
{
    cacheEntryLines.set(text, name, rect, horizontal, vertical, color, offset);
    // Has a cache of its own: text containing tags gives other lines here than in makeRenderLines,
    // under the same key.
    if (linesUnformattedCache->get(cacheEntryLines))
    {
        return cacheEntryLines.value;
    }
    const harray<FormatTag> tagList = prepareUnformatted(name, color);
    cacheEntryLines.value = createRenderLines(text, tagList, horizontal, vertical, rect, offset);
    linesUnformattedCache->add(cacheEntryLines);
    linesUnformattedCache->update();
    return cacheEntryLines.value;
}

// Returns the width of the widest line, splitting at line breaks and without wrapping. Each part
// is measured through getFittingLine, so repeated measuring comes from its cache.
float Renderer::getTextWidth(const stratum::String& name, const stratum::String& text)
{
    if (text.empty())
    {
        return 0.0f;
    }
    harray<FormatTag> tagList;
    const stratum::String plain = prepareMeasuring(name, text, tagList);
    if (plain.empty())
    {
        return 0.0f;
    }
    // The width acts as a limit as well: a line is measured up to the last character that fits in
    // it.
    const planar::Rectangle rect(0.0f, 0.0f, 100000.0f, 1.0f);
    float result = 0.0f;
    std::size_t partStart = 0;
    while (partStart <= plain.size())
    {
        std::size_t partEnd = plain.find('\n', partStart);
        if (partEnd == std::string::npos)
        {
            partEnd = plain.size();
        }
        if (partEnd > partStart)
        {
            // Each part gets the tags at its own positions; tags before it apply from its start.
            harray<FormatTag> partTags = tagList;
            for (FormatTag& tag : partTags)
            {
                // For a part starting at byte 10, a tag at 13 moves to 3 and a tag at 4 moves to
                // 0, so it is applied before the first character. Tags behind the part are not
                // reached.
                tag.start = std::max(0, tag.start - static_cast<int>(partStart));
            }
            const stratum::String part(plain.substr(partStart, partEnd - partStart));
            result = std::max(result, getFittingLine(name, part, partTags, rect).rect.w);
        }
        // Skips the break itself. After the last part this goes beyond the end of the text, which
        // ends the loop.
        partStart = partEnd + 1;
    }
    return result;
}

float Renderer::getTextHeight(const stratum::String& name, const stratum::String& text, float maxWidth)
{
    // Written as a negated comparison so that a width that is not a number is turned away too.
    if (text.empty() || !(maxWidth > 0.0f))
    {
        return 0.0f;
    }
    harray<FormatTag> tagList;
    const stratum::String plain = prepareMeasuring(name, text, tagList);
    if (plain.empty())
    {
        return 0.0f;
    }
    // Lines below the height given here would be culled and so not counted.
    const harray<RenderLine> lineList =
        createRenderLines(plain, tagList, Horizontal::LeftWrapped, Vertical::Top,
                          planar::Rectangle(0.0f, 0.0f, maxWidth, 100000.0f), planar::Vector2());
    // Looked up after the layout, because font tags in the text may have left the same font at
    // another scale and this call sets it again.
    Font* found = getFont(name);
    if (found == nullptr)
    {
        return 0.0f;
    }
    const float factor = found->getScale() * found->getBaseScale();
    // The descender is added once, below the last line: three lines of height 20 with a descender
    // of 5 at factor 1 give 65.
    return lineList.size() * found->getLineHeight() * factor + found->getDescender() * factor;
}

} // namespace scrib
