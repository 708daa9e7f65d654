// stratxml::_XMLException: the XML layer's failure, naming the file and line of the element at fault.
#pragma once

#include "base/hexception.h"

namespace stratxml
{
class Node;

class _XMLException : public stratum::_Exception
{
public:
    // With a node, ", in file <file>, line <element's line>" follows the text.
    _XMLException(const stratum::String& text, const Node* node, const stratum::String& sourceFile, int line);
    stratum::String getType() const override;
};

} // namespace stratxml
