/*
 * Implements the shared bases of the particle library's named objects: text properties that can be
 * listed and set by name, and a lookup of affectors by name. Each class handles its own properties
 * first and passes other names to its base, so a name nobody knows ends in ActiveObject's warning.
 * The description lists grow the same way, base entries first. A property added to setProperty
 * therefore also needs its entry in the matching list.
 */
#include "particles/ActiveObject.h"

#include "base/hlog.h"
#include "particles/Affector.h"
#include "particles/lumenparticle.h"
#include "platform/lumenUtil.h"

namespace lumenparticle
{

lumenui::PropertyDescription describe(const stratum::String& name, int type)
{
    return lumenui::PropertyDescription(name, static_cast<lumenui::PropertyDescription::Type>(type));
}

ActiveObject::ActiveObject(const stratum::String& name, const stratum::String& classWord)
    : name(name != "" ? name : lumen::generateName(classWord))
{
}

ActiveObject::~ActiveObject() = default;

harray<lumenui::PropertyDescription> ActiveObject::getPropertyDescriptions() const
{
    // Built on the first call and kept for the later ones.
    static const harray<lumenui::PropertyDescription> own = {describe("name", PropertyType::String),
                                                              describe("visible", PropertyType::Bool),
                                                              describe("enabled", PropertyType::Bool)};
    return own;
}

bool ActiveObject::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "name")
    {
        name = value;
        return true;
    }
    if (property == "visible")
    {
        visible = value.toBool();
        return true;
    }
    if (property == "enabled")
    {
        enabled = value.toBool();
        return true;
    }
    stratum::Log::warningFormatted(logTag, "Property '%s' does not exist in '%s'!", property.c_str(), name.c_str());
    return false;
}

SpaceObject::SpaceObject(const stratum::String& name, const stratum::String& classWord) : ActiveObject(name, classWord)
{
}

harray<lumenui::PropertyDescription> SpaceObject::getPropertyDescriptions() const
{
    static const harray<lumenui::PropertyDescription> own =
        ActiveObject::getPropertyDescriptions() + harray<lumenui::PropertyDescription>(
                                                      {describe("position", PropertyType::Vector3)});
    return own;
}

bool SpaceObject::setProperty(const stratum::String& property, const stratum::String& value)
{
    if (property == "position")
    {
        // If the text cannot be parsed, the exception leaves before the assignment and the old
        // position stays.
        position = lumen::stringToVector3(value);
        return true;
    }
    return ActiveObject::setProperty(property, value);
}

AffectorContainer::~AffectorContainer() = default;

Affector* AffectorContainer::getAffector(const stratum::String& name) const
{
    // Names need not be unique; with duplicates the one added earlier wins.
    for (Affector* affector : affectors)
    {
        if (affector->getName() == name)
        {
            return affector;
        }
    }
    return nullptr;
}

} // namespace lumenparticle
