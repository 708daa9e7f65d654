// stratxml::Property: one attribute of an element, owned by its Node's document.
#pragma once

#include "base/hstring.h"

namespace stratxml
{
class Node;

class Property
{
public:
    Property(Node* owner, const char* name, const char* value) : owner(owner), name(name), value(value) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    stratum::String getName() const { return name; }
    stratum::String getValue() const { return value; }
    // The texts themselves, alive as long as the document.
    const char* nameText() const { return name; }
    const char* valueText() const { return value; }
    // The element's following attribute, or null after the last.
    Property* next() const { return following; }

    Node* const owner;

private:
    friend class TreeBuilder;

    const char* const name;
    const char* const value;
    Property* following = nullptr;
};

} // namespace stratxml
