// The renderer's drawing: quads for text, shadow and border grouped into sequences, drawn per texture and colour.
#include <algorithm>
#include <cmath>

#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "text/Font.h"
#include "text/GlyphPages.h"
#include "text/Renderer.h"

namespace scrib
{

namespace
{

// The float nearest 1/255.
constexpr float alphaFactor = 0.003921569f;

// A bordered glyph gets one extra quad per direction, eight in all, so its border adds 48
// vertices. The components are multiplied by the border offset and the scale; being -1, 0 or 1,
// they keep the copies on whole pixels whenever the scaled offset is whole.
const planar::Vector2 borderDirections[] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f},
                                            {0.0f, -1.0f},  {-1.0f, 0.0f}, {1.0f, 0.0f},  {0.0f, 1.0f}};

} // namespace

// Tries the finished quads in textCache first, then laid-out lines in linesCache, and lays the
// text out itself if both miss. The lines and the tags then go through buildRenderText into
// drawnText, which drawRenderText sends to the render system. The work is done in member buffers,
// so the next layout or draw overwrites them.
void Renderer::drawText(const stratum::String& name, const stratum::String& text, Horizontal horizontal,
                        Vertical vertical, const lumen::Color& color, const planar::Rectangle& rect,
                        const planar::Vector2& offset)
{
    // Must come before the lookup: cached sequences hold plain texture pointers, and checkTextures
    // reads through them. Entries built before glyph pages were dropped have to be gone by then.
    forgetDroppedPages();
    cacheEntryText.set(text, name, rect, horizontal, vertical, color, offset);
    // Drawn straight from the cache: a label redrawn every frame copies no vertices.
    const CacheEntryText* cached = textCache->find(cacheEntryText);
    // The kind of projection is not among the values given to set, so an entry built for the other
    // kind would still be found and has to be compared here.
    if (cached != nullptr && cached->value.onPixelGrid != pixelGrid())
    {
        textCache->remove(cacheEntryText); // built for the other kind of projection: built again below
        cached = nullptr;
    }
    // When checkTextures returns false it has cleared the caches, and cached points at an entry
    // that no longer exists. Nothing below this branch may read it.
    if (cached != nullptr && checkTextures(cached->value))
    {
        drawRenderText(cached->value, color);
        return;
    }
    // Laid out in the renderer's own buffers, which the next layout reuses; with caching off nothing is copied.
    plainText.assign(text);
    // The font tag has to stay at index 0, because layOutLines and createRenderSequences take the
    // name of the font to preload from there. Tags found in the text follow these two.
    drawTags.clear();
    drawTags.add(FormatTag(FormatTag::Font, name));
    drawTags.add(FormatTag(FormatTag::Color, color.hex()));
    if (text.find('[') != std::string::npos)
    {
        static_cast<std::string&>(plainText) = parseFormatTags(text, drawTags);
    }
    const harray<RenderLine>* lineList = &lines;
    cacheEntryLines.set(text, name, rect, horizontal, vertical, color, offset);
    // A hit comes from makeRenderLines, which stores under the same key values. A layout made here
    // stays in lines and is not added to linesCache.
    if (linesCache->get(cacheEntryLines))
    {
        lineList = &cacheEntryLines.value;
    }
    else
    {
        layOutLines(plainText, drawTags, horizontal, vertical, rect, offset);
    }
    if (lineList != &lines || plainText.size() != text.size())
    {
        preloadCharacters(name, text); // tag letters, or text whose lines came from the cache
    }
    // On failure nothing is drawn and nothing is cached, so the next call with this text tries to
    // build it again.
    if (!buildRenderText(*lineList, drawTags, rect, drawnText))
    {
        return;
    }
    drawRenderText(drawnText, color);
    if (textCache->getMaxSize() != 0)
    {
        // Copied rather than moved, so drawnText keeps its vertex buffers for the next build. The
        // key object can be moved away because set fills it again at the next call.
        cacheEntryText.value = drawnText;
        textCache->add(std::move(cacheEntryText));
        textCache->update();
    }
}

