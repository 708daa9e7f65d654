// lumenui::ToggleButton and lumenui::OptionButton: image buttons with an on/off state; at most one option button
// among its siblings is on.
#include "ui/widgets/ToggleButton.h"

#include <utility>

#include "base/hlog.h"
#include "ui/BaseImage.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"

namespace lumenui
{

// Keeps an on/off flag on top of an image button and a second set of four images for the on state.
// Updating and drawing run the base button's own code through _withStateImages, which lends it the
// toggled images while the flag is set. A mouse release that the base accepts goes through the
// virtual turnOn and turnOff, and OptionButton overrides these to clear its siblings and to refuse
// being switched off. Each toggled image is held as a pointer together with a name: drawing uses
// the pointer, the properties read the name.
ToggleButton::ToggleButton(const stratum::String& name) : ImageButton(name)
{
}

// The image pointers are copied, not the images, so the copy shows the same images as the original
// and starts in the same state.
ToggleButton::ToggleButton(const ToggleButton& other)
    : ImageButton(other), toggled(other.toggled), toggledImage(other.toggledImage),
      toggledHoverImage(other.toggledHoverImage), toggledPushedImage(other.toggledPushedImage),
      toggledDisabledImage(other.toggledDisabledImage), toggledImageName(other.toggledImageName),
      toggledHoverImageName(other.toggledHoverImageName), toggledPushedImageName(other.toggledPushedImageName),
      toggledDisabledImageName(other.toggledDisabledImageName)
{
}

ToggleButton::~ToggleButton() = default;

ToggleButton* ToggleButton::clone() const
{
    return new ToggleButton(*this);
}

stratum::String ToggleButton::getClassName() const
{
    return "ToggleButton";
}

Object* ToggleButton::createInstance(const stratum::String& name)
{
    return new ToggleButton(name);
}

harray<PropertyDescription> ToggleButton::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("toggled", PropertyDescription::BOOL);
        own += PropertyDescription("toggled_image", PropertyDescription::STRING);
        own += PropertyDescription("toggled_hover_image", PropertyDescription::STRING);
        own += PropertyDescription("toggled_pushed_image", PropertyDescription::STRING);
        own += PropertyDescription("toggled_disabled_image", PropertyDescription::STRING);
    }
    return ImageButton::getPropertyDescriptions() + own;
}

stratum::String ToggleButton::getProperty(const stratum::String& name)
{
    if (name == "toggled")
    {
        return toggled ? "1" : "0";
    }
    if (name == "toggled_image")
    {
        return toggledImageName;
    }
    if (name == "toggled_hover_image")
    {
        return toggledHoverImageName;
    }
    if (name == "toggled_pushed_image")
    {
        return toggledPushedImageName;
    }
    if (name == "toggled_disabled_image")
    {
        return toggledDisabledImageName;
    }
    return ImageButton::getProperty(name);
}

bool ToggleButton::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "toggled")
    {
        toggled = value.toBool();
    }
    else if (name == "toggled_image")
    {
        // The helper's answer is dropped: a known property name returns true even when the image
        // did not change.
        trySetToggledImageByName(value);
    }
    else if (name == "toggled_hover_image")
    {
        trySetToggledHoverImageByName(value);
    }
    else if (name == "toggled_pushed_image")
    {
        trySetToggledPushedImageByName(value);
    }
    else if (name == "toggled_disabled_image")
    {
        trySetToggledDisabledImageByName(value);
    }
    else
    {
        return ImageButton::setProperty(name, value);
    }
    return true;
}

void ToggleButton::turnOn()
{
    toggled = true;
}

void ToggleButton::turnOff()
{
    toggled = false;
}

void ToggleButton::setToggledImage(BaseImage* value)
{
    imageSlot::set(toggledImage, toggledImageName, value);
}

void ToggleButton::setToggledHoverImage(BaseImage* value)
{
    imageSlot::set(toggledHoverImage, toggledHoverImageName, value);
}

void ToggleButton::setToggledPushedImage(BaseImage* value)
{
    imageSlot::set(toggledPushedImage, toggledPushedImageName, value);
}

void ToggleButton::setToggledDisabledImage(BaseImage* value)
{
    imageSlot::set(toggledDisabledImage, toggledDisabledImageName, value);
}

void ToggleButton::setToggledImageByName(const stratum::String& name)
{
    imageSlot::setByName(dataset, toggledImage, toggledImageName, name);
}

void ToggleButton::setToggledHoverImageByName(const stratum::String& name)
{
    imageSlot::setByName(dataset, toggledHoverImage, toggledHoverImageName, name);
}

void ToggleButton::setToggledPushedImageByName(const stratum::String& name)
{
    imageSlot::setByName(dataset, toggledPushedImage, toggledPushedImageName, name);
}

void ToggleButton::setToggledDisabledImageByName(const stratum::String& name)
{
    imageSlot::setByName(dataset, toggledDisabledImage, toggledDisabledImageName, name);
}

