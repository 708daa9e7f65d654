// lumenui::ProgressBase: the progress value and the three progress images carried by the progress widgets next to
// their image box part.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "ui/ImagesGoing.h"
#include "ui/PropertyDescription.h"

namespace lumenui
{

// A direction as a property word and the code it stands for.
struct DirectionWord
{
    const char* word;
    int code;
};

class BaseImage;
class Dataset;

// The images belong to the dataset; the mix-in only refers to them.
class ProgressBase
{
public:
    ProgressBase();
    ProgressBase(const ProgressBase& other);
    ProgressBase& operator=(const ProgressBase&) = delete;
    virtual ~ProgressBase();

    // The dataset the image names are looked up in; answered by the carrying object.
    virtual Dataset* getDataset() const = 0;
    // The mix-in's own properties: progress_image, anti_progress_image, mask_image and progress.
    virtual harray<PropertyDescription> getPropertyDescriptions() const;
    // "" for a name that is not the mix-in's.
    virtual stratum::String getProperty(const stratum::String& name);
    // False for a name that is not the mix-in's; "progress" is stored unclamped and fires nothing.
    virtual bool setProperty(const stratum::String& name, const stratum::String& value);

    BaseImage* getProgressImage() const { return progressImage; }
    BaseImage* getAntiProgressImage() const { return antiProgressImage; }
    BaseImage* getMaskImage() const { return maskImage; }
    void setProgressImage(BaseImage* image);
    void setAntiProgressImage(BaseImage* image);
    void setMaskImage(BaseImage* image);
    // The empty name sets none; others are looked up in the dataset and throw when missing.
    void setProgressImageByName(const stratum::String& name);
    void setAntiProgressImageByName(const stratum::String& name);
    void setMaskImageByName(const stratum::String& name);
    // False, doing nothing, for the name already set.
    bool trySetProgressImageByName(const stratum::String& name);
    bool trySetAntiProgressImageByName(const stratum::String& name);
    bool trySetMaskImageByName(const stratum::String& name);
    stratum::String getProgressImageName() const { return progressImageName; }
    stratum::String getAntiProgressImageName() const { return antiProgressImageName; }
    stratum::String getMaskImageName() const { return maskImageName; }

    // The progress clamped to [0, 1], as the widgets draw and use it.
    float getClampedProgress() const;

    // Stored unchanged (no clamping, no event); the ProgressChanger animator writes it directly.
    float progress = 1.0f;

protected:
    harray<BaseImage*> _getProgressImages() const;
    bool _releaseProgressImages(const ImagesGoing& going);

    BaseImage* progressImage = nullptr;
    stratum::String progressImageName;
    BaseImage* antiProgressImage = nullptr;
    stratum::String antiProgressImageName;
    BaseImage* maskImage = nullptr;
    stratum::String maskImageName;
};

} // namespace lumenui
