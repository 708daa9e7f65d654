// stratxml::TreeBuilder: how both parsers put elements and attributes into a Document.
#pragma once

#include <vector>

namespace stratxml
{
class Document;
class Node;
class Property;

class TreeBuilder
{
public:
    explicit TreeBuilder(Document& document) : document(document) {}

    // A new element after the last one of the open element (or of the document level), opened.
    Node* open(const char* name, int line);
    // An attribute after the last one of the element opened last.
    void attribute(const char* name, const char* value);
    void close() { path.pop_back(); }
    int depth() const { return static_cast<int>(path.size()); }
    // A copy of text that lives as long as the document.
    const char* keep(const char* text);

private:
    struct Open
    {
        Node* node;
        Node* lastChild;
        Property* lastProperty;
    };
    Document& document;
    // The open elements, outermost first.
    std::vector<Open> path;
    Node* lastTopLevel = nullptr;
};

// Parses the text of a document in place into builder. False, with the tree possibly half built, for anything
// outside the plain form it handles: such text goes to TinyXML, which gives the same tree for what this accepts.
bool parseInPlace(char* text, TreeBuilder& builder, int maxNesting);

} // namespace stratxml
