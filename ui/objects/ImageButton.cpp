// lumenui::ImageButton: an image box that acts as a button, with images for the normal, hover, pushed and
// disabled states.
#include "ui/objects/ImageButton.h"

#include "ui/BaseImage.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/Image.h"
#include "ui/lumenui.h"

namespace lumenui
{

// Picks one of four images by the button's state and turns input into events. The inherited image
// pointer is what gets drawn; update chooses it anew from the normal, hover, pushed and disabled
// slots, while the inherited imageName goes on naming the normal image. ButtonBase decides about
// hover, press and click, and the handlers here trigger the matching events afterwards. Where a
// state has no image of its own, _draw darkens or brightens the one shown.
ImageButton::ImageButton(const stratum::String& name) : ImageBox(name), ButtonBase()
{
}

// Image pointers are shared with the original, and hover and press carry over, so a clone made
// during a press starts out pushed.
ImageButton::ImageButton(const ImageButton& other)
    : ImageBox(other), ButtonBase(other), normalImage(other.normalImage), hoverImage(other.hoverImage),
      pushedImage(other.pushedImage), disabledImage(other.disabledImage), normalImageName(other.normalImageName),
      hoverImageName(other.hoverImageName), pushedImageName(other.pushedImageName),
      disabledImageName(other.disabledImageName)
{
}

ImageButton::~ImageButton() = default;

ImageButton* ImageButton::clone() const
{
    return new ImageButton(*this);
}

stratum::String ImageButton::getClassName() const
{
    return "ImageButton";
}

Object* ImageButton::createInstance(const stratum::String& name)
{
    return new ImageButton(name);
}

harray<PropertyDescription> ImageButton::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("pushed_image", PropertyDescription::STRING);
        own += PropertyDescription("hover_image", PropertyDescription::STRING);
        own += PropertyDescription("disabled_image", PropertyDescription::STRING);
    }
    return ImageBox::getPropertyDescriptions() + own;
}

stratum::String ImageButton::getProperty(const stratum::String& name)
{
    if (name == "pushed_image")
    {
        return pushedImageName;
    }
    if (name == "hover_image")
    {
        return hoverImageName;
    }
    if (name == "disabled_image")
    {
        return disabledImageName;
    }
    const stratum::String value = ButtonBase::getProperty(name);
    // An empty answer from the mix-in means it does not know the property, so the image box is
    // asked next.
    return value != "" ? value : ImageBox::getProperty(name);
}

bool ImageButton::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "pushed_image")
    {
        trySetPushedImageByName(value);
        return true;
    }
    if (name == "hover_image")
    {
        trySetHoverImageByName(value);
        return true;
    }
    if (name == "disabled_image")
    {
        trySetDisabledImageByName(value);
        return true;
    }
    return ButtonBase::setProperty(name, value) || ImageBox::setProperty(name, value);
}

BaseImage* ImageButton::getImage() const
{
    // The normal image is returned even while another state's image is on screen.
    return normalImage;
}

void ImageButton::setImage(BaseImage* value)
{
    // Runs first because it sizes an unset rectangle and works out imageName, which is copied
    // below.
    ImageBox::setImage(value);
    normalImage = value;
    normalImageName = imageName;
}

void ImageButton::setPushedImage(BaseImage* value)
{
    // Only the slot and its name are handed over, so unlike setImage this leaves the button's
    // rectangle and pivot alone.
    imageSlot::set(pushedImage, pushedImageName, value);
}

void ImageButton::setHoverImage(BaseImage* value)
{
    imageSlot::set(hoverImage, hoverImageName, value);
}

void ImageButton::setDisabledImage(BaseImage* value)
{
    imageSlot::set(disabledImage, disabledImageName, value);
}

void ImageButton::setPushedImageByName(const stratum::String& name)
{
    imageSlot::setByName(dataset, pushedImage, pushedImageName, name);
}

void ImageButton::setHoverImageByName(const stratum::String& name)
{
    imageSlot::setByName(dataset, hoverImage, hoverImageName, name);
}

void ImageButton::setDisabledImageByName(const stratum::String& name)
{
    imageSlot::setByName(dataset, disabledImage, disabledImageName, name);
}

bool ImageButton::trySetPushedImageByName(const stratum::String& name)
{
    return imageSlot::trySetByName(dataset, pushedImage, pushedImageName, name);
}

bool ImageButton::trySetHoverImageByName(const stratum::String& name)
{
    return imageSlot::trySetByName(dataset, hoverImage, hoverImageName, name);
}

bool ImageButton::trySetDisabledImageByName(const stratum::String& name)
{
    return imageSlot::trySetByName(dataset, disabledImage, disabledImageName, name);
}

void ImageButton::update(float timeDelta)
{
    // Hover and press must be current before the image is chosen from them.
    updateHover();
    // The normal image is the fallback for every state without its own.
    BaseImage* shown = normalImage;
    if (!isDerivedEnabled())
    {
        if (disabledImage != nullptr)
        {
            shown = disabledImage;
        }
    }
    else if (hovered)
    {
        if (pushed)
        {
            // Without a pushed image a pressed button shows the normal one, not the hover image;
            // _draw then darkens it.
            shown = pushedImage != nullptr ? pushedImage : shown;
        }
        else if (hoverImage != nullptr && hoverEffectEnabled)
        {
            shown = hoverImage;
        }
    }
    // Overwritten on each update, so a value put straight into image lasts only until the next
    // one. The name is left alone, since trySetImageByName compares with it.
    image = shown;
    Object::update(timeDelta);
}

