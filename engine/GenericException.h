// _GenericException: the base of the engine's own exceptions, carrying a type name beside the message.
#pragma once

#include "base/hexception.h"

class _GenericException : public stratum::_Exception
{
public:
    _GenericException(const stratum::String& text, const stratum::String& typeName, const stratum::String& sourceFile,
                      int line);
    _GenericException(const _GenericException& other) = default;
    _GenericException& operator=(const _GenericException& other) = default;
    ~_GenericException() override;

    stratum::String getType() const override;

protected:
    stratum::String typeName;
};

class _UnknownVariableException : public _GenericException
{
public:
    _UnknownVariableException(const stratum::String& message, const stratum::String& sourceFile, int line);
};
