// stratxml::Document: a parsed XML file of game data; owns the TinyXML tree and every wrapper made for it.
#pragma once

#include "base/hmap.h"
#include "base/hstring.h"

class TiXmlDocument;
class TiXmlNode;

namespace stratxml
{
class Node;

class Document
{
public:
    // Elements nested deeper than this are refused before parsing; game data never comes close.
    static constexpr int kMaxNesting = 256;

    // Reads and parses the resource; throws stratum::_FileCouldNotOpenException for a missing file and
    // _XMLException for malformed XML or XML nested deeper than kMaxNesting.
    explicit Document(const stratum::String& fileName);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The root element, checked against type ("" accepts any) only on the first call.
    Node* getRoot(const stratum::String& type = "");
    // The one wrapper of a TinyXML node, made on first request; null for null.
    Node* wrapNode(TiXmlNode* node);

    // The resource name exactly as it was passed in.
    const stratum::String& getFileName() const { return fileName; }

private:
    TiXmlDocument* tinyDocument = nullptr;
    stratum::String fileName;
    Node* rootNode = nullptr;
    stratum::Map<TiXmlNode*, Node*> nodeWrappers;
};

} // namespace stratxml
