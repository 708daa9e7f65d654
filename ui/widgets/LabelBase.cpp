// lumenui::LabelBase: the text carried by labels and text buttons.
#include "ui/widgets/LabelBase.h"

#include "base/hlog.h"
#include "platform/RenderSystem.h"
#include "platform/lumenUtil.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/PropertyText.h"
#include "ui/lumenui.h"

namespace lumenui
{

namespace
{

// Keeps a text in step with its key, maps the text properties to and from strings, and draws the
// result. Literal text enters through setText, which drops the key; keyed text enters through
// setTextKey, which fetches it from the dataset, passes it to setText and then stores the key
// again. A localisation change repeats the keyed path. Drawing happens in two steps, background
// and text, where effects and switched-off formatting become tags put in front of the text. The
// index of a word in this table is the value kept in the effect field.
const char* const effectWords[] = {"none", "shadow", "border"};

void warnUnsupported(const char* property, const stratum::String& value)
{
    stratum::Log::warning(logTag, stratum::String("'") + property + "=' does not support value '" + value + "'.");
}

} // namespace

LabelBase::LabelBase() = default;

LabelBase::~LabelBase() = default;

void LabelBase::setText(const stratum::String& value)
{
    // Compared before the assignment, since afterwards the two would always be equal.
    const bool changed = value != text;
    text = value;
    // Cleared before the event, so a TextChanged handler already sees the text without a key.
    textKey = "";
    if (changed)
    {
        triggerEvent(Event::TextChanged, nullptr);
    }
}

void LabelBase::setTextKey(const stratum::String& newKey)
{
    // A copy: the key may be textKey itself, which setText clears.
    const stratum::String key = newKey;
    // Must be taken before setText, which empties textKey and would make any non-empty key look
    // new.
    const bool changed = key != textKey;
    Dataset* owner = getDataset();
    if (owner != nullptr)
    {
        setText(owner->getTextFromKey(key));
    }
    // Stored only after setText has cleared it. A TextChanged handler run from setText therefore
    // sees an empty key, while a TextKeyChanged handler sees the new one.
    textKey = key;
    if (changed)
    {
        triggerEvent(Event::TextKeyChanged, nullptr);
    }
}

bool LabelBase::trySetTextKey(const stratum::String& key)
{
    // Unlike setTextKey, which fetches the text again even for the same key, this stops early and
    // leaves the text alone.
    if (key == textKey)
    {
        return false;
    }
    setTextKey(key);
    return true;
}

void LabelBase::notifyEvent(const stratum::String& type, EventArgs*)
{
    // A text without a key is literal and must survive a language change, so it is skipped. For a
    // keyed text the same key is set again: the text is fetched anew and TextChanged fires if it
    // differs, but TextKeyChanged does not.
    if (type == Event::LocalizationChanged && textKey != "")
    {
        setTextKey(textKey);
    }
}

harray<PropertyDescription> LabelBase::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    // The list is shared by all instances and filled on the first call only; without this check
    // every call would append the entries again.
    if (own.empty())
    {
        using P = PropertyDescription;
        const std::pair<const char*, P::Type> entries[] = {{"font", P::STRING},
                                                           {"text", P::STRING},
                                                           {"text_key", P::STRING},
                                                           {"horz_formatting", P::ENUM},
                                                           {"vert_formatting", P::ENUM},
                                                           {"text_color", P::COLOR},
                                                           {"effect", P::ENUM},
                                                           {"text_offset", P::VECTOR2},
                                                           {"text_offset_x", P::FLOAT},
                                                           {"text_offset_y", P::FLOAT},
                                                           {"background_color", P::COLOR},
                                                           {"background_border", P::BOOL}};
        for (const auto& [name, type] : entries)
        {
            own += PropertyDescription(name, type);
        }
    }
    return own;
}

stratum::String LabelBase::getProperty(const stratum::String& name)
{
    if (name == "font")
    {
        return font;
    }
    if (name == "text")
    {
        return text;
    }
    if (name == "text_key")
    {
        return textKey;
    }
    if (name == "horz_formatting")
    {
        return scrib::horizontalName(horzFormatting);
    }
    if (name == "vert_formatting")
    {
        return scrib::verticalName(vertFormatting);
    }
    if (name == "text_color")
    {
        return textColor.hex();
    }
    if (name == "effect")
    {
        // setEffect accepts any integer, so the range is checked before indexing the table: 2
        // gives "border", 7 gives "none". An effect colour, when in use, follows after a colon,
        // the form that setEffectText reads back.
        const stratum::String word = effect >= 0 && effect <= 2 ? effectWords[effect] : "none";
        return useEffectColor ? word + ":" + effectColor.hex() : word;
    }
    if (name == "text_offset")
    {
        return lumen::vector2ToString(textOffset);
    }
    if (name == "text_offset_x")
    {
        return floatText(textOffset.x);
    }
    if (name == "text_offset_y")
    {
        return floatText(textOffset.y);
    }
    if (name == "background_color")
    {
        return backgroundColor.hex();
    }
    if (name == "background_border")
    {
        return backgroundBorder ? "1" : "0";
    }
    return "";
}

