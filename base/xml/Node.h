// stratxml::Node: one element of a Document, with typed access to its attributes (called properties).
#pragma once

#include "base/hmap.h"
#include "base/hstring.h"

class TiXmlAttribute;
class TiXmlNode;

namespace stratxml
{
class Document;
class Property;

// Made only by its Document, which keeps it alive as long as itself.
class Node
{
public:
    Node(Document* owner, TiXmlNode* tinyNode);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    stratum::String getName() const;
    // The line of the element in its file, as an editor counts it.
    int getLine() const;
    bool operator==(const char* name) const;
    bool operator!=(const stratum::String& name) const;

    // The required forms throw _XMLException for an absent property; the "Or" forms give the default then.
    stratum::String getPropertyString(const stratum::String& name);
    stratum::String getPropertyStringOr(const stratum::String& name, const stratum::String& defaultValue);
    // False for "", "0" and "false" in any letter case; true for anything else.
    bool getPropertyBool(const stratum::String& name);
    bool getPropertyBoolOr(const stratum::String& name, bool defaultValue);
    // Unreadable text reads as 0, also in the "Or" form.
    float getPropertyFloat(const stratum::String& name);
    float getPropertyFloatOr(const stratum::String& name, float defaultValue);

    // Element children only; text, comments and the like are skipped.
    Node* firstChild();
    Node* nextSibling();
    Property* firstProperty();
    // The one wrapper of an attribute of this element, made on first request; null for null.
    Property* wrapProperty(TiXmlAttribute* attribute);

    Document* const owner;
    TiXmlNode* const tinyNode;

private:
    // The value of the first attribute named exactly name, or null.
    const char* findProperty(const stratum::String& name) const;
    const char* requireProperty(const stratum::String& name) const;

    stratum::Map<TiXmlAttribute*, Property*> propertyWrappers;
};

} // namespace stratxml
