// The framework's exceptions: their message texts and type names.
#include "ui/Exceptions.h"

namespace lumenui
{
namespace
{
// Where the fixed-location exceptions say they come from, whoever throws them.
constexpr const char* objectModule = "Object";
constexpr const char* datasetModule = "Dataset";
// Reported as the source by the factory-exists exception, whose constructor takes no location.
constexpr const char* frameworkModule = "lumenui";
// These four numbers are passed to _Exception as the line by the exceptions that take no location
// from their thrower. They are fixed values and do not follow edits to the throwing code, so do
// not use them to find the throw.
constexpr int attachLine = 324;
constexpr int detachLine = 348;
constexpr int typeCastLine = 1778;
constexpr int factoryExistsLine = 312;
} // namespace

// The message joins the three names in order: kind "Button", name "ok" and dataset "main" give
// "Button already exists: ok in main". The location comes from the caller, so the thrower must
// pass its own file and line.
_ObjectExistsException::_ObjectExistsException(const stratum::String& kind, const stratum::String& name,
                                               const stratum::String& datasetName, const stratum::String& sourceFile,
                                               int line)
    : _Exception(kind + " already exists: " + name + " in " + datasetName, sourceFile, line)
{
}

// The type names returned in this file leave out the leading underscore of the class name, so code
// comparing them must use the form without it.
stratum::String _ObjectExistsException::getType() const
{
    return "ObjectExistsException";
}

// Covers a name that was not found at all; an object that was found but has the wrong class is
// reported by _InvalidObjectTypeCast.
_ObjectNotExistsException::_ObjectNotExistsException(const stratum::String& kind, const stratum::String& name,
                                                     const stratum::String& datasetName,
                                                     const stratum::String& sourceFile, int line)
    : _Exception(kind + " doesn't exist: " + name + " in " + datasetName, sourceFile, line)
{
}

stratum::String _ObjectNotExistsException::getType() const
{
    return "ObjectNotExistsException";
}

// For a lookup that succeeded by name but whose result is not of the requested class. The location
// is always datasetModule with typeCastLine, so the names in the message are what identify the
// failing lookup.
_InvalidObjectTypeCast::_InvalidObjectTypeCast(const stratum::String& kind, const stratum::String& name,
                                               const stratum::String& datasetName)
    : _Exception(kind + " '" + name + "' found in dataset '" + datasetName + "' but dynamic cast failed.",
                 datasetModule, typeCastLine)
{
}

// Unlike the other type names here, this one has no "Exception" ending, so a test on that suffix
// would miss it.
stratum::String _InvalidObjectTypeCast::getType() const
{
    return "InvalidObjectTypeCast";
}

// parentName is the object the child was to be attached to, not the parent it already has. The
// message does not name the current parent, so look that up on the child when tracing the error.
_ObjectHasParentException::_ObjectHasParentException(const stratum::String& childName,
                                                     const stratum::String& parentName)
    : _Exception("Cannot attach object '" + childName + "' to object '" + parentName +
                     "', object already attached to another parent.",
                 objectModule, attachLine)
{
}

stratum::String _ObjectHasParentException::getType() const
{
    return "ObjectHasParentException";
}

// The child comes first and the parent second, as in _ObjectHasParentException. Both parameters
// are strings, so the compiler does not notice swapped arguments and the message would simply read
// the wrong way round.
_ObjectNotChildException::_ObjectNotChildException(const stratum::String& childName,
                                                   const stratum::String& parentName)
    : _Exception("Cannot detach object '" + childName + "' from object '" + parentName + "', object is not a child.",
                 objectModule, detachLine)
{
}

stratum::String _ObjectNotChildException::getType() const
{
    return "ObjectNotChildException";
}

// Reports a clash between factory names and, unlike the object exceptions, names no dataset. Its
// location is fixed to frameworkModule and factoryExistsLine.
_ObjectFactoryExistsException::_ObjectFactoryExistsException(const stratum::String& kind,
                                                             const stratum::String& name)
    : _Exception(kind + " factory named '" + name + "' already exists.", frameworkModule, factoryExistsLine)
{
}

stratum::String _ObjectFactoryExistsException::getType() const
{
    return "ObjectFactoryExistsException";
}

// The counterpart for a factory that is not found takes the file and line from its thrower, so
// here the reported location can tell different callers apart.
_ObjectFactoryNotExistsException::_ObjectFactoryNotExistsException(const stratum::String& kind,
                                                                   const stratum::String& name,
                                                                   const stratum::String& sourceFile, int line)
    : _Exception(kind + " factory named '" + name + "' doesn't exists.", sourceFile, line)
{
}

stratum::String _ObjectFactoryNotExistsException::getType() const
{
    return "ObjectFactoryNotExistsException";
}

} // namespace lumenui