bool LabelBase::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "font")
    {
        font = value;
    }
    else if (name == "text")
    {
        setText(value);
    }
    else if (name == "text_key")
    {
        setTextKey(value);
    }
    else if (name == "horz_formatting")
    {
        if (!scrib::horizontalFromName(value, horzFormatting))
        {
            warnUnsupported("horz_formatting", value);
            return false;
        }
    }
    else if (name == "vert_formatting")
    {
        if (!scrib::verticalFromName(value, vertFormatting))
        {
            warnUnsupported("vert_formatting", value);
            return false;
        }
    }
    else if (name == "text_color")
    {
        textColor = lumen::Color(value.c_str());
    }
    else if (name == "effect")
    {
        return setEffectText(value);
    }
    else if (name == "text_offset")
    {
        textOffset = lumen::stringToVector2(value);
    }
    else if (name == "text_offset_x")
    {
        textOffset.x = value.toFloat();
    }
    else if (name == "text_offset_y")
    {
        textOffset.y = value.toFloat();
    }
    else if (name == "background_color")
    {
        backgroundColor = lumen::Color(value.c_str());
    }
    else if (name == "background_border")
    {
        const stratum::String lower = value.lowerCase();
        // Everything except an empty value, "0" and "false" in any letter case turns the border
        // on, so "no" does too.
        backgroundBorder = !(lower == "" || lower == "0" || lower == "false");
    }
    else
    {
        return false;
    }
    return true;
}

// Reads an effect word with an optional colour after a colon. "shadow:FF0000" splits into two
// parts, giving effect 1 with its own colour; plain "shadow" gives effect 1 without one. Parts
// after the second are ignored.
bool LabelBase::setEffectText(const stratum::String& value)
{
    // Reset up front, so an empty value means no effect, and an unknown word leaves none behind
    // rather than the previous effect.
    effect = 0;
    useEffectColor = false;
    const harray<stratum::String> parts = value.split(":", -1, true);
    if (parts.size() == 0)
    {
        return true;
    }
    int found = -1;
    for (int k = 0; k < 3; ++k)
    {
        if (parts[0] == effectWords[k])
        {
            found = k;
        }
    }
    if (found < 0)
    {
        warnUnsupported("effect", parts[0]);
        return false;
    }
    effect = found;
    if (parts.size() > 1)
    {
        const stratum::String& modifier = parts[1];
        // Checked before the colour is built, because malformed colours throw. Six or eight hex
        // digits pass; "shadow:red" is refused with false, yet the shadow set just above stays on,
        // without a colour of its own.
        if (!modifier.isHex() || (modifier.size() != 6 && modifier.size() != 8))
        {
            stratum::Log::warning(logTag, "'effect=' is using invalid color modifier '" + modifier + "'.");
            return false;
        }
        useEffectColor = true;
        effectColor = lumen::Color(modifier.c_str());
    }
    return true;
}

lumen::Color LabelBase::_getBackgroundDrawColor(const lumen::Color& drawColor) const
{
    lumen::Color result = backgroundColor;
    // The draw alpha is scaled to 0..1 and multiplied by the background alpha, dropping the
    // fraction: 128 and 200 give 100.39, stored as 100.
    result.a = static_cast<unsigned char>(drawColor.a * (1.0f / 255.0f) * backgroundColor.a);
    return result;
}

void LabelBase::_drawLabelBackground(const planar::Rectangle& rect, const lumen::Color& drawColor,
                                     const lumen::Color& backgroundDrawColor)
{
    // A fully transparent background skips the border as well, so the border flag has no visible
    // effect with the default background colour.
    if (backgroundDrawColor.a == 0)
    {
        return;
    }
    lumen::RenderSystem::drawFilledRect(rect, backgroundDrawColor);
    if (backgroundBorder)
    {
        // The outline takes red, green and blue from the draw colour but the alpha of the
        // background, so both fade together.
        lumen::RenderSystem::drawRect(rect, lumen::Color(drawColor.r, drawColor.g, drawColor.b, backgroundDrawColor.a));
    }
}

void LabelBase::_drawLabel(const planar::Rectangle& rect, const lumen::Color& drawColor)
{
    if (text == "" || scrib::mainRenderer == nullptr)
    {
        return;
    }
    // With formatting off the text is prefixed with "[-]". The effect tag is added afterwards and
    // so ends up before it: "Hi" with effect 1 becomes "[s][-]Hi".
    stratum::String tagged = textFormatting ? text : "[-]" + text;
    // Empty without an effect colour, which leaves the plain tags "[s]" and "[b]"; otherwise the
    // colour's hex form follows a colon inside the tag.
    const stratum::String suffix = useEffectColor ? ":" + effectColor.hex() : stratum::String();
    if (effect == 1)
    {
        tagged = "[s" + suffix + "]" + tagged;
    }
    else if (effect == 2)
    {
        tagged = "[b" + suffix + "]" + tagged;
    }
    // The offset is passed negated, so a text offset of (3, 5) reaches the renderer as (-3, -5).
    // The text colour is multiplied by the draw colour, which lets the object's own colour tint
    // it.
    scrib::mainRenderer->drawText(font, tagged, horzFormatting, vertFormatting, drawColor * textColor, rect,
                                  planar::Vector2(-textOffset.x, -textOffset.y));
}

} // namespace lumenui
