// stratxml::Node: element names, typed property getters and the walk over child elements.
#include "base/xml/Node.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

#include "base/xml/Document.h"
#include "base/xml/Property.h"
#include "base/xml/XMLException.h"

namespace stratxml
{

namespace
{

TiXmlNode* nextElement(TiXmlNode* node)
{
    while (node != nullptr && node->Type() != TiXmlNode::TINYXML_ELEMENT)
    {
        node = node->NextSibling();
    }
    return node;
}

float readFloat(const char* text)
{
    float value = 0.0f;
    if (sscanf(text, "%f", &value) != 1)
    {
        return 0.0f;
    }
    return value;
}

} // namespace

Node::Node(Document* owner, TiXmlNode* tinyNode) : owner(owner), tinyNode(tinyNode) {}

Node::~Node()
{
    for (auto& entry : propertyWrappers)
    {
        delete entry.second;
    }
}

stratum::String Node::getName() const
{
    return tinyNode->Value();
}

int Node::getLine() const
{
    return tinyNode->Row();
}

bool Node::operator==(const char* name) const
{
    return strcmp(tinyNode->Value(), name) == 0;
}

bool Node::operator!=(const stratum::String& name) const
{
    return strcmp(tinyNode->Value(), name.c_str()) != 0;
}

const char* Node::findProperty(const stratum::String& name) const
{
    const TiXmlElement* element = tinyNode->ToElement();
    if (element == nullptr)
    {
        return nullptr;
    }
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
    {
        if (strcmp(attribute->Name(), name.c_str()) == 0)
        {
            return attribute->Value();
        }
    }
    return nullptr;
}

const char* Node::requireProperty(const stratum::String& name) const
{
    const char* value = findProperty(name);
    if (value == nullptr)
    {
        throw _XMLException("XML property doesn't exist: " + name, this, __FILE__, __LINE__);
    }
    return value;
}

stratum::String Node::getPropertyString(const stratum::String& name)
{
    return requireProperty(name);
}

stratum::String Node::getPropertyStringOr(const stratum::String& name, const stratum::String& defaultValue)
{
    const char* value = findProperty(name);
    return value != nullptr ? stratum::String(value) : defaultValue;
}

bool Node::getPropertyBool(const stratum::String& name)
{
    return stratum::String(requireProperty(name)).toBool();
}

bool Node::getPropertyBoolOr(const stratum::String& name, bool defaultValue)
{
    const char* value = findProperty(name);
    return value != nullptr ? stratum::String(value).toBool() : defaultValue;
}

float Node::getPropertyFloat(const stratum::String& name)
{
    return readFloat(requireProperty(name));
}

float Node::getPropertyFloatOr(const stratum::String& name, float defaultValue)
{
    const char* value = findProperty(name);
    return value != nullptr ? readFloat(value) : defaultValue;
}

Node* Node::firstChild()
{
    return owner->wrapNode(nextElement(tinyNode->FirstChild()));
}

Node* Node::nextSibling()
{
    return owner->wrapNode(nextElement(tinyNode->NextSibling()));
}

Property* Node::firstProperty()
{
    TiXmlElement* element = tinyNode->ToElement();
    return element != nullptr ? wrapProperty(element->FirstAttribute()) : nullptr;
}

Property* Node::wrapProperty(TiXmlAttribute* attribute)
{
    if (attribute == nullptr)
    {
        return nullptr;
    }
    auto found = propertyWrappers.find(attribute);
    if (found != propertyWrappers.end())
    {
        return found->second;
    }
    Property* wrapper = new Property(this, attribute);
    propertyWrappers[attribute] = wrapper;
    return wrapper;
}

} // namespace stratxml
