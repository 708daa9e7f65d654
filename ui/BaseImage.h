// lumenui::BaseImage: a named, drawable image of a dataset with a clip rectangle and string-keyed properties.
#pragma once

#include <initializer_list>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "platform/Color.h"
#include "platform/RenderSystem.h"
#include "ui/Cloneable.h"
#include "ui/ImagesGoing.h"
#include "ui/PropertyDescription.h"

namespace lumenui
{

class Dataset;

class BaseImage : public Cloneable
{
public:
    explicit BaseImage(const stratum::String& name);
    // Copies everything but the dataset: a copy belongs to no dataset.
    BaseImage(const BaseImage& other);
    BaseImage& operator=(const BaseImage&) = delete;
    ~BaseImage() override;

    BaseImage* clone() const override = 0;

    // The natural size in pixels; objects showing the image take it as their default size.
    virtual planar::Vector2 getSrcSize() const = 0;
    virtual void setSrcSize(const planar::Vector2& value) = 0;
    virtual float getSrcWidth() const = 0;
    virtual void setSrcWidth(float value) = 0;
    virtual float getSrcHeight() const = 0;
    virtual void setSrcHeight(float value) = 0;

    virtual harray<PropertyDescription> getPropertyDescriptions() const;
    // "" for a name no class of the image handles.
    virtual stratum::String getProperty(const stratum::String& name);
    // False for a name no class handles or a read-only one; malformed values throw stratum::_Exception.
    virtual bool setProperty(const stratum::String& name, const stratum::String& value);

    // Caller-made triangles whose texture coordinates run from 0 to 1 across the image.
    virtual void draw(harray<lumen::TexturedVertex> vertices, lumen::Color color) = 0;
    virtual void draw(const planar::Rectangle& rect, lumen::Color color) = 0;

    const stratum::String& getName() const { return name; }
    // Refused (logged) while the image is registered in a dataset.
    void setName(const stratum::String& value);
    const stratum::String& getTag() const { return tag; }
    void setTag(const stratum::String& value) { tag = value; }
    Dataset* getDataset() const { return dataset; }
    // Set by the dataset when it registers the image, cleared when it unregisters it.
    void setDataset(Dataset* value) { dataset = value; }
    // "<dataset>.<name>" while registered, else the name.
    stratum::String getFullName() const;
    planar::Rectangle getClipRect() const { return clipRect; }
    void setClipRect(const planar::Rectangle& value);
    // Whether cached texture coordinates still match their inputs.
    bool areTexCoordsValid() const { return texCoordsValid; }

protected:
    stratum::String name;
    stratum::String tag;
    Dataset* dataset = nullptr;
    // Relative to the image's top-left corner, in image pixels; all zero means no clipping.
    planar::Rectangle clipRect;
    // Cleared by every change of an input of the cached texture coordinates.
    bool texCoordsValid = false;

    // Store value in field when it differs and invalidate the texture coordinates; false when equal.
    bool changeTexCoordInput(float& field, float value);
};

// Property text forms shared by the image classes.
namespace imageProperty
{
stratum::String fromFloat(float value);
// "%f"; unreadable text reads as 0.
float toFloat(const stratum::String& text);
stratum::String fromBool(bool value);
} // namespace imageProperty

// An object's reference to a dataset image kept together with the image's full name ("" for none).
namespace imageSlot
{
void set(BaseImage*& slot, stratum::String& slotName, BaseImage* image);
// Sets none when the slot holds an image going; true when it did.
bool release(BaseImage*& slot, stratum::String& slotName, const ImagesGoing& going);
struct Ref
{
    BaseImage*& slot;
    stratum::String& slotName;
};
// release for each slot; true when any held an image going.
bool release(std::initializer_list<Ref> slots, const ImagesGoing& going);
// The empty name sets none; others are looked up in the dataset and throw when missing. Without a dataset a
// named image cannot be found and the slot stays.
void setByName(Dataset* dataset, BaseImage*& slot, stratum::String& slotName, const stratum::String& name);
// False, doing nothing, for the name already set.
bool trySetByName(Dataset* dataset, BaseImage*& slot, stratum::String& slotName, const stratum::String& name);
} // namespace imageSlot

} // namespace lumenui
