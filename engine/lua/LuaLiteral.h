// Texts made into Lua string literals, so that names and texts the engine puts into generated Lua code
// stay data and never become code.
#pragma once

#include "base/hstring.h"

namespace LuaInterface
{

// The text between double quotes, with quotes, backslashes and control bytes escaped; reading the literal
// back in Lua gives the same bytes.
stratum::String toStringLiteral(const stratum::String& text);

} // namespace LuaInterface