// Decides whether a cached text can be drawn as it is. One unloaded texture in the text, shadow or
// border lists is enough to drop the caches and return false, which makes drawText build the quads
// again.
bool Renderer::checkTextures(const RenderText& renderText)
{
    for (const harray<RenderSequence>* list :
         {&renderText.textSequences, &renderText.shadowSequences, &renderText.borderSequences})
    {
        for (const RenderSequence& sequence : *list)
        {
            if (sequence.texture != nullptr && !sequence.texture->isLoaded())
            {
                // renderText lives inside textCache, so this call destroys the object being
                // walked. The return must follow at once.
                clearCache();
                return false;
            }
            // A cached text asks its font for no page while it is drawn, so the page's use is
            // reported here instead.
            GlyphPages::instance().touch(sequence.texture);
        }
    }
    return true;
}

// Resets colours, effect and running sequences, so that nothing carries over from the text built
// before. The text colour starts as white and stays so until the first colour tag is applied.
void Renderer::initializeRenderSequences()
{
    textSequence = RenderSequence();
    shadowSequence = RenderSequence();
    shadowSequence.color = shadowColor;
    borderSequence = RenderSequence();
    borderSequence.color = borderColor;
    textColor = lumen::Color(255, 255, 255, 255);
    currentShadowColor = shadowColor;
    currentBorderColor = borderColor;
    colorText = "";
    effect = EffectNone;
}

// Runs for each character once its texture is known, and compares the three running keys with the
// current texture and colours. Shadow and border are compared even while no effect is on, so their
// keys are right when one starts.
void Renderer::checkSequenceSwitch()
{
    auto check = [this](RenderSequence& sequence, int& group, const lumen::Color& color)
    {
        if (sequence.texture != texture || !(sequence.color == color))
        {
            sequence.texture = texture;
            sequence.color = color;
            // -1 makes addQuad search for the group again. For glyphs on pages A, A, B, A in one
            // colour, the search runs at the first, third and fourth glyph and the result is two
            // groups, the last glyph joining the first one.
            group = -1;
        }
    };
    check(textSequence, currentGroups[0], textColor);
    check(shadowSequence, currentGroups[1], currentShadowColor);
    check(borderSequence, currentGroups[2], currentBorderColor);
}

// Adds one quad to the text (kind 0), shadow (1) or border (2) list of output, which
// buildRenderText must have set. The group found is remembered in currentGroups until
// checkSequenceSwitch resets it, so a run of glyphs from one page searches once.
void Renderer::addQuad(int kind, const RenderRectangle& area)
{
    static constexpr harray<RenderSequence> RenderText::*lists[] = {
        &RenderText::textSequences, &RenderText::shadowSequences, &RenderText::borderSequences};
    const RenderSequence& key = kind == 0 ? textSequence : kind == 1 ? shadowSequence : borderSequence;
    harray<RenderSequence>& list = output->*lists[kind];
    int& group = currentGroups[kind];
    int& count = groupCounts[kind];
    // A run joins the first group of its texture and red, green and blue, so each group is drawn once.
    for (int i = 0; group < 0 && i < count; ++i)
    {
        // Alpha is not compared: a group keeps the alpha of the run that opened it, and
        // drawRenderText works out the final alpha when drawing.
        if (list[i].texture == key.texture && list[i].color.r == key.color.r && list[i].color.g == key.color.g &&
            list[i].color.b == key.color.b)
        {
            group = i;
        }
    }
    if (group < 0)
    {
        // The list may be longer than count, with groups left from an earlier build. Those are
        // taken over first, and clearing their vertices keeps the memory they had.
        if (count == list.size())
        {
            list.emplace_back();
        }
        group = count++;
        list[group].texture = key.texture;
        list[group].color = key.color;
        list[group].vertices.clear();
    }
    const planar::Rectangle& d = area.dest;
    const planar::Rectangle& s = area.src;
    // Two triangles, top-left, top-right, bottom-left and top-right, bottom-right, bottom-left.
    // The shared corners are repeated because the quads are drawn as a plain triangle list without
    // indices.
    vertices[0] = {d.x, d.y, 0.0f, s.x, s.y};
    vertices[1] = {d.x + d.w, d.y, 0.0f, s.x + s.w, s.y};
    vertices[2] = {d.x, d.y + d.h, 0.0f, s.x, s.y + s.h};
    vertices[3] = {d.x + d.w, d.y, 0.0f, s.x + s.w, s.y};
    vertices[4] = {d.x + d.w, d.y + d.h, 0.0f, s.x + s.w, s.y + s.h};
    vertices[5] = {d.x, d.y + d.h, 0.0f, s.x, s.y + s.h};
    harray<lumen::TexturedVertex>& target = list[group].vertices;
    target.insert(target.end(), vertices, vertices + 6);
}

