// stratxml::Document: loading and parse-error reporting, the root element and the node wrappers.
#include "base/xml/Document.h"

#include <tinyxml.h>

#include <memory>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hresource.h"
#include "base/xml/Node.h"
#include "base/xml/XMLException.h"

namespace stratxml
{

namespace
{

// TinyXML's description, its row and column when it knows them, and the offending line between rulers.
stratum::String describeParseError(const TiXmlDocument& document, const stratum::String& text)
{
    stratum::String message = document.ErrorDesc();
    // ErrorRow() is TinyXML's zero-based row plus 1, so 0 means it has no position.
    const int row = document.ErrorRow() - 1;
    if (row == -1)
    {
        return message;
    }
    message += stratum::format(" [row %d, column %d]", row + 1, document.ErrorCol());
    harray<stratum::String> lines = text.split("\n");
    if ((int)lines.size() > row)
    {
        const stratum::String ruler(std::string(58, '-'));
        message += "\n" + ruler + "\n" + lines[row].trimmed(' ') + "\n" + ruler;
    }
    return message;
}

} // namespace

Document::Document(const stratum::String& fileName) : fileName(fileName)
{
    if (!stratum::Resource::exists(fileName))
    {
        throw stratum::_FileCouldNotOpenException(fileName, true, __FILE__, __LINE__);
    }
    const stratum::String text = stratum::Resource::readText(fileName, "");
    std::unique_ptr<TiXmlDocument> document(new TiXmlDocument());
    document->Parse(text.c_str());
    if (document->Error())
    {
        throw _XMLException(stratum::format("An error occcured parsing XML file '%s': %s",
                                            stratum::Path::normalise(fileName).c_str(),
                                            describeParseError(*document, text).c_str()),
                            nullptr, __FILE__, __LINE__);
    }
    tinyDocument = document.release();
}

Document::~Document()
{
    for (auto& entry : nodeWrappers)
    {
        delete entry.second;
    }
    delete tinyDocument;
}

Node* Document::getRoot(const stratum::String& type)
{
    if (rootNode != nullptr)
    {
        return rootNode;
    }
    TiXmlNode* element = tinyDocument->FirstChild();
    while (element != nullptr && element->Type() != TiXmlNode::TINYXML_ELEMENT)
    {
        element = element->NextSibling();
    }
    if (element == nullptr)
    {
        throw _XMLException("No root node found in XML file '" + fileName + "'!", nullptr, __FILE__, __LINE__);
    }
    rootNode = wrapNode(element);
    if (type != "" && rootNode->getName() != type)
    {
        throw _XMLException("Root node type is not '" + type + "' in XML file '" + fileName + "'!", nullptr, __FILE__,
                            __LINE__);
    }
    return rootNode;
}

Node* Document::wrapNode(TiXmlNode* node)
{
    if (node == nullptr)
    {
        return nullptr;
    }
    auto found = nodeWrappers.find(node);
    if (found != nodeWrappers.end())
    {
        return found->second;
    }
    Node* wrapper = new Node(this, node);
    nodeWrappers[node] = wrapper;
    return wrapper;
}

} // namespace stratxml
