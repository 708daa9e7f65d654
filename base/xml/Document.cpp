// stratxml::Document: loading (in place, or through TinyXML with its parse-error reports) and the root element.
#include "base/xml/Document.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <memory>

#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hresource.h"
#include "base/xml/Node.h"
#include "base/xml/Property.h"
#include "base/xml/TreeBuilder.h"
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

struct Shape
{
    int deepest = 0;
    // The opening tag with more attributes than the limit, if any.
    const char* crowdedTag = nullptr;
};

// How deep the elements of text nest, counted without parsing, stopping once past nestingLimit or at the first
// opening tag with more than attributeLimit attributes. TinyXML parses, copies and frees the tree recursively (and
// links each child in time proportional to its depth), so a deep enough document overflows the stack, and it looks
// every attribute up among those before it, so a crowded element takes quadratic time; this runs first. It never
// reads shallower than TinyXML parses: unclosed elements count as open, a tag starts an element exactly when
// TinyXML's does, and a quoted attribute value hides a '>' or "/>" but never a '<'. An attribute is counted by its
// '=' outside quotes.
Shape measureShape(const char* text, int nestingLimit, int attributeLimit)
{
    Shape shape;
    int depth = 0;
    int& deepest = shape.deepest;
    const char* p = text;
    auto skipPast = [&p](const char* end)
    {
        const char* found = std::strstr(p, end);
        p = found != nullptr ? found + std::strlen(end) : p + std::strlen(p);
    };
    while (*p != '\0' && deepest <= nestingLimit)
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
            const char* const tag = p;
            ++p;
            char quote = '\0';
            bool selfClosing = false;
            int attributes = 0;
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
                else if (*p == '=' && ++attributes > attributeLimit)
                {
                    shape.crowdedTag = tag;
                    return shape;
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
    return shape;
}

// Copies the elements of TinyXML's tree from node on, with their siblings and attributes, in document order.
void copyElements(const TiXmlNode* node, TreeBuilder& builder)
{
    for (; node != nullptr; node = node->NextSibling())
    {
        const TiXmlElement* element = node->ToElement();
        if (element == nullptr)
        {
            continue;
        }
        builder.open(builder.keep(element->Value()), element->Row());
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
             attribute = attribute->Next())
        {
            builder.attribute(builder.keep(attribute->Name()), builder.keep(attribute->Value()));
        }
        copyElements(element->FirstChild(), builder);
        builder.close();
    }
}

} // namespace

Document::Document(const stratum::String& fileName) : fileName(fileName)
{
    // One open per file: a file that cannot be opened is reported as missing, as an existence check did.
    stratum::String original;
    try
    {
        original = stratum::Resource::readText(fileName, "");
    }
    catch (const stratum::_FileCouldNotOpenException&)
    {
        throw stratum::_FileCouldNotOpenException(fileName, true, __FILE__, __LINE__);
    }
    text.assign(original.data(), original.size());
    {
        TreeBuilder builder(*this);
        if (parseInPlace(&text[0], builder, kMaxNesting))
        {
            return;
        }
    }
    // Left to TinyXML: what the in-place pass built so far is dropped (its memory goes with the document).
    firstElement = nullptr;
    std::string().swap(text);
    readWithTinyXml(original);
}

Document::~Document() = default;

void Document::readWithTinyXml(const stratum::String& original)
{
    const Shape shape = measureShape(original.c_str(), kMaxNesting, kMaxAttributes);
    if (shape.crowdedTag != nullptr)
    {
        const int line =
            1 + static_cast<int>(std::count(original.c_str(), shape.crowdedTag, '\n'));
        throw _XMLException(stratum::format("An error occcured parsing XML file '%s': the element at line %d has more "
                                            "than %d attributes",
                                            stratum::Path::normalise(fileName).c_str(), line, kMaxAttributes),
                            nullptr, __FILE__, __LINE__);
    }
    if (shape.deepest > kMaxNesting)
    {
        throw _XMLException(stratum::format("An error occcured parsing XML file '%s': elements nest deeper than %d levels",
                                            stratum::Path::normalise(fileName).c_str(), kMaxNesting),
                            nullptr, __FILE__, __LINE__);
    }
    // TinyXML steps over a whole UTF-8 sequence from its first byte, so a lead byte at the end took it past the
    // terminator into whatever memory followed; the zeros after the text stop it there.
    std::string padded(original.data(), original.size());
    padded.append(4, '\0');
    TiXmlDocument document;
    document.Parse(padded.c_str());
    if (document.Error())
    {
        throw _XMLException(stratum::format("An error occcured parsing XML file '%s': %s",
                                            stratum::Path::normalise(fileName).c_str(),
                                            describeParseError(document, original).c_str()),
                            nullptr, __FILE__, __LINE__);
    }
    TreeBuilder builder(*this);
    copyElements(document.FirstChild(), builder);
}

void* Document::allocate(std::size_t size)
{
    constexpr std::size_t alignment = alignof(std::max_align_t);
    size = (size + alignment - 1) & ~(alignment - 1);
    if (size > blockLeft)
    {
        const std::size_t blockSize = std::max<std::size_t>(size, 32 * 1024);
        blocks.emplace_back(new char[blockSize]);
        blockFree = blocks.back().get();
        blockLeft = blockSize;
    }
    void* result = blockFree;
    blockFree += size;
    blockLeft -= size;
    return result;
}

Node* Document::getRoot(const stratum::String& type)
{
    if (rootNode != nullptr)
    {
        return rootNode;
    }
    if (firstElement == nullptr)
    {
        throw _XMLException("No root node found in XML file '" + fileName + "'!", nullptr, __FILE__, __LINE__);
    }
    rootNode = firstElement;
    if (type != "" && rootNode->getName() != type)
    {
        throw _XMLException("Root node type is not '" + type + "' in XML file '" + fileName + "'!", nullptr, __FILE__,
                            __LINE__);
    }
    return rootNode;
}

} // namespace stratxml
