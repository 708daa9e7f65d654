// lumenui::PropertyDescription: the name and value type of one string-keyed property.
#pragma once

#include "base/hstring.h"

namespace lumenui
{

class PropertyDescription
{
public:
    // The script layer turns codes INT to UCHAR into numbers, BOOL into a boolean and keeps the rest as text.
    enum Type
    {
        INT = 0,
        FLOAT = 1,
        CHAR = 2,
        UCHAR = 3,
        BOOL = 4,
        STRING = 5,
        ENUM = 6,
        RECT = 7,
        VECTOR2 = 8,
        COLOR = 9,
        RANGE_FLOAT = 11,
        RANGE_VECTOR2 = 12,
        RANGE_VECTOR3 = 13,
        // Codes only the particle library uses: its colour and its timed value lists.
        PARTICLE_COLOR = 10,
        TIMED_COLOR = 14,
        TIMED_FLOAT = 15,
        TIMED_VECTOR2 = 16,
    };

    PropertyDescription(const stratum::String& name, Type type);

    bool operator==(const PropertyDescription& other) const;

    stratum::String name;
    Type type;
    // Free for later use; every description the framework builds leaves it false.
    bool flag;
};

} // namespace lumenui
