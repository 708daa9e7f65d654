// The script table "nimbra": the More-Games screen and the rate link for scripts.
#pragma once

#include "base/hstring.h"

struct lua_State;

namespace lumenui
{
class BaseObject;
}

namespace nimbra
{

// Sets the global "nimbra" to a new table of createMoreGamesScreen, showMoreGamesScreen, destroyMoreGamesScreen,
// getRateLink and rateApp on the engine's Lua state; the stack is left as found.
void registerLuaTable();

// The object, or else the animator, the full name ("<dataset>.<object>") names. A name without ".", an unknown
// dataset and a name that designates neither raise script errors (inside a binding).
lumenui::BaseObject* getObjectByFullName(const stratum::String& name);
// Argument 1 as a full name or an object table with "__name"; other values raise script errors.
lumenui::BaseObject* getObjectArgument(lua_State* L);

} // namespace nimbra
