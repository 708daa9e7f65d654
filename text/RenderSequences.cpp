// The renderer's drawing: quads for text, shadow and border grouped into sequences, drawn per texture and colour.
#include <algorithm>
#include <cmath>

#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "text/Font.h"
#include "text/Renderer.h"

namespace scrib
{

namespace
{

// The float nearest 1/255.
constexpr float alphaFactor = 0.003921569f;

const planar::Vector2 borderDirections[] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f},
                                            {0.0f, -1.0f},  {-1.0f, 0.0f}, {1.0f, 0.0f},  {0.0f, 1.0f}};

} // namespace

void Renderer::drawText(const stratum::String& name, const stratum::String& text, Horizontal horizontal,
                        Vertical vertical, const lumen::Color& color, const planar::Rectangle& rect,
                        const planar::Vector2& offset)
{
    cacheEntryText.set(text, name, rect, horizontal, vertical, color, offset);
    // Drawn straight from the cache: a label redrawn every frame copies no vertices.
    const CacheEntryText* cached = textCache->find(cacheEntryText);
    if (cached != nullptr && checkTextures(cached->value))
    {
        drawRenderText(cached->value, color);
        return;
    }
    stratum::String plain = text;
    const harray<FormatTag> tagList = prepareFormatting(plain, name, color);
    harray<RenderLine> lineList;
    cacheEntryLines.set(text, name, rect, horizontal, vertical, color, offset);
    if (linesCache->get(cacheEntryLines))
    {
        lineList = std::move(cacheEntryLines.value);
    }
    else
    {
        lineList = createRenderLines(plain, tagList, horizontal, vertical, rect, offset);
    }
    cacheEntryText.value = createRenderSequences(text, lineList, tagList, rect);
    textCache->add(cacheEntryText);
    textCache->update();
    drawRenderText(cacheEntryText.value, color);
}

bool Renderer::checkTextures(const RenderText& renderText)
{
    for (const harray<RenderSequence>* list :
         {&renderText.textSequences, &renderText.shadowSequences, &renderText.borderSequences})
    {
        for (const RenderSequence& sequence : *list)
        {
            if (sequence.texture != nullptr && !sequence.texture->isLoaded())
            {
                clearCache();
                return false;
            }
        }
    }
    return true;
}

