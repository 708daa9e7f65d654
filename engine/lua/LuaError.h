// _LuaError: a failure of script code, with the code's description and the engine position that noticed it.
#pragma once

#include "engine/GenericException.h"

class _LuaError : public _GenericException
{
public:
    _LuaError(const stratum::String& text, const stratum::String& context, const stratum::String& sourceFile, int line);
    _LuaError(const _LuaError& other) = default;
    _LuaError& operator=(const _LuaError& other) = default;
    ~_LuaError() override;

    // The report shown to authors: the script's text, then "Context: " and "C++ file: " lines, with every
    // square bracket turned into an angle bracket (square brackets are the text renderer's tags).
    stratum::String getMessage() const override;
    const stratum::String& getContext() const { return context; }

protected:
    stratum::String context;
};
