// Parsing an XML dataset file and walking every element and property of it.
#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hresource.h"
#include "base/xml/Document.h"
#include "base/xml/Node.h"
#include "base/xml/Property.h"
#include "fuzz/FuzzSupport.h"

namespace
{
void walk(stratxml::Node* node, int depth)
{
    for (; node != nullptr; node = node->nextSibling())
    {
        node->getName();
        node->getPropertyStringOr("name", "");
        node->getPropertyFloatOr("x", 0.0f);
        node->getPropertyBoolOr("visible", true);
        for (stratxml::Property* property = node->firstProperty(); property != nullptr; property = property->next())
        {
            property->getName();
            property->getValue();
        }
        walk(node->firstChild(), depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    const std::string path = tarn::fuzz::writeInput(data, size, "input.xml");
    // Documents are resources: named relative to the working folder.
    stratum::Resource::setWorkingDirectory(stratum::Path::directoryOf(path.c_str()));
    try
    {
        stratxml::Document document("input.xml");
        walk(document.getRoot(), 0);
    }
    catch (const stratum::_Exception&)
    {
        // Malformed documents are refused with an exception; that is the expected outcome.
    }
    return 0;
}
