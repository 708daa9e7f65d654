// stratxml::Document: loading and parse-error reporting, the root element and the node wrappers.
#include "base/xml/Document.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>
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

// How deep the elements of text nest, counted without parsing, stopping once past limit. TinyXML parses,
// copies and frees the tree recursively (and links each child in time proportional to its depth), so a deep
// enough document overflows the stack; this runs first. It never reads shallower than TinyXML parses:
// unclosed elements count as open, a tag starts an element exactly when TinyXML's does, and a quoted
// attribute value hides a '>' or "/>" but never a '<'.
int nestingDepth(const char* text, int limit)
{
    int depth = 0;
    int deepest = 0;
    const char* p = text;
    auto skipPast = [&p](const char* end)
    {
        const char* found = std::strstr(p, end);
        p = found != nullptr ? found + std::strlen(end) : p + std::strlen(p);
    };
    while (*p != '\0' && deepest <= limit)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        const unsigned char next = static_cast<unsigned char>(p[1]);
        if (std::strncmp(p, "<!--", 4) == 0)
        {
            skipPast("-->");
        }
        else if (std::strncmp(p, "<![CDATA[", 9) == 0)
        {
            skipPast("]]>");
        }
        else if (next == '/')
        {
            depth = depth > 0 ? depth - 1 : 0;
            skipPast(">");
        }
        else if (std::isalpha(next) || next == '_' || next >= 0x80)
        {
            // An opening tag; quoted attribute values may hold '>' or "/>".
            ++p;
            char quote = '\0';
            bool selfClosing = false;
            for (; *p != '\0' && *p != '<'; ++p)
            {
                if (quote != '\0')
                {
                    quote = *p == quote ? '\0' : quote;
                }
                else if (*p == '"' || *p == '\'')
                {
                    quote = *p;
                }
                else if (*p == '>')
                {
                    selfClosing = p[-1] == '/';
                    ++p;
                    break;
                }
            }
            if (!selfClosing)
            {
                deepest = std::max(deepest, ++depth);
            }
        }
        else
        {
            // Declarations, document types and anything TinyXML keeps as an unknown node end at the next '>'.
            skipPast(">");
        }
    }
    return deepest;
}

} // namespace

Document::Document(const stratum::String& fileName) : fileName(fileName)
{
    if (!stratum::Resource::exists(fileName))
    {
        throw stratum::_FileCouldNotOpenException(fileName, true, __FILE__, __LINE__);
    }
    const stratum::String text = stratum::Resource::readText(fileName, "");
    if (nestingDepth(text.c_str(), kMaxNesting) > kMaxNesting)
    {
        throw _XMLException(stratum::format("An error occcured parsing XML file '%s': elements nest deeper than %d levels",
                                            stratum::Path::normalise(fileName).c_str(), kMaxNesting),
                            nullptr, __FILE__, __LINE__);
    }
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