void Renderer::initializeRenderSequences()
{
    textSequences.clear();
    shadowSequences.clear();
    borderSequences.clear();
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

void Renderer::checkSequenceSwitch()
{
    auto check = [this](RenderSequence& sequence, harray<RenderSequence>& list, const lumen::Color& color)
    {
        if (sequence.texture != texture || !(sequence.color == color))
        {
            if (sequence.vertices.size() > 0)
            {
                list.add(std::move(sequence));
                sequence.vertices.clear();
            }
            sequence.texture = texture;
            sequence.color = color;
        }
    };
    check(textSequence, textSequences, textColor);
    check(shadowSequence, shadowSequences, currentShadowColor);
    check(borderSequence, borderSequences, currentBorderColor);
}

void Renderer::addQuad(RenderSequence& sequence, const RenderRectangle& area)
{
    const planar::Rectangle& d = area.dest;
    const planar::Rectangle& s = area.src;
    vertices[0] = {d.x, d.y, 0.0f, s.x, s.y};
    vertices[1] = {d.x + d.w, d.y, 0.0f, s.x + s.w, s.y};
    vertices[2] = {d.x, d.y + d.h, 0.0f, s.x, s.y + s.h};
    vertices[3] = {d.x + d.w, d.y, 0.0f, s.x + s.w, s.y};
    vertices[4] = {d.x + d.w, d.y + d.h, 0.0f, s.x + s.w, s.y + s.h};
    vertices[5] = {d.x, d.y + d.h, 0.0f, s.x, s.y + s.h};
    sequence.vertices.insert(sequence.vertices.end(), vertices, vertices + 6);
}

RenderText Renderer::createRenderSequences(const stratum::String& text, const harray<RenderLine>& lineList,
                                           const harray<FormatTag>& tagList, const planar::Rectangle& rect)
{
    preloadCharacters(tagList.size() > 0 ? tagList[0].data : stratum::String(), text);
    initializeFormatTags(tagList);
    initializeRenderSequences();
    // The lines are walked where they are; the tag processor needs only the current word's start.
    initializeLineProcessing();
    for (const RenderLine& eachLine : lineList)
    {
        for (const RenderWord& eachWord : eachLine.words)
        {
            word.start = eachWord.start;
            float pen = 0.0f;
            const int size = static_cast<int>(eachWord.text.size());
            for (int j = 0; j < size;)
            {
                int bytes = 0;
                code = eachWord.text.codePointAt(j, &bytes);
                processRenderFormatTags(j);
                j += bytes > 0 ? bytes : 1;
                if (characters == nullptr)
                {
                    continue;
                }
                auto found = characters->find(code);
                if (found == characters->end())
                {
                    continue;
                }
                const CharacterDefinition& definition = found->second;
                const float s = textScale * tagScale;
                const float inset = definition.margin * s;
                planar::Rectangle destination(
                    eachWord.rect.x + std::max(0.0f, pen + definition.bearingX * s) + inset,
                    eachWord.rect.y + (lineHeight - textHeight) * 0.5f + (1.0f - tagScale) * lineHeight * 0.5f + inset,
                    definition.rect.w * s - 2.0f * inset, definition.rect.h * s - 2.0f * inset);
                pen += -(definition.bearingX * s) > pen ? (definition.advance - definition.bearingX) * s
                                                        : definition.advance * s;
                if (font == nullptr)
                {
                    continue;
                }
                RenderRectangle area = font->getCharacterRect(
                    planar::Rectangle(rect.x, rect.y, rect.w, rect.h + definition.offsetY * s), code, destination);
                area.dest.y -= definition.offsetY * s;
                addQuad(textSequence, area);
                if (effect == EffectShadow)
                {
                    RenderRectangle shadow = area;
                    shadow.dest.x += shadowOffset.x * s;
                    shadow.dest.y += shadowOffset.y * s;
                    addQuad(shadowSequence, shadow);
                }
                else if (effect == EffectBorder)
                {
                    for (const planar::Vector2& direction : borderDirections)
                    {
                        RenderRectangle border = area;
                        border.dest.x += borderOffset * s * direction.x;
                        border.dest.y += borderOffset * s * direction.y;
                        addQuad(borderSequence, border);
                    }
                }
            }
        }
    }
    if (textSequence.vertices.size() > 0)
    {
        textSequences.add(textSequence);
    }
    if (shadowSequence.vertices.size() > 0)
    {
        shadowSequences.add(shadowSequence);
    }
    if (borderSequence.vertices.size() > 0)
    {
        borderSequences.add(borderSequence);
    }
    RenderText result;
    result.textSequences = optimizeSequences(std::move(textSequences));
    result.shadowSequences = optimizeSequences(std::move(shadowSequences));
    result.borderSequences = optimizeSequences(std::move(borderSequences));
    textSequences.clear();
    shadowSequences.clear();
    borderSequences.clear();
    lines.clear();
    return result;
}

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

void Renderer::drawRenderSequence(const RenderSequence& sequence, const lumen::Color& color)
{
    if (sequence.vertices.size() == 0 || sequence.texture == nullptr || color.a == 0)
    {
        return;
    }
    lumen::RenderSystem* system = lumen::mainRenderSystem;
    system->setTexture(sequence.texture);
    system->setTextureColorMode(sequence.texture->getFormat() == lumen::Image::FORMAT_ALPHA ? lumen::ColorMode::AlphaMap
                                                                                            : lumen::ColorMode::Default,
                                1.0f);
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
