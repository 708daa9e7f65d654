// The engine's exception base and the unknown-variable exception.
#include "engine/GenericException.h"

// Message, file and line go to the base, and only the type name is kept here.
_GenericException::_GenericException(const stratum::String& text, const stratum::String& typeName,
                                     const stratum::String& sourceFile, int line)
    : stratum::_Exception(text, sourceFile, line), typeName(typeName)
{
}

_GenericException::~_GenericException() = default;

// Virtual, so a handler that caught a stratum::_Exception reference still gets the name the
// derived class passed in.
stratum::String _GenericException::getType() const
{
    return typeName;
}

_UnknownVariableException::_UnknownVariableException(const stratum::String& message,
                                                     const stratum::String& sourceFile, int line)
    : _GenericException(message, "UnknownVariableException ", sourceFile, line)
{
}
