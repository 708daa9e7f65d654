// stratxml::TreeBuilder: linking elements and attributes in document order, in the document's memory.
#include "base/xml/TreeBuilder.h"

#include <cstring>
#include <new>

#include "base/xml/Document.h"
#include "base/xml/Node.h"
#include "base/xml/Property.h"

namespace stratxml
{

Node* TreeBuilder::open(const char* name, int line)
{
    // Built in place in the document's memory, so nothing here deletes it. Only the pointer name
    // is stored: the text must live as long as the document, as a copy from keep() does.
    Node* node = new (document.allocate(sizeof(Node))) Node(&document, name, line);
    // Remembering the last sibling makes appending constant time. For <a><b/><c/></a>, b becomes
    // a's child and c becomes b's sibling.
    if (path.empty())
    {
        (lastTopLevel != nullptr ? lastTopLevel->sibling : document.firstElement) = node;
        lastTopLevel = node;
    }
    else
    {
        Open& parent = path.back();
        (parent.lastChild != nullptr ? parent.lastChild->sibling : parent.node->child) = node;
        // Must come before push_back, which may move the vector's elements and leave parent
        // dangling.
        parent.lastChild = node;
    }
    path.push_back({node, nullptr, nullptr});
    return node;
}

void TreeBuilder::attribute(const char* name, const char* value)
{
    // The innermost open element receives the attribute, so path must not be empty.
    Open& element = path.back();
    Property* property = new (document.allocate(sizeof(Property))) Property(element.node, name, value);
    (element.lastProperty != nullptr ? element.lastProperty->following : element.node->properties) = property;
    element.lastProperty = property;
}

const char* TreeBuilder::keep(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(document.allocate(size));
    std::memcpy(copy, text, size);
    return copy;
}

} // namespace stratxml
