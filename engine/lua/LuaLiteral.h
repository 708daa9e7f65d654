// Texts made into Lua string literals, so that names and texts the engine puts into generated Lua code
// stay data and never become code.
#pragma once

#include "base/hstring.h"

namespace LuaInterface
{

// The text between double quotes, with quotes, backslashes, control bytes and '%' escaped (no "%s" stands in it for a
// callback event to fill); reading the literal back in Lua gives the same bytes.
stratum::String toStringLiteral(const stratum::String& text);

} // namespace LuaInterface
