/*
 * Turns a script failure into the report that authors read, joining its message, context and
 * engine position.
 */
#include "engine/lua/LuaError.h"

_LuaError::_LuaError(const stratum::String& text, const stratum::String& context, const stratum::String& sourceFile,
                     int line)
    : _GenericException(text, "LuaError", sourceFile, line), context(context)
{
}

_LuaError::~_LuaError() = default;

stratum::String _LuaError::getMessage() const
{
    stratum::String position;
    stratum::String text;
    // A message "[a.cpp:5] text" splits into "[a.cpp:5" and "text"; the substring call below then
    // drops the leading bracket.
    if (!message.split("] ", position, text))
    {
        text = message;
    }
    // A chunk id [string "name"] reads as [name].
    text = text.replaced("[string \"", "[").replaced("\"]", "]");
    stratum::String enginePosition = position.empty() ? stratum::String("Unknown.cpp") : position.substring(1, -1);
    stratum::String report = text + "\nContext: " + context + "\nC++ file: " + enginePosition;
    return report.replaced("[", "<").replaced("]", ">");
}
