// lumenui::ProgressBase: the progress value and the three progress images of the progress widgets.
#include "ui/widgets/ProgressBase.h"

#include "ui/BaseImage.h"
#include "ui/Dataset.h"

namespace lumenui
{

// Keeps a progress value beside three image slots, each a pointer paired with the name it goes by,
// and exposes them as text properties. Writing an image property goes through the matching trySet
// method, which has getDataset() of the carrying object supply the dataset for the lookup. The
// setters hand pointer and name together to the imageSlot helpers, while progress is a plain
// number that is only limited when getClampedProgress() reads it.
ProgressBase::ProgressBase() = default;

// The copy refers to the same image objects as the source; no image is duplicated.
ProgressBase::ProgressBase(const ProgressBase& other)
    : progress(other.progress), progressImage(other.progressImage), progressImageName(other.progressImageName),
      antiProgressImage(other.antiProgressImage), antiProgressImageName(other.antiProgressImageName),
      maskImage(other.maskImage), maskImageName(other.maskImageName)
{
}

ProgressBase::~ProgressBase() = default;

harray<PropertyDescription> ProgressBase::getPropertyDescriptions() const
{
    // Shared by all instances and filled on the first call only; without the empty check each call
    // would append the four entries again.
    static harray<PropertyDescription> own;
    if (own.empty())
    {
        own += PropertyDescription("progress_image", PropertyDescription::STRING);
        own += PropertyDescription("anti_progress_image", PropertyDescription::STRING);
        own += PropertyDescription("mask_image", PropertyDescription::STRING);
        own += PropertyDescription("progress", PropertyDescription::FLOAT);
    }
    return own;
}

// An image slot with an empty name also reads as "", so a caller cannot tell it from an unknown
// name by the result alone.
stratum::String ProgressBase::getProperty(const stratum::String& name)
{
    if (name == "progress_image")
    {
        return progressImageName;
    }
    if (name == "anti_progress_image")
    {
        return antiProgressImageName;
    }
    if (name == "mask_image")
    {
        return maskImageName;
    }
    if (name == "progress")
    {
        return imageProperty::fromFloat(progress);
    }
    return "";
}

bool ProgressBase::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "progress_image")
    {
        // The result of the try call is dropped on purpose of the return value: true here means
        // the name was recognised, even if the image was already set.
        trySetProgressImageByName(value);
    }
    else if (name == "anti_progress_image")
    {
        trySetAntiProgressImageByName(value);
    }
    else if (name == "mask_image")
    {
        trySetMaskImageByName(value);
    }
    else if (name == "progress")
    {
        progress = imageProperty::toFloat(value);
    }
    else
    {
        return false;
    }
    return true;
}

float ProgressBase::getClampedProgress() const
{
    // A stored 1.5 reads as 1 and -0.2 as 0, while the stored value itself stays as it was.
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

harray<BaseImage*> ProgressBase::_getProgressImages() const
{
    // Empty slots are included as null, so the list has three entries whatever is set.
    return harray<BaseImage*>({progressImage, antiProgressImage, maskImage});
}

bool ProgressBase::_releaseProgressImages(const ImagesGoing& going)
{
    // Pointer and name are passed in pairs, so each name has to stay next to its own image.
    return imageSlot::release(
        {{progressImage, progressImageName}, {antiProgressImage, antiProgressImageName}, {maskImage, maskImageName}},
        going);
}

void ProgressBase::setProgressImage(BaseImage* value)
{
    imageSlot::set(progressImage, progressImageName, value);
}

void ProgressBase::setAntiProgressImage(BaseImage* value)
{
    imageSlot::set(antiProgressImage, antiProgressImageName, value);
}

void ProgressBase::setMaskImage(BaseImage* value)
{
    imageSlot::set(maskImage, maskImageName, value);
}

void ProgressBase::setProgressImageByName(const stratum::String& name)
{
    imageSlot::setByName(getDataset(), progressImage, progressImageName, name);
}

void ProgressBase::setAntiProgressImageByName(const stratum::String& name)
{
    imageSlot::setByName(getDataset(), antiProgressImage, antiProgressImageName, name);
}

void ProgressBase::setMaskImageByName(const stratum::String& name)
{
    imageSlot::setByName(getDataset(), maskImage, maskImageName, name);
}

bool ProgressBase::trySetProgressImageByName(const stratum::String& name)
{
    return imageSlot::trySetByName(getDataset(), progressImage, progressImageName, name);
}

bool ProgressBase::trySetAntiProgressImageByName(const stratum::String& name)
{
    return imageSlot::trySetByName(getDataset(), antiProgressImage, antiProgressImageName, name);
}

bool ProgressBase::trySetMaskImageByName(const stratum::String& name)
{
    return imageSlot::trySetByName(getDataset(), maskImage, maskImageName, name);
}

} // namespace lumenui
