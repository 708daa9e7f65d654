// The script table "vars": the game's state variables read and written as fields, and the functions beside them.
#pragma once

namespace lua_vars
{

void registerNamespace();

} // namespace lua_vars
