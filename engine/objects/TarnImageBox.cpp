/*
 * Combines an image box with button behaviour and an optional blend mode for drawing. The override
 * is stored as a number, named by words in properties, and put on the image only for the length of
 * one draw. Mouse input reaches the button part only while a click-type handler is registered; the
 * handlers are then triggered from what the button part reports. Properties are offered to the
 * button part before the image box.
 */
#include "engine/objects/TarnImageBox.h"

#include "base/hlog.h"
#include "ui/Event.h"
#include "ui/Image.h"

namespace
{

const char* const BLEND_MODE_OVERRIDE = "blendModeOverride";
// Indexed by the blend mode number.
const char* const BLEND_MODE_WORDS[] = {"default", "alpha", "add", "subtract", "overwrite"};
const int BLEND_MODE_COUNT = static_cast<int>(sizeof(BLEND_MODE_WORDS) / sizeof(BLEND_MODE_WORDS[0]));

// Gives the image back its own blend mode however the draw ends; other objects may show the same image.
class BlendModeRestore
{
public:
    // The image's own mode is read in the initialiser list, before the body replaces it; the
    // destructor depends on that order.
    BlendModeRestore(lumenui::Image* image, lumen::BlendMode drawn) : image(image), own(image->getBlendMode())
    {
        image->setBlendMode(drawn);
    }
    ~BlendModeRestore() { image->setBlendMode(own); }
    BlendModeRestore(const BlendModeRestore&) = delete;
    BlendModeRestore& operator=(const BlendModeRestore&) = delete;

private:
    lumenui::Image* image;
    lumen::BlendMode own;
};

} // namespace

TarnImageBox::TarnImageBox(const stratum::String& name) : lumenui::ImageBox(name), lumenui::ButtonBase() {}

TarnImageBox::TarnImageBox(const TarnImageBox& other)
    : lumenui::ImageBox(other), lumenui::ButtonBase(other), blendModeOverride(other.blendModeOverride)
{
}

TarnImageBox::~TarnImageBox() = default;

TarnImageBox* TarnImageBox::clone() const
{
    return new TarnImageBox(*this);
}

lumenui::Object* TarnImageBox::createInstance(const stratum::String& name)
{
    return new TarnImageBox(name);
}

harray<lumenui::PropertyDescription> TarnImageBox::getPropertyDescriptions() const
{
    static harray<lumenui::PropertyDescription> own;
    if (own.empty())
    {
        own += lumenui::PropertyDescription(BLEND_MODE_OVERRIDE, lumenui::PropertyDescription::ENUM);
    }
    return lumenui::ImageBox::getPropertyDescriptions() + own;
}

stratum::String TarnImageBox::getProperty(const stratum::String& name)
{
    if (name == BLEND_MODE_OVERRIDE)
    {
        // setBlendModeOverride() takes any int, so the number is checked before it indexes the
        // words; 7, for example, reads back as "default".
        const bool known = blendModeOverride >= 0 && blendModeOverride < BLEND_MODE_COUNT;
        return known ? BLEND_MODE_WORDS[blendModeOverride] : BLEND_MODE_WORDS[0];
    }
    // An empty answer from the button part counts as "not mine", and the image box is asked
    // instead.
    const stratum::String value = lumenui::ButtonBase::getProperty(name);
    return value != "" ? value : lumenui::ImageBox::getProperty(name);
}

bool TarnImageBox::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == BLEND_MODE_OVERRIDE)
    {
        for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode)
        {
            if (value == BLEND_MODE_WORDS[mode])
            {
                // The position in the table is the mode number, so "add" stores 2 and "default"
                // stores 0, which turns the override off.
                blendModeOverride = mode;
                return true;
            }
        }
        // The word is refused but the property is known: no second warning from the bases.
        stratum::Log::warningFormatted("tarn", "Value '%s' does not exist for property '%s' in '%s'!", value.c_str(),
                                       name.c_str(), getName().c_str());
        return true;
    }
    return lumenui::ButtonBase::setProperty(name, value) || lumenui::ImageBox::setProperty(name, value);
}

bool TarnImageBox::hasClickEvents() const
{
    return hasEvent(lumenui::Event::Click) || hasEvent(lumenui::Event::MouseDown) ||
           hasEvent(lumenui::Event::MouseUp);
}

void TarnImageBox::_draw()
{
    // Composite images and other kinds have no blend mode of their own to swap.
    lumenui::Image* shared = blendModeOverride != 0 ? dynamic_cast<lumenui::Image*>(image) : nullptr;
    if (shared == nullptr)
    {
        lumenui::ImageBox::_draw();
        return;
    }
    // Must be a named local: it lives until the end of the function, so the image has the override
    // during the draw below and its own mode again afterwards, even if the draw throws.
    const BlendModeRestore restore(shared, static_cast<lumen::BlendMode>(blendModeOverride));
    lumenui::ImageBox::_draw();
}

bool TarnImageBox::_onMouseDown(int keyCode)
{
    // Without handlers the button part is not even told of the press, and false lets it go on to
    // what lies below.
    if (!hasClickEvents() || !lumenui::ButtonBase::_onMouseDown(keyCode))
    {
        return false;
    }
    triggerEvent(lumenui::Event::MouseDown, keyCode);
    return true;
}

bool TarnImageBox::_onMouseUp(int keyCode)
{
    if (!hasClickEvents())
    {
        return false;
    }
    // The button part decides first whether this release completes a click. MouseUp is triggered
    // next, only while hovered, and Click comes last, so a script hears MouseUp before Click.
    const bool click = lumenui::ButtonBase::_onMouseUp(keyCode);
    const bool up = hovered && triggerEvent(lumenui::Event::MouseUp, keyCode);
    if (!click)
    {
        // With no click, the release counts as handled only if triggering MouseUp said so.
        return up;
    }
    triggerEvent(lumenui::Event::Click, keyCode);
    return true;
}

void TarnImageBox::_onMouseCancel(int keyCode)
{
    if (!hasClickEvents())
    {
        return;
    }
    // Handlers hear of the cancel before the button part processes it.
    triggerEvent(lumenui::Event::MouseCancel, keyCode);
    lumenui::ButtonBase::_onMouseCancel(keyCode);
}