bool ToggleButton::trySetToggledImageByName(const stratum::String& name)
{
    return imageSlot::trySetByName(dataset, toggledImage, toggledImageName, name);
}

bool ToggleButton::trySetToggledHoverImageByName(const stratum::String& name)
{
    return imageSlot::trySetByName(dataset, toggledHoverImage, toggledHoverImageName, name);
}

bool ToggleButton::trySetToggledPushedImageByName(const stratum::String& name)
{
    return imageSlot::trySetByName(dataset, toggledPushedImage, toggledPushedImageName, name);
}

bool ToggleButton::trySetToggledDisabledImageByName(const stratum::String& name)
{
    return imageSlot::trySetByName(dataset, toggledDisabledImage, toggledDisabledImageName, name);
}

// Defined here rather than in the header, which is enough because update and _draw, its only
// callers, are in the same source file.
template <typename F> void ToggleButton::_withStateImages(F operation)
{
    if (!toggled)
    {
        operation();
        return;
    }
    BaseImage* saved[] = {normalImage, hoverImage, pushedImage, disabledImage};
    // An unset toggled image puts null in its slot; the normal image is not kept as a substitute.
    normalImage = toggledImage;
    hoverImage = toggledHoverImage;
    pushedImage = toggledPushedImage;
    disabledImage = toggledDisabledImage;
    operation();
    // The normal images go back afterwards, or the off state would show the toggled ones. Whatever
    // the operation assigned to these four slots is overwritten here.
    normalImage = saved[0];
    hoverImage = saved[1];
    pushedImage = saved[2];
    disabledImage = saved[3];
}

void ToggleButton::update(float timeDelta)
{
    // The same swap as in _draw, so the base works on one set of images in both.
    _withStateImages([this, timeDelta] { ImageButton::update(timeDelta); });
}

void ToggleButton::_draw()
{
    _withStateImages([this] { ImageButton::_draw(); });
}

bool ToggleButton::_releaseImages(const ImagesGoing& going)
{
    // Called first and kept in a local: inside the || expression the base call would be skipped
    // once the toggled slots had released something.
    const bool released = ImageButton::_releaseImages(going);
    return imageSlot::release({{toggledImage, toggledImageName},
                               {toggledHoverImage, toggledHoverImageName},
                               {toggledPushedImage, toggledPushedImageName},
                               {toggledDisabledImage, toggledDisabledImageName}},
                              going) ||
           released;
}

harray<BaseImage*> ToggleButton::_getUsedImages()
{
    // The toggled images are listed in the off state too, and an unset one adds a null entry.
    return ImageButton::_getUsedImages() +
           harray<BaseImage*>({toggledImage, toggledPushedImage, toggledHoverImage, toggledDisabledImage});
}

bool ToggleButton::_onMouseUp(int keyCode)
{
    // When the base does not accept the release, the state stays as it is.
    if (!ImageButton::_onMouseUp(keyCode))
    {
        return false;
    }
    if (toggled)
    {
        // A virtual call: for an OptionButton that is on, this ends in its refusing turnOff, and
        // the release still counts as handled.
        turnOff();
    }
    else
    {
        turnOn();
    }
    return true;
}

OptionButton::OptionButton(const stratum::String& name) : ToggleButton(name)
{
}

OptionButton::OptionButton(const OptionButton& other) = default;

OptionButton::~OptionButton() = default;

OptionButton* OptionButton::clone() const
{
    return new OptionButton(*this);
}

stratum::String OptionButton::getClassName() const
{
    return "OptionButton";
}

Object* OptionButton::createInstance(const stratum::String& name)
{
    return new OptionButton(name);
}

stratum::String OptionButton::getProperty(const stratum::String& name)
{
    if (name == "option_count")
    {
        int count = 0;
        if (parent != nullptr)
        {
            for (Object* sibling : parent->getChildObjects())
            {
                // The cast also matches classes derived from OptionButton. Three option buttons
                // and one plain button under a parent give "3".
                if (dynamic_cast<OptionButton*>(sibling) != nullptr)
                {
                    ++count;
                }
            }
        }
        return stratum::String(count);
    }
    return ToggleButton::getProperty(name);
}

void OptionButton::turnOn()
{
    if (parent != nullptr)
    {
        for (Object* sibling : parent->getChildObjects())
        {
            OptionButton* option = dynamic_cast<OptionButton*>(sibling);
            if (option != nullptr && option != this)
            {
                // Siblings are switched off by writing the flag, as OptionButton::turnOff would
                // refuse. The search covers direct children of the same parent only, so option
                // buttons under another parent form a group of their own.
                option->toggled = false;
            }
        }
    }
    // Reached without a parent too; there are then no siblings to clear.
    toggled = true;
}

void OptionButton::turnOff()
{
    // The flag stays set, so a group with one button on keeps it on when that button is clicked.
    stratum::Log::debugFormatted(logTag, "Turning off option button '%s' manually is forbidden.", name.c_str());
}

} // namespace lumenui
