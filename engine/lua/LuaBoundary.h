// The error boundary between the engine's native functions and Lua (see LuaInterface.h).
#pragma once

#include "base/hexception.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace LuaInterface
{

// A script error raised from inside a binding, with its complete error text. Thrown by raiseError and the
// argument checks, caught by the boundary, which raises the text as a Lua error once the binding's frame is
// gone. Engine code that calls a raising helper outside any binding catches it as a stratum::_Exception.
class RaisedError : public stratum::_Exception
{
public:
    RaisedError(const stratum::String& text, const stratum::String& sourceFile, int line);
    ~RaisedError() override;
    stratum::String getType() const override;

    stratum::String text;
};

// Pushes the function as a closure that runs it behind the boundary.
void pushBoundFunction(lua_State* L, lua_CFunction function);
// Whether the value at index is a function pushed by pushBoundFunction, i.e. one the engine registered.
bool isBoundFunction(lua_State* L, int index);
// "<chunk id>:<line>: " of the script line at that call level, or "" when it has no line information.
stratum::String where(lua_State* L, int level);
// lua_gettable on the table at index with the key on top, in a protected call (metamethods may fail). On success
// the key is replaced by the value and true returned; on failure the key is replaced by the error value.
bool protectedGetTable(lua_State* L, int index);

} // namespace LuaInterface
