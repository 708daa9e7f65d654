// lumenui::PropertyDescription: construction and comparison.
#include "ui/PropertyDescription.h"

namespace lumenui
{

// Builds descriptions with flag false and compares them by all three fields, so a differing flag
// alone makes them unequal.
PropertyDescription::PropertyDescription(const stratum::String& name, Type type) : name(name), type(type), flag(false)
{
}

bool PropertyDescription::operator==(const PropertyDescription& other) const
{
    return name == other.name && type == other.type && flag == other.flag;
}

} // namespace lumenui
