// lumenui::ImageBox: an object that draws one image of its dataset, scaled into its rectangle.
#pragma once

#include "ui/objects/Object.h"

namespace lumenui
{

class BaseImage;

class ImageBox : public Object
{
public:
    explicit ImageBox(const stratum::String& name);
    ImageBox(const ImageBox& other);
    ~ImageBox() override;

    ImageBox* clone() const override;
    stratum::String getClassName() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    virtual BaseImage* getImage() const;
    // A new image sets an unset width or height (and its half as pivot) from the image's size, without
    // re-layout or notification.
    virtual void setImage(BaseImage* image);
    stratum::String getImageName() const { return imageName; }
    // The empty name clears the image; others are looked up in the dataset (dotted names too) and throw
    // when missing. Without a dataset a named image cannot be found and the image stays.
    virtual void setImageByName(const stratum::String& name);
    // Does nothing and returns false for the name already shown.
    virtual bool trySetImageByName(const stratum::String& name);
    void resizeToFitImage();

    static Object* createInstance(const stratum::String& name);

protected:
    harray<BaseImage*> _getUsedImages() override;
    bool _releaseImages(const ImagesGoing& going) override;
    void _draw() override;

    BaseImage* image = nullptr;
    stratum::String imageName;
};

} // namespace lumenui