// Builds quads for a caller that keeps them, without touching the caches. If a glyph finds no room
// in the pages, the result is an empty RenderText, not a partly filled one.
RenderText Renderer::createRenderSequences(const stratum::String& text, const harray<RenderLine>& lineList,
                                           const harray<FormatTag>& tagList, const planar::Rectangle& rect)
{
    preloadCharacters(tagList.size() > 0 ? tagList[0].data : stratum::String(), text);
    RenderText result;
    if (!buildRenderText(lineList, tagList, rect, result))
    {
        return RenderText();
    }
    return result;
}

bool Renderer::pixelGrid() const
{
    return lumen::mainRenderSystem != nullptr && lumen::mainRenderSystem->mapsUnitsToPixels();
}

// Tells whether the glyph and its effect copies start on whole pixels. The destination comes in
// before it is raised by offsetY, so the raised value is tested: y 20.5 with offset 0.5 is drawn
// at 20 and passes. The effect offsets are tested unscaled, which holds because the caller asks at
// scale 1.
bool Renderer::onWholePixels(const planar::Rectangle& destination, float offsetY) const
{
    auto whole = [](float value) { return value == std::floor(value); };
    if (!whole(destination.x) || !whole(destination.y - offsetY))
    {
        return false;
    }
    // The copies drawn around the glyph must land on whole pixels as well.
    switch (effect)
    {
    case EffectShadow:
        return whole(shadowOffset.x) && whole(shadowOffset.y);
    case EffectBorder:
        return whole(borderOffset);
    default:
        return true;
    }
}

