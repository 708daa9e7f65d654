// lumenui::TextImageButton: an image button with a text on it, in a colour of its own for each button state.
#include "ui/widgets/TextImageButton.h"

#include "ui/lumenui.h"

namespace lumenui
{

// Draws an image button and then a label over it, swapping the label's text colour for the one of
// the current state. Property names are tried in turn: the state colours through findStateColor,
// then the label half, then the button half. Setting a state colour also raises its use flag, and
// _draw reads that flag to decide between the state colour and the plain textColor.
TextImageButton::TextImageButton(const stratum::String& name) : ImageButton(name), LabelBase()
{
    text = "TextImageButton: " + name;
}

TextImageButton::TextImageButton(const TextImageButton& other) = default;

TextImageButton::~TextImageButton() = default;

TextImageButton* TextImageButton::clone() const
{
    return new TextImageButton(*this);
}

stratum::String TextImageButton::getClassName() const
{
    return "TextImageButton";
}

Object* TextImageButton::createInstance(const stratum::String& name)
{
    return new TextImageButton(name);
}

Dataset* TextImageButton::getDataset() const
{
    return ImageButton::getDataset();
}

void TextImageButton::notifyEvent(const stratum::String& type, EventArgs* args)
{
    LabelBase::notifyEvent(type, args);
}

bool TextImageButton::triggerEvent(const stratum::String& type, void* userData)
{
    return ImageButton::triggerEvent(type, userData);
}

harray<PropertyDescription> TextImageButton::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("hover_text_color", PropertyDescription::COLOR);
        own += PropertyDescription("pushed_text_color", PropertyDescription::COLOR);
        own += PropertyDescription("disabled_text_color", PropertyDescription::COLOR);
    }
    return LabelBase::getPropertyDescriptions() + ImageButton::getPropertyDescriptions() + own;
}

// Hands out pointers to the members themselves, so getProperty and setProperty share one name
// lookup; on false both pointers are left as they came.
bool TextImageButton::findStateColor(const stratum::String& name, lumen::Color*& color, bool*& used)
{
    if (name == "hover_text_color")
    {
        color = &hoverTextColor, used = &useHoverTextColor;
    }
    else if (name == "pushed_text_color")
    {
        color = &pushedTextColor, used = &usePushedTextColor;
    }
    else if (name == "disabled_text_color")
    {
        color = &disabledTextColor, used = &useDisabledTextColor;
    }
    else
    {
        return false;
    }
    return true;
}

stratum::String TextImageButton::getProperty(const stratum::String& name)
{
    lumen::Color* color = nullptr;
    bool* used = nullptr;
    if (findStateColor(name, color, used))
    {
        return color->hex();
    }
    const stratum::String value = LabelBase::getProperty(name);
    // An empty answer from the label half counts as not found, so a label property that is empty
    // is asked of the button half too.
    return value != "" ? value : ImageButton::getProperty(name);
}

bool TextImageButton::setProperty(const stratum::String& name, const stratum::String& value)
{
    lumen::Color* color = nullptr;
    bool* used = nullptr;
    if (findStateColor(name, color, used))
    {
        *color = lumen::Color(value.c_str());
        *used = true;
        return true;
    }
    return LabelBase::setProperty(name, value) || ImageButton::setProperty(name, value);
}

void TextImageButton::_draw()
{
    ImageButton::_draw();
    const lumen::Color stateless = textColor;
    // A set disabled colour is the disabled look itself; an unset one is halved whatever the object's flag says.
    const bool dimmed = useDisabledAlpha;
    useDisabledAlpha = !useDisabledTextColor;
    const lumen::Color drawColor = getDrawColor();
    useDisabledAlpha = dimmed;
    // getDrawColor is asked again now that the flag is back, so the background follows the
    // object's own flag, while drawColor was taken under the adjusted one.
    lumen::Color background = _getBackgroundDrawColor(getDrawColor());
    if (!isDerivedEnabled())
    {
        if (useDisabledTextColor)
        {
            textColor = disabledTextColor;
        }
    }
    else if (hovered)
    {
        // The cast cuts the fraction off: an alpha of 255 becomes 191.
        background.a = static_cast<unsigned char>(background.a * 0.75f);
        if (pushed)
        {
            // Pushed counts only while hovered. Without a pushed colour the text keeps its plain
            // colour, not the hover one.
            if (usePushedTextColor)
            {
                textColor = pushedTextColor;
            }
        }
        else if (hoverEffectEnabled && useHoverTextColor)
        {
            textColor = hoverTextColor;
        }
    }
    const planar::Rectangle drawRect = getDrawRect();
    _drawLabelBackground(drawRect, drawColor, background);
    _drawLabel(drawRect, drawColor);
    // textColor was only borrowed for the label drawing; left changed, the next frame would take
    // the state colour for the plain one.
    textColor = stateless;
}

} // namespace lumenui
