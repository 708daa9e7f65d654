// The script functions debug.registerVar and debug.registerItem, added to the Lua library's debug table: they
// tell the developer overlay's scene tab which variables and items the running scene uses.
#pragma once

namespace lua_debug
{

void registerNamespace();

} // namespace lua_debug