// Walks the laid-out words and replays the tags, this time with colours and effects, turning each
// visible glyph into quads in result. The tag list must be the one the lines were laid out with,
// since tag positions are byte offsets into that plain text. Glyph positions repeat the pen rules
// of measureCharacter, so a change in one needs the same change in the other.
bool Renderer::buildRenderText(const harray<RenderLine>& lineList, const harray<FormatTag>& tagList,
                               const planar::Rectangle& rect, RenderText& result)
{
    const GlyphPages& pages = GlyphPages::instance();
    // Remembered so that a refusal during this build can be told from earlier ones.
    const uint64_t refusals = pages.refusals();
    initializeFormatTags(tagList);
    initializeRenderSequences();
    // Quads go straight into result's groups, whose buffers are reused when result was drawn before.
    output = &result;
    result.onPixelGrid = pixelGrid();
    groupCounts[0] = groupCounts[1] = groupCounts[2] = 0;
    currentGroups[0] = currentGroups[1] = currentGroups[2] = -1;
    word.start = 0;
    for (const RenderLine& eachLine : lineList)
    {
        for (const RenderWord& eachWord : eachLine.words)
        {
            // Tag positions count from the start of the text and j from the start of the word.
            // processRenderFormatTags adds word.start to bring them together.
            word.start = eachWord.start;
            float pen = 0.0f;
            const int size = static_cast<int>(eachWord.text.size());
            for (int j = 0; j < size;)
            {
                int bytes = 0;
                code = eachWord.text.codePointAt(j, &bytes);
                // Comes before the glyph lookup because a tag may change the font or the scale.
                // Tags that lay in trimmed spaces or culled lines are caught up on here, as every
                // tag whose position has been passed is applied.
                processRenderFormatTags(j);
                // Steps at least one byte, so a character reported as zero bytes long cannot hold
                // up the loop.
                j += bytes > 0 ? bytes : 1;
                if (pages.refusals() != refusals)
                {
                    // A glyph found no room in the pages: the text is left out whole for this frame.
                    result.textSequences.clear();
                    result.shadowSequences.clear();
                    result.borderSequences.clear();
                    output = nullptr;
                    return false;
                }
                const CharacterDefinition* found = definitionOf(code);
                if (found == nullptr)
                {
                    continue;
                }
                const CharacterDefinition& definition = *found;
                const float s = textScale * tagScale;
                const float inset = definition.margin * s;
                // A negative bearing at the start of a word is held at the word's left edge.
                // Vertically the glyph is centred in the line, and scaled text is centred again:
                // with line height 20 and tag scale 0.5 it moves down by 5.
                planar::Rectangle destination(
                    eachWord.rect.x + std::max(0.0f, pen + definition.bearingX * s) + inset,
                    eachWord.rect.y + (lineHeight - textHeight) * 0.5f + (1.0f - tagScale) * lineHeight * 0.5f + inset,
                    definition.rect.w * s - 2.0f * inset, definition.rect.h * s - 2.0f * inset);
                // Where the bearing was held at the edge, the pen has to make up for it. With
                // bearing -2, advance 10, scale 1 and pen 0, the glyph starts at 0 and the pen
                // moves by 12.
                pen += -(definition.bearingX * s) > pen ? (definition.advance - definition.bearingX) * s
                                                        : definition.advance * s;
                if (font == nullptr)
                {
                    continue;
                }
                // The glyph is cut against this rectangle first and raised by offsetY * s
                // afterwards, so the bottom edge is lowered by the same amount to match.
                const planar::Rectangle clip(rect.x, rect.y, rect.w, rect.h + definition.offsetY * s);
                RenderRectangle area;
                // The quad loses filterMargin on each side while the margin grows by the same
                // amount, so texels and pixels still match one to one: a quad 10 wide with a
                // filter margin of 1 becomes 8 wide. At other scales or between pixels the edge
                // texels are needed for filtering. The change is made on a copy because the
                // definition belongs to the font.
                if (result.onPixelGrid && definition.filterMargin > 0.0f && s == 1.0f &&
                    onWholePixels(destination, definition.offsetY))
                {
                    // Fewer pixels for the rasteriser, the same pixels on screen.
                    CharacterDefinition tight = definition;
                    tight.margin += definition.filterMargin;
                    const float trim = definition.filterMargin;
                    area = Font::getCharacterRect(clip, tight, texture,
                                                  planar::Rectangle(destination.x + trim, destination.y + trim,
                                                                    destination.w - 2.0f * trim,
                                                                    destination.h - 2.0f * trim));
                }
                else
                {
                    area = Font::getCharacterRect(clip, definition, texture, destination);
                }
                area.dest.y -= definition.offsetY * s;
                addQuad(0, area);
                // Effect copies are moved from the glyph's already cut area and are not cut again.
                // Their offsets grow with the text scale.
                if (effect == EffectShadow)
                {
                    RenderRectangle shadow = area;
                    shadow.dest.x += shadowOffset.x * s;
                    shadow.dest.y += shadowOffset.y * s;
                    addQuad(1, shadow);
                }
                else if (effect == EffectBorder)
                {
                    for (const planar::Vector2& direction : borderDirections)
                    {
                        RenderRectangle border = area;
                        border.dest.x += borderOffset * s * direction.x;
                        border.dest.y += borderOffset * s * direction.y;
                        addQuad(2, border);
                    }
                }
            }
        }
    }
    // Cuts off groups left from an earlier, larger build, which would otherwise be drawn with this
    // text.
    result.textSequences.resize(groupCounts[0]);
    result.shadowSequences.resize(groupCounts[1]);
    result.borderSequences.resize(groupCounts[2]);
    output = nullptr;
    return true;
}

