// References the engine keeps to script values in the registry, each recorded by id with a name that says who
// holds it, so that a second registration or release of one id shows up in the log.
#pragma once

#include "base/hcontainer.h"
#include "base/hmap.h"
#include "base/hstring.h"

struct lua_State;

namespace LuaInterface
{

// Every reference the engine holds in the main state's registry, by id. Lives for the whole run.
extern stratum::Map<int, stratum::String> luaRefMap;

// Pops the value on top of the stack into the registry and records the name under the new id (-1 for nil).
int registerRef(lua_State* L, const stratum::String& name);
// A new reference to the value behind id, recorded under name; -1 without a state.
int reReference(int id, const stratum::String& name);
// Forgets the id and releases its registry slot in the main state (negative ids hold none).
void unregisterRef(int id);
// Calls the referenced function with the referenced arguments in the main state, protected, with the traceback as
// message handler and no results kept; the stack is left as found. False with the error's text on failure.
bool callReferences(int functionRef, const harray<int>& argumentRefs, stratum::String& errorText);

} // namespace LuaInterface
