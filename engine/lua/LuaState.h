// The frame's own values kept in a Lua state: the message handler of every protected call the engine makes, and the
// tables the engine runs chapter and scene code in.
#pragma once

#include "base/hstring.h"

struct lua_State;

namespace LuaInterface
{

// Keeps the message handler in the state's registry; called once the debug library is open.
void prepareState(lua_State* L);
// Pushes the global "debug" and the message handler (two values). The handler adds the library's traceback to
// the error; should that fail (a script replaced or broke it), it hands the error on unchanged, once.
void pushMessageHandler(lua_State* L);
// The text of any error value, as the library's tostring gives it (a failing __tostring gives "<type>: <address>").
stratum::String errorValueToString(lua_State* L, int index);
// Makes a negative stack index absolute; pseudo-indices stay as they are.
int absoluteIndex(lua_State* L, int index);
// Pushes the table the engine keeps for the environment name ("<chapter>", "<chapter>.<scene>"); false, pushing
// nothing, when it keeps none. Runs no script code.
bool pushEngineEnvironment(lua_State* L, const stratum::String& name);

} // namespace LuaInterface
