// stratxml::Property: one attribute of an element, owned by its Node.
#pragma once

#include "base/hstring.h"

class TiXmlAttribute;

namespace stratxml
{
class Node;

class Property
{
public:
    Property(Node* owner, TiXmlAttribute* tinyAttribute);
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    stratum::String getName() const;
    stratum::String getValue() const;
    // The element's following attribute, or null after the last.
    Property* next();

    Node* const owner;
    TiXmlAttribute* const tinyAttribute;
};

} // namespace stratxml
