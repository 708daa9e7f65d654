// Lua string literals for generated code.
#include "engine/lua/LuaLiteral.h"

namespace LuaInterface
{

stratum::String toStringLiteral(const stratum::String& text)
{
    stratum::String result = "\"";
    for (char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            result += '\\';
            result += c;
        }
        else if (byte < 0x20 || byte == 0x7f || c == '%')
        {
            // A '%' too: generated code may pass through a callback event, whose "%s" becomes the object's name.
            // Always three digits, so a digit that follows cannot join the escape.
            result += stratum::format("\\%03d", byte);
        }
        else
        {
            result += c;
        }
    }
    result += "\"";
    return result;
}

} // namespace LuaInterface
