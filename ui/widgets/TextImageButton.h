// lumenui::TextImageButton: an image button with a text on it, in a colour of its own for each button state.
#pragma once

#include "ui/objects/ImageButton.h"
#include "ui/widgets/LabelBase.h"

namespace lumenui
{

// A state's text colour is used only once its property has been set; there is no way back to unset.
class TextImageButton : public ImageButton, public LabelBase
{
public:
    explicit TextImageButton(const stratum::String& name);
    TextImageButton(const TextImageButton& other);
    ~TextImageButton() override;

    TextImageButton* clone() const override;
    stratum::String getClassName() const override;
    Dataset* getDataset() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    using ImageButton::triggerEvent;
    bool triggerEvent(const stratum::String& type, void* userData = nullptr) override;
    // The text properties, the image button's, then the three state colours; the state colours answer first,
    // then the text properties.
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    lumen::Color getHoverTextColor() const { return hoverTextColor; }
    lumen::Color getPushedTextColor() const { return pushedTextColor; }
    lumen::Color getDisabledTextColor() const { return disabledTextColor; }

    static Object* createInstance(const stratum::String& name);

protected:
    // The image, then the label background (dimmed to three quarters while hovered) and the text in the
    // colour of the state.
    void _draw() override;

    lumen::Color hoverTextColor = lumen::Color(127, 127, 127, 255);
    lumen::Color pushedTextColor = lumen::Color(51, 51, 51, 51);
    lumen::Color disabledTextColor = lumen::Color(127, 127, 127, 255);
    bool useHoverTextColor = false;
    bool usePushedTextColor = false;
    bool useDisabledTextColor = false;

private:
    // The colour and its use flag behind one of the three property names; false for another name.
    bool findStateColor(const stratum::String& name, lumen::Color*& color, bool*& used);
};

} // namespace lumenui