// Merges sequences while keeping the order in which the groups first appear. For page A, page B,
// page A in one colour, the result is A with the vertices of the first and third, then B. A merged
// group keeps the alpha of its first sequence.
harray<RenderSequence> Renderer::optimizeSequences(harray<RenderSequence> sequences)
{
    // Each sequence joins the first earlier one of its texture and red, green and blue; the groups are few.
    harray<RenderSequence> result;
    for (RenderSequence& sequence : sequences)
    {
        RenderSequence* group = nullptr;
        for (RenderSequence& candidate : result)
        {
            if (candidate.texture == sequence.texture && candidate.color.r == sequence.color.r &&
                candidate.color.g == sequence.color.g && candidate.color.b == sequence.color.b)
            {
                group = &candidate;
                break;
            }
        }
        if (group == nullptr)
        {
            result.add(std::move(sequence));
        }
        else
        {
            group->vertices.insert(group->vertices.end(), sequence.vertices.begin(), sequence.vertices.end());
        }
    }
    return result;
}

// Shadow goes first, then border, then text, so the text ends up on top. Only the alpha of color
// is used here, as its red, green and blue are already in the sequences. At alpha 128 an opaque
// shadow is drawn at about 128, while a border fades with the square, to about 64.
void Renderer::drawRenderText(const RenderText& renderText, const lumen::Color& color)
{
    const float ca = static_cast<float>(color.a);
    for (const RenderSequence& sequence : renderText.shadowSequences)
    {
        drawRenderSequence(sequence, lumen::Color(sequence.color.r, sequence.color.g, sequence.color.b,
                                                  static_cast<unsigned char>(ca * alphaFactor * sequence.color.a)));
    }
    for (const RenderSequence& sequence : renderText.borderSequences)
    {
        drawRenderSequence(sequence, lumen::Color(sequence.color.r, sequence.color.g, sequence.color.b,
                                                  static_cast<unsigned char>(sequence.color.a * (ca * alphaFactor) *
                                                                             (ca * alphaFactor))));
    }
    for (const RenderSequence& sequence : renderText.textSequences)
    {
        drawRenderSequence(sequence, lumen::Color(sequence.color.r, sequence.color.g, sequence.color.b, color.a));
    }
}

// Draws one group with one call. A main render system must exist by the time there is something
// visible to draw.
void Renderer::drawRenderSequence(const RenderSequence& sequence, const lumen::Color& color)
{
    if (sequence.vertices.size() == 0 || sequence.texture == nullptr || color.a == 0)
    {
        return;
    }
    lumen::RenderSystem* system = lumen::mainRenderSystem;
    system->setTexture(sequence.texture);
    // Alpha-only textures need their own colour mode. It is set back to the default after the
    // draw, so whatever is drawn next does not inherit it.
    system->setTextureColorMode(sequence.texture->getFormat() == lumen::Image::FORMAT_ALPHA ? lumen::ColorMode::AlphaMap
                                                                                            : lumen::ColorMode::Default,
                                1.0f);
    // render takes a pointer to writable vertices, while the sequence may belong to a cached text.
    // The call must leave them unchanged, or later draws of that text would change too.
    lumen::TexturedVertex* data = const_cast<lumen::TexturedVertex*>(sequence.vertices.data());
    if (color == lumen::Color(255, 255, 255, 255))
    {
        system->render(lumen::RenderOperation::TriangleList, data, sequence.vertices.size());
    }
    else
    {
        system->render(lumen::RenderOperation::TriangleList, data, sequence.vertices.size(), color);
    }
    system->setTextureColorMode(lumen::ColorMode::Default, 1.0f);
}

} // namespace scrib
