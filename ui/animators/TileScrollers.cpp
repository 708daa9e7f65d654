// lumenui::Animators::TileScrollerX and TileScrollerY: finding the tile image and moving its pattern.
#include "ui/animators/TileScrollers.h"

#include "base/hlog.h"
#include "ui/TileImage.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace lumenui::Animators
{
namespace
{
// The tile image shown by the parent image box, or null after logging why there is none.
TileImage* shownTileImage(Object* parent, const char* className)
{
    // The cast of a null parent gives null, so an animator without a parent takes this error path
    // too, and the message then says "null".
    ImageBox* imageBox = dynamic_cast<ImageBox*>(parent);
    if (imageBox == nullptr)
    {
        stratum::Log::errorFormatted(logTag, "Animators::%s: parent object '%s' not a subclass of Objects::ImageBox!",
                                     className, parent != nullptr ? parent->getName().c_str() : "null");
        return nullptr;
    }
    // Looked up anew on each access, so the scroller follows the box when it is given another
    // image. A box with no image gives null here as well and is reported.
    TileImage* image = dynamic_cast<TileImage*>(imageBox->getImage());
    if (image == nullptr)
    {
        stratum::Log::errorFormatted(logTag, "Animators::%s: Image '%s' in ImageBox '%s' not a subclass of TileImage!",
                                     className, imageBox->getImageName().c_str(), imageBox->getName().c_str());
    }
    return image;
}
} // namespace

LUMENUI_DEFINE_ANIMATOR(TileScrollerX, _updateValue)
LUMENUI_DEFINE_ANIMATOR(TileScrollerY, _updateValue)

float TileScrollerX::_getObjectValue()
{
    TileImage* image = shownTileImage(parent, "TileScrollerX");
    return image != nullptr ? image->getScroll().x : 0.0f;
}

void TileScrollerX::_setObjectValue(float value)
{
    if (TileImage* image = shownTileImage(parent, "TileScrollerX"))
    {
        // The offset belongs to the image, not the box, so another box showing this same image
        // object scrolls along.
        image->setScrollX(value);
    }
}

float TileScrollerY::_getObjectValue()
{
    TileImage* image = shownTileImage(parent, "TileScrollerY");
    return image != nullptr ? image->getScroll().y : 0.0f;
}

void TileScrollerY::_setObjectValue(float value)
{
    if (TileImage* image = shownTileImage(parent, "TileScrollerY"))
    {
        // Only y is written, which lets an X and a Y scroller work on one image together.
        image->setScrollY(value);
    }
}

} // namespace lumenui::Animators
