// stratxml::_XMLException: message composition with the element's file and line.
#include "base/xml/XMLException.h"

#include <tinyxml.h>

#include "base/xml/Document.h"
#include "base/xml/Node.h"

namespace stratxml
{

_XMLException::_XMLException(const stratum::String& text, const Node* node, const stratum::String& sourceFile, int line)
    : stratum::_Exception("", sourceFile, line)
{
    stratum::String message = text;
    if (node != nullptr)
    {
        // TinyXML counts rows from 0 internally; Row() gives the line as an editor shows it.
        message += ", in file " + node->owner->getFileName() + ", line " + stratum::String(node->getLine());
    }
    setMessage(message, sourceFile, line);
}

stratum::String _XMLException::getType() const
{
    return "XMLException";
}

} // namespace stratxml