bool ImageButton::_releaseImages(const ImagesGoing& going)
{
    const bool released = ImageBox::_releaseImages(going);
    // Kept left of || so that the four slots are always handled, whatever the base released.
    return imageSlot::release({{normalImage, normalImageName},
                               {hoverImage, hoverImageName},
                               {pushedImage, pushedImageName},
                               {disabledImage, disabledImageName}},
                              going) ||
           released;
}

harray<BaseImage*> ImageButton::_getUsedImages()
{
    return ImageBox::_getUsedImages() + harray<BaseImage*>({normalImage, pushedImage, hoverImage, disabledImage});
}

void ImageButton::_draw()
{
    const planar::Rectangle drawRect = getDrawRect();
    if (!isDerivedEnabled() && disabledImage != nullptr)
    {
        // The disabled image is already the dimmed look.
        const bool dimmed = useDisabledAlpha;
        // Switched off just while the colour is worked out, then put back, so the object's setting
        // survives the draw.
        useDisabledAlpha = false;
        const lumen::Color color = getDrawColor();
        useDisabledAlpha = dimmed;
        disabledImage->draw(drawRect, color);
        return;
    }
    // Asks for the cursor itself, not for hovered: a button pressed through focus with the cursor
    // elsewhere is drawn without darkening.
    if (pushed && pushedImage == nullptr && isCursorInside())
    {
        if (image != nullptr)
        {
            lumen::Color color = getDrawColor();
            // Three quarters of each colour channel, rounded down: 255 becomes 191. Alpha is
            // untouched, so the button darkens without turning more transparent.
            color.r = static_cast<unsigned char>(color.r * 0.75f);
            color.g = static_cast<unsigned char>(color.g * 0.75f);
            color.b = static_cast<unsigned char>(color.b * 0.75f);
            image->draw(drawRect, color);
        }
        return;
    }
    ImageBox::_draw();
    // Null when there is no image or it is another kind of BaseImage; the highlight needs Image
    // for its blend mode.
    Image* highlighted = dynamic_cast<Image*>(image);
    if (isDerivedEnabled() && hovered && !pushed && hoverImage == nullptr && hoverEffectEnabled &&
        highlighted != nullptr)
    {
        lumen::Color color = getDrawColor();
        // A second, additive pass at a quarter of the alpha (255 becomes 63) brightens the image
        // already drawn.
        color.a = static_cast<unsigned char>(color.a * 0.25f);
        const lumen::BlendMode blendMode = highlighted->getBlendMode();
        highlighted->setBlendMode(lumen::BlendMode::Add);
        highlighted->draw(drawRect, color);
        // The blend mode belongs to the image, which other objects may draw too, so it must be
        // restored.
        highlighted->setBlendMode(blendMode);
    }
}

bool ImageButton::_onMouseDown(int keyCode)
{
    if (!ButtonBase::_onMouseDown(keyCode))
    {
        return false;
    }
    // Triggered after pushed is set, so a handler already sees the button as pressed.
    triggerEvent(Event::MouseDown, keyCode);
    return true;
}

// The caller passes in ButtonBase's decision, so hover is refreshed and pushed cleared before any
// event goes out. The up event comes before the click event, and as the click is already decided,
// an up handler that changes the button's state does not withdraw it. An empty codeText selects
// the overload that takes the key code; otherwise the text is sent.
bool ImageButton::release(bool click, const stratum::String& upEvent, const stratum::String& clickEvent,
                          int keyCode, const stratum::String& codeText)
{
    bool up = false;
    if (hovered)
    {
        up = codeText == "" ? triggerEvent(upEvent, keyCode) : triggerEvent(upEvent, codeText, nullptr);
    }
    if (!click)
    {
        // Released over the button without a press that began on it: the result is that of the up
        // event, or false when not hovered.
        return up;
    }
    if (codeText == "")
    {
        triggerEvent(clickEvent, keyCode);
    }
    else
    {
        triggerEvent(clickEvent, codeText, nullptr);
    }
    return true;
}

bool ImageButton::_onMouseUp(int keyCode)
{
    // The empty text makes both events carry the key code as a number.
    return release(ButtonBase::_onMouseUp(keyCode), Event::MouseUp, Event::Click, keyCode, "");
}

void ImageButton::_onMouseCancel(int keyCode)
{
    // No up or click event follows a cancelled press; only a hover change may be reported.
    ButtonBase::_onMouseCancel(keyCode);
}

bool ImageButton::_onMouseMove()
{
    return ButtonBase::_onMouseMove();
}

bool ImageButton::_onButtonDown(int buttonCode)
{
    if (!ButtonBase::_onButtonDown(buttonCode))
    {
        return false;
    }
    triggerEvent(Event::ButtonDown, stratum::String(buttonCode), nullptr);
    return true;
}

bool ImageButton::_onButtonUp(int buttonCode)
{
    // Controller codes travel as text, as they do in _onButtonDown.
    return release(ButtonBase::_onButtonUp(buttonCode), Event::ButtonUp, Event::ButtonTrigger, buttonCode,
                   stratum::String(buttonCode));
}

} // namespace lumenui
