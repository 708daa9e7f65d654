// stratxml::Property: an attribute's name and value and the walk to the next one.
#include "base/xml/Property.h"

#include <tinyxml.h>

#include "base/xml/Node.h"

namespace stratxml
{

Property::Property(Node* owner, TiXmlAttribute* tinyAttribute) : owner(owner), tinyAttribute(tinyAttribute) {}

stratum::String Property::getName() const
{
    return tinyAttribute->Name();
}

stratum::String Property::getValue() const
{
    return tinyAttribute->Value();
}

Property* Property::next()
{
    return owner->wrapProperty(tinyAttribute->Next());
}

} // namespace stratxml
