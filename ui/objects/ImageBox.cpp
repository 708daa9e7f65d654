// lumenui::ImageBox: an object that draws one image of its dataset, scaled into its rectangle.
#include "ui/objects/ImageBox.h"

#include "ui/BaseImage.h"
#include "ui/Dataset.h"

namespace lumenui
{

// Holds a pointer to one image and the name it goes by, and draws that image in the object's
// rectangle. Setting by property or by name ends in the virtual setImage, which keeps pointer and
// name in step and fills in missing sizes. The image is borrowed: nothing here deletes it, and
// _releaseImages lets go of it when told which images are going.
ImageBox::ImageBox(const stratum::String& name) : Object(name)
{
    debugColor = lumen::Color(0, 0, 0, 0);
}

// The clone points to the same image as the original; no image is duplicated.
ImageBox::ImageBox(const ImageBox& other) : Object(other), image(other.image), imageName(other.imageName)
{
}

ImageBox::~ImageBox() = default;

ImageBox* ImageBox::clone() const
{
    return new ImageBox(*this);
}

stratum::String ImageBox::getClassName() const
{
    return "ImageBox";
}

Object* ImageBox::createInstance(const stratum::String& name)
{
    return new ImageBox(name);
}

harray<PropertyDescription> ImageBox::getPropertyDescriptions() const
{
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("image", PropertyDescription::STRING);
    }
    return Object::getPropertyDescriptions() + own;
}

stratum::String ImageBox::getProperty(const stratum::String& name)
{
    if (name == "image")
    {
        return getImageName();
    }
    return Object::getProperty(name);
}

bool ImageBox::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "image")
    {
        trySetImageByName(value);
        // True means the property is known, even if the image did not change.
        return true;
    }
    return Object::setProperty(name, value);
}

BaseImage* ImageBox::getImage() const
{
    return image;
}

void ImageBox::setImage(BaseImage* value)
{
    image = value;
    if (image == nullptr)
    {
        imageName = "";
        return;
    }
    const planar::Vector2 size = image->getSrcSize();
    // Exactly 0 counts as unset, for each axis on its own: a 64x32 image in a 0x50 rectangle gives
    // 64x50, with pivot.x 32 and pivot.y untouched.
    if (rect.w == 0.0f)
    {
        rect.w = size.x;
        pivot.x = size.x / 2;
    }
    if (rect.h == 0.0f)
    {
        rect.h = size.y;
        pivot.y = size.y / 2;
    }
    // The image's own full name is kept, not the name asked for, and trySetImageByName compares
    // with it.
    imageName = image->getFullName();
}

void ImageBox::setImageByName(const stratum::String& name)
{
    if (name == "")
    {
        // Being virtual, this reaches a subclass's override, so its extra state follows too.
        setImage(nullptr);
    }
    else if (dataset != nullptr)
    {
        setImage(dataset->getImage(name));
    }
}

bool ImageBox::trySetImageByName(const stratum::String& name)
{
    if (name == imageName)
    {
        return false;
    }
    setImageByName(name);
    return true;
}

void ImageBox::resizeToFitImage()
{
    if (image != nullptr)
    {
        const planar::Vector2 size = image->getSrcSize();
        rect.w = size.x;
        rect.h = size.y;
        pivot = size / 2;
    }
}

harray<BaseImage*> ImageBox::_getUsedImages()
{
    // The entry is null while no image is set.
    return Object::_getUsedImages() + harray<BaseImage*>({image});
}

bool ImageBox::_releaseImages(const ImagesGoing& going)
{
    const bool released = Object::_releaseImages(going);
    // The slot is released on the left of ||, so it is never skipped when the base has already
    // released something.
    return imageSlot::release(image, imageName, going) || released;
}

void ImageBox::_draw()
{
    if (image != nullptr)
    {
        image->draw(getDrawRect(), getDrawColor());
    }
}

} // namespace lumenui
