// stratxml::Node: element names and typed property getters.
#include "base/xml/Node.h"

#include <cstring>

#include "base/xml/Document.h"
#include "base/xml/Property.h"
#include "base/xml/XMLException.h"

namespace stratxml
{

namespace
{

// The return value of scanFloat decides the result, so whatever it left in value after a failure
// is not used.
float readFloat(const char* text)
{
    float value = 0.0f;
    return stratum::scanFloat(text, value) ? value : 0.0f;
}

} // namespace

stratum::String Node::getName() const
{
    return name;
}

bool Node::operator==(const char* other) const
{
    // Compares the characters, not the pointers, and is case-sensitive; other must not be null.
    return strcmp(name, other) == 0;
}

bool Node::operator!=(const stratum::String& other) const
{
    return strcmp(name, other.c_str()) != 0;
}

const char* Node::findProperty(const char* wanted) const
{
    // Walks the attributes in the order TreeBuilder linked them, so the first of two equal names
    // wins. Nothing is cached: each lookup costs a pass over the list.
    for (const Property* property = properties; property != nullptr; property = property->next())
    {
        if (strcmp(property->nameText(), wanted) == 0)
        {
            return property->valueText();
        }
    }
    return nullptr;
}

// The base of the required getters: it returns a non-null value or throws, so they convert the
// result without a check.
const char* Node::requireProperty(const stratum::String& wanted) const
{
    const char* value = findProperty(wanted.c_str());
    if (value == nullptr)
    {
        // Passing this lets the exception add the element's file and line; __FILE__ and __LINE__
        // name this source instead.
        throw _XMLException("XML property doesn't exist: " + wanted, this, __FILE__, __LINE__);
    }
    return value;
}

stratum::String Node::getPropertyString(const stratum::String& wanted)
{
    return requireProperty(wanted);
}

stratum::String Node::getPropertyStringOr(const stratum::String& wanted, const stratum::String& defaultValue)
{
    const char* value = findProperty(wanted.c_str());
    // Only an absent attribute gives the default; one present but empty gives an empty string.
    return value != nullptr ? stratum::String(value) : defaultValue;
}

bool Node::getPropertyBool(const stratum::String& wanted)
{
    return stratum::String(requireProperty(wanted)).toBool();
}

bool Node::getPropertyBoolOr(const stratum::String& wanted, bool defaultValue)
{
    const char* value = findProperty(wanted.c_str());
    // With defaultValue true, an attribute written as "" still gives false, because it is present.
    return value != nullptr ? stratum::String(value).toBool() : defaultValue;
}

float Node::getPropertyFloat(const stratum::String& wanted)
{
    return readFloat(requireProperty(wanted));
}

float Node::getPropertyFloatOr(const stratum::String& wanted, float defaultValue)
{
    const char* value = findProperty(wanted.c_str());
    return value != nullptr ? readFloat(value) : defaultValue;
}

} // namespace stratxml
