// stratxml::Document: a parsed XML file of game data; owns its elements and attributes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/hstring.h"

namespace stratxml
{
class Node;
class Property;

class Document
{
public:
    // Elements nested deeper than this are refused before parsing; game data never comes close.
    static constexpr int kMaxNesting = 256;
    // An element with more attributes than this is refused before parsing, with its line: a dataset element sets a few
    // tens of properties, and TinyXML's attribute look-up is quadratic (100,000 attributes took
    // 40 s).
    static constexpr int kMaxAttributes = 256;

    // Reads and parses the resource; throws stratum::_FileCouldNotOpenException for a missing file and
    // _XMLException for malformed XML, XML nested deeper than kMaxNesting or an element with more than
    // kMaxAttributes attributes.
    explicit Document(const stratum::String& fileName);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The root element, checked against type ("" accepts any) only on the first call.
    Node* getRoot(const stratum::String& type = "");

    // The resource name exactly as it was passed in.
    const stratum::String& getFileName() const { return fileName; }

private:
    friend class TreeBuilder;

    // Memory for the tree, freed with the document; nodes and properties need no destructor.
    void* allocate(std::size_t size);
    // The tree from TinyXML, for what the in-place parser leaves to it (and every malformed document).
    void readWithTinyXml(const stratum::String& name);

    stratum::String fileName;
    // The file's text; the in-place parser ends names and values inside it.
    std::string text;
    // The first element of the document level; its siblings follow it.
    Node* firstElement = nullptr;
    Node* rootNode = nullptr;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* blockFree = nullptr;
    std::size_t blockLeft = 0;
};

} // namespace stratxml
