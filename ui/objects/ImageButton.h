// lumenui::ImageButton: an image box that acts as a button, with images for the normal, hover, pushed and
// disabled states.
#pragma once

#include "ui/objects/ButtonBase.h"
#include "ui/objects/ImageBox.h"

namespace lumenui
{

// Triggers MouseDown, MouseUp and Click for mouse keys, ButtonDown, ButtonUp and ButtonTrigger (with the code
// as text) for controller buttons, and HoverStarted and HoverFinished. While pushed without a pushed image it
// draws darkened; hovered without a hover image it adds a highlight.
class ImageButton : public ImageBox, public ButtonBase
{
public:
    explicit ImageButton(const stratum::String& name);
    ImageButton(const ImageButton& other);
    ~ImageButton() override;

    ImageButton* clone() const override;
    stratum::String getClassName() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // Picks the image of the current state, then updates the object.
    void update(float timeDelta) override;

    // The normal image.
    BaseImage* getImage() const override;
    void setImage(BaseImage* image) override;
    BaseImage* getPushedImage() const { return pushedImage; }
    BaseImage* getHoverImage() const { return hoverImage; }
    BaseImage* getDisabledImage() const { return disabledImage; }
    void setPushedImage(BaseImage* image);
    void setHoverImage(BaseImage* image);
    void setDisabledImage(BaseImage* image);
    // The empty name sets no image; others are looked up in the dataset and throw when missing.
    void setPushedImageByName(const stratum::String& name);
    void setHoverImageByName(const stratum::String& name);
    void setDisabledImageByName(const stratum::String& name);
    // False, doing nothing, for the name already set.
    bool trySetPushedImageByName(const stratum::String& name);
    bool trySetHoverImageByName(const stratum::String& name);
    bool trySetDisabledImageByName(const stratum::String& name);
    stratum::String getPushedImageName() const { return pushedImageName; }
    stratum::String getHoverImageName() const { return hoverImageName; }
    stratum::String getDisabledImageName() const { return disabledImageName; }

    static Object* createInstance(const stratum::String& name);

protected:
    harray<BaseImage*> _getUsedImages() override;
    bool _releaseImages(const ImagesGoing& going) override;
    void _draw() override;
    bool _onMouseDown(int keyCode) override;
    bool _onMouseUp(int keyCode) override;
    void _onMouseCancel(int keyCode) override;
    bool _onMouseMove() override;
    bool _onButtonDown(int buttonCode) override;
    bool _onButtonUp(int buttonCode) override;

    BaseImage* normalImage = nullptr;
    BaseImage* hoverImage = nullptr;
    BaseImage* pushedImage = nullptr;
    BaseImage* disabledImage = nullptr;
    stratum::String normalImageName;
    stratum::String hoverImageName;
    stratum::String pushedImageName;
    stratum::String disabledImageName;

private:
    // The release step shared by mouse keys and controller buttons.
    bool release(bool click, const stratum::String& upEvent, const stratum::String& clickEvent, int keyCode,
                 const stratum::String& codeText);
};

} // namespace lumenui
