// lumenui::BaseImage: identity, full name, clip rectangle and the base image properties.
#include "ui/BaseImage.h"

#include <cstdio>

#include "base/hlog.h"
#include "platform/lumenUtil.h"
#include "ui/Dataset.h"

namespace lumenui
{

namespace imageProperty
{

// Gives an image its name, tag and clip rectangle, makes them readable and writable as text
// properties, and manages the slots in which other code refers to images. A slot is a pointer with
// a name beside it, and every change passes through imageSlot::set so that the two stay in step.
// Clip changes go through setClipRect or changeTexCoordInput, which clear texCoordsValid only when
// a number really differs. Being in a dataset fixes the image's name and puts the dataset's name
// in front of it in getFullName.
stratum::String fromFloat(float value)
{
    return stratum::format("%f", value);
}

float toFloat(const stratum::String& text)
{
    float value = 0.0f;
    // Text that does not scan as a number counts as 0, so a malformed "w" sets the width to 0 and
    // reports no error.
    return stratum::scanFloat(text.c_str(), value) ? value : 0.0f;
}

stratum::String fromBool(bool value)
{
    return value ? "1" : "0";
}

} // namespace imageProperty

namespace imageSlot
{

void set(BaseImage*& slot, stratum::String& slotName, BaseImage* image)
{
    // The slot only refers to the image: the one held before is not deleted. The name is a copy of
    // the full name at this moment and does not follow later changes.
    slot = image;
    slotName = image != nullptr ? image->getFullName() : stratum::String();
}

void setByName(Dataset* dataset, BaseImage*& slot, stratum::String& slotName, const stratum::String& name)
{
    // An empty name clears the slot even without a dataset. Any other name needs one, and without
    // it the slot keeps what it had.
    if (name == "")
    {
        set(slot, slotName, nullptr);
    }
    else if (dataset != nullptr)
    {
        set(slot, slotName, dataset->getImage(name));
    }
}

bool release(BaseImage*& slot, stratum::String& slotName, const ImagesGoing& going)
{
    // The null test comes first, so the predicate is not asked about an empty slot.
    if (slot == nullptr || !going(slot))
    {
        return false;
    }
    set(slot, slotName, nullptr);
    return true;
}

bool release(std::initializer_list<Ref> slots, const ImagesGoing& going)
{
    bool released = false;
    for (const Ref& ref : slots)
    {
        // release must stand left of the ||. The other way round, the first released slot would
        // stop the calls, and later slots would keep pointers to images that are going.
        released = release(ref.slot, ref.slotName, going) || released;
    }
    return released;
}

bool trySetByName(Dataset* dataset, BaseImage*& slot, stratum::String& slotName, const stratum::String& name)
{
    // slotName holds the full name, so for an image in a dataset "ui" the name "ui.button" counts
    // as unchanged, while "button" is looked up again.
    if (name == slotName)
    {
        return false;
    }
    setByName(dataset, slot, slotName, name);
    // Tells that the name differed from the slot's, whichever image the lookup gave.
    return true;
}

} // namespace imageSlot

BaseImage::BaseImage(const stratum::String& name) : name(name)
{
}

// The dataset is not taken over, since being registered belongs to the original. texCoordsValid is
// copied with the clip rectangle, so a derived class has to copy its coordinates as well, or the
// flag would vouch for values the copy lacks.
BaseImage::BaseImage(const BaseImage& other)
    : Cloneable(other), name(other.name), tag(other.tag), clipRect(other.clipRect),
      texCoordsValid(other.texCoordsValid)
{
}

BaseImage::~BaseImage() = default;

void BaseImage::setName(const stratum::String& value)
{
    // A new name would change the full name, while slots that refer to this image still hold the
    // old one as text.
    if (dataset != nullptr)
    {
        stratum::Log::errorFormatted("lumenui", "Cannot set name of image '%s', it is already registered in a dataset!",
                                     name.c_str());
        return;
    }
    name = value;
}

stratum::String BaseImage::getFullName() const
{
    // An image "button" in dataset "ui" gives "ui.button"; without a dataset it is just "button".
    return dataset != nullptr ? dataset->getName() + "." + name : name;
}

void BaseImage::setClipRect(const planar::Rectangle& value)
{
    // Setting an equal rectangle keeps the texture coordinates valid and saves working them out
    // again.
    if (clipRect != value)
    {
        clipRect = value;
        texCoordsValid = false;
    }
}

// Meant for fields the texture coordinates depend on, passed by reference so that one function
// serves all four clip numbers. The result tells whether the field changed.
bool BaseImage::changeTexCoordInput(float& field, float value)
{
    if (field == value)
        return false;
    field = value;
    texCoordsValid = false;
    return true;
}

harray<PropertyDescription> BaseImage::getPropertyDescriptions() const
{
    // Built on the first call and shared by all images afterwards.
    static const harray<PropertyDescription> descriptions = {
        PropertyDescription("name", PropertyDescription::STRING),
        PropertyDescription("full_name", PropertyDescription::STRING),
        PropertyDescription("tag", PropertyDescription::STRING),
        PropertyDescription("dataset", PropertyDescription::STRING),
        PropertyDescription("size", PropertyDescription::VECTOR2),
        PropertyDescription("w", PropertyDescription::FLOAT),
        PropertyDescription("h", PropertyDescription::FLOAT),
        PropertyDescription("clip_rect", PropertyDescription::RECT),
        PropertyDescription("clip_position", PropertyDescription::VECTOR2),
        PropertyDescription("clip_size", PropertyDescription::VECTOR2),
        PropertyDescription("clip_x", PropertyDescription::FLOAT),
        PropertyDescription("clip_y", PropertyDescription::FLOAT),
        PropertyDescription("clip_w", PropertyDescription::FLOAT),
        PropertyDescription("clip_h", PropertyDescription::FLOAT),
    };
    return descriptions;
}

stratum::String BaseImage::getProperty(const stratum::String& property)
{
    using namespace imageProperty;
    if (property == "name")
        return name;
    if (property == "full_name")
        return getFullName();
    if (property == "tag")
        return tag;
    if (property == "dataset")
        return dataset != nullptr ? stratum::String(dataset->getName()) : stratum::String();
    if (property == "size")
        return lumen::vector2ToString(getSrcSize());
    // "w" and "h" are the source size, while "clip_w" and "clip_h" further down belong to the clip
    // rectangle.
    if (property == "w")
        return fromFloat(getSrcWidth());
    if (property == "h")
        return fromFloat(getSrcHeight());
    if (property == "clip_rect")
        return lumen::rectangleToString(clipRect);
    if (property == "clip_position")
        return lumen::vector2ToString(clipRect.getPosition());
    if (property == "clip_size")
        return lumen::vector2ToString(clipRect.getSize());
    if (property == "clip_x")
        return fromFloat(clipRect.x);
    if (property == "clip_y")
        return fromFloat(clipRect.y);
    if (property == "clip_w")
        return fromFloat(clipRect.w);
    if (property == "clip_h")
        return fromFloat(clipRect.h);
    // An unknown name gives the same empty text as an empty tag, so a caller cannot tell the two
    // apart.
    return "";
}

// True means that the name is a writable property, not that the value was taken: renaming an image
// in a dataset is refused by setName and still gives true.
bool BaseImage::setProperty(const stratum::String& property, const stratum::String& value)
{
    using namespace imageProperty;
    if (property == "name")
        setName(value);
    else if (property == "tag")
        setTag(value);
    else if (property == "size")
        setSrcSize(lumen::stringToVector2(value));
    else if (property == "w")
        setSrcWidth(toFloat(value));
    else if (property == "h")
        setSrcHeight(toFloat(value));
    else if (property == "clip_rect")
        setClipRect(lumen::stringToRectangle(value));
    else if (property == "clip_position")
    {
        planar::Vector2 position = lumen::stringToVector2(value);
        // Each number is compared by itself, so width and height stay, and setting the same
        // position again does not invalidate the texture coordinates.
        changeTexCoordInput(clipRect.x, position.x);
        changeTexCoordInput(clipRect.y, position.y);
    }
    else if (property == "clip_size")
    {
        planar::Vector2 size = lumen::stringToVector2(value);
        changeTexCoordInput(clipRect.w, size.x);
        changeTexCoordInput(clipRect.h, size.y);
    }
    else if (property == "clip_x")
        changeTexCoordInput(clipRect.x, toFloat(value));
    else if (property == "clip_y")
        changeTexCoordInput(clipRect.y, toFloat(value));
    else if (property == "clip_w")
        changeTexCoordInput(clipRect.w, toFloat(value));
    else if (property == "clip_h")
        changeTexCoordInput(clipRect.h, toFloat(value));
    else
        return false; // full_name, dataset and unknown names
    return true;
}

} // namespace lumenui
