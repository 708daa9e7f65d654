// lumenui::ToggleButton and lumenui::OptionButton: image buttons with an on/off state; at most one option button
// among its siblings is on.
#pragma once

#include "ui/objects/ImageButton.h"

namespace lumenui
{

// A click flips the state; while on, the toggled images stand in for the four state images of the button.
class ToggleButton : public ImageButton
{
public:
    explicit ToggleButton(const stratum::String& name);
    ToggleButton(const ToggleButton& other);
    ~ToggleButton() override;

    ToggleButton* clone() const override;
    stratum::String getClassName() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    // "toggled" writes the state directly, without turnOn or turnOff.
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void update(float timeDelta) override;

    // No event is fired by either.
    virtual void turnOn();
    virtual void turnOff();

    bool isToggled() const { return toggled; }
    BaseImage* getToggledImage() const { return toggledImage; }
    BaseImage* getToggledHoverImage() const { return toggledHoverImage; }
    BaseImage* getToggledPushedImage() const { return toggledPushedImage; }
    BaseImage* getToggledDisabledImage() const { return toggledDisabledImage; }
    void setToggledImage(BaseImage* image);
    void setToggledHoverImage(BaseImage* image);
    void setToggledPushedImage(BaseImage* image);
    void setToggledDisabledImage(BaseImage* image);
    // The empty name sets none; others are looked up in the dataset and throw when missing. Without a dataset a
    // named image cannot be found and the image stays.
    void setToggledImageByName(const stratum::String& name);
    void setToggledHoverImageByName(const stratum::String& name);
    void setToggledPushedImageByName(const stratum::String& name);
    void setToggledDisabledImageByName(const stratum::String& name);
    // False, doing nothing, for the name already set.
    bool trySetToggledImageByName(const stratum::String& name);
    bool trySetToggledHoverImageByName(const stratum::String& name);
    bool trySetToggledPushedImageByName(const stratum::String& name);
    bool trySetToggledDisabledImageByName(const stratum::String& name);
    stratum::String getToggledImageName() const { return toggledImageName; }
    stratum::String getToggledHoverImageName() const { return toggledHoverImageName; }
    stratum::String getToggledPushedImageName() const { return toggledPushedImageName; }
    stratum::String getToggledDisabledImageName() const { return toggledDisabledImageName; }

    static Object* createInstance(const stratum::String& name);

protected:
    harray<BaseImage*> _getUsedImages() override;
    bool _releaseImages(const ImagesGoing& going) override;
    void _draw() override;
    bool _onMouseUp(int keyCode) override;

    bool toggled = false;
    BaseImage* toggledImage = nullptr;
    BaseImage* toggledHoverImage = nullptr;
    BaseImage* toggledPushedImage = nullptr;
    BaseImage* toggledDisabledImage = nullptr;
    stratum::String toggledImageName;
    stratum::String toggledHoverImageName;
    stratum::String toggledPushedImageName;
    stratum::String toggledDisabledImageName;

private:
    // Runs the button's operation with the toggled images in the four state slots while the button is on.
    template <typename F> void _withStateImages(F operation);
};

// Turning one on turns its sibling option buttons off; a click cannot turn it off.
class OptionButton : public ToggleButton
{
public:
    explicit OptionButton(const stratum::String& name);
    OptionButton(const OptionButton& other);
    ~OptionButton() override;

    OptionButton* clone() const override;
    stratum::String getClassName() const override;
    // "option_count": the option buttons among the parent's children, this one included; "0" without a parent.
    stratum::String getProperty(const stratum::String& name) override;

    void turnOn() override;
    // Refused with a debug line.
    void turnOff() override;

    static Object* createInstance(const stratum::String& name);
};

} // namespace lumenui
