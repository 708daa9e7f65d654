// TarnImageBox: the image box every dataset gets for "ImageBox". It can draw its image with another blend mode
// than the image's own, and acts as a button only while a script has given it a Click, MouseDown or MouseUp
// handler; without one, presses and releases go on to what lies below it.
#pragma once

#include "ui/objects/ButtonBase.h"
#include "ui/objects/ImageBox.h"

class TarnImageBox : public lumenui::ImageBox, public lumenui::ButtonBase
{
public:
    explicit TarnImageBox(const stratum::String& name);
    TarnImageBox(const TarnImageBox& other);
    ~TarnImageBox() override;

    // Also the button part's copy: hover and pushed state come along, as does the override.
    TarnImageBox* clone() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    // Whether a handler is registered under Click, MouseDown or MouseUp.
    bool hasClickEvents() const;
    // A blend mode number of the image's own (1 alpha, 2 add, 3 subtract, 4 overwrite); 0 draws with the
    // image's own mode.
    int getBlendModeOverride() const { return blendModeOverride; }
    void setBlendModeOverride(int value) { blendModeOverride = value; }

    static lumenui::Object* createInstance(const stratum::String& name);

protected:
    void _draw() override;
    bool _onMouseDown(int keyCode) override;
    bool _onMouseUp(int keyCode) override;
    void _onMouseCancel(int keyCode) override;

    int blendModeOverride = 0;
};
