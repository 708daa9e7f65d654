// stratxml::Node: one element of a Document, with typed access to its attributes (called properties).
#pragma once

#include "base/hstring.h"

namespace stratxml
{
class Document;
class Property;

// Made only by its Document, which keeps it alive as long as itself.
class Node
{
public:
    Node(Document* owner, const char* name, int line) : owner(owner), name(name), line(line) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    stratum::String getName() const;
    // The element's name, alive as long as its document.
    const char* nameText() const { return name; }
    // The line of the element in its file, as an editor counts it.
    int getLine() const { return line; }
    bool operator==(const char* other) const;
    bool operator!=(const stratum::String& other) const;

    // The required forms throw _XMLException for an absent property; the "Or" forms give the default then.
    stratum::String getPropertyString(const stratum::String& name);
    stratum::String getPropertyStringOr(const stratum::String& name, const stratum::String& defaultValue);
    // False for "", "0" and "false" in any letter case; true for anything else.
    bool getPropertyBool(const stratum::String& name);
    bool getPropertyBoolOr(const stratum::String& name, bool defaultValue);
    // Unreadable text reads as 0, also in the "Or" form.
    float getPropertyFloat(const stratum::String& name);
    float getPropertyFloatOr(const stratum::String& name, float defaultValue);
    // The value of the first property named exactly name, or null; alive as long as the document.
    const char* findProperty(const char* name) const;

    // Element children only; text, comments and the like are skipped.
    Node* firstChild() const { return child; }
    Node* nextSibling() const { return sibling; }
    Property* firstProperty() const { return properties; }

    Document* const owner;

private:
    friend class TreeBuilder;

    const char* requireProperty(const stratum::String& name) const;

    const char* const name;
    const int line;
    Node* child = nullptr;
    Node* sibling = nullptr;
    Property* properties = nullptr;
};

} // namespace stratxml
