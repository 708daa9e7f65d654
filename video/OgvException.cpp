#include "video/OgvException.h"

namespace
{

stratum::String reducePath(const stratum::String& path)
{
    // Our sources sit under "video/", named from the tree's root in a build that maps the root away; a path from a
    // tree laid out under "src" is cut the same way.
    if (path.startsWith("video/"))
    {
        return path.substr(6, 1000);
    }
    size_t position = path.rfind("/video/");
    if (position != std::string::npos)
    {
        return path.substr(position + 7, 1000);
    }
    position = path.find("src");
    if (position == std::string::npos || position + 4 > path.size())
    {
        return path;
    }
    return path.substr(position + 4, 1000);
}

} // namespace

_OgvGenericException::_OgvGenericException(const stratum::String& message, int line, const stratum::String& filePath,
                                           const stratum::String& /*typeName*/)
    : message(message), file(reducePath(filePath)), line(line)
{
}

_OgvGenericException::~_OgvGenericException() = default;

stratum::String _OgvGenericException::getErrorText() const
{
    if (file.empty())
    {
        return message;
    }
    return "[" + file + ":" + stratum::String(line) + "] - " + message;
}

stratum::String _OgvGenericException::getMessage() const
{
    return message;
}
