// The error boundary between the engine's native functions and Lua (see LuaInterface.h).
#pragma once

#include "base/hexception.h"
#include "host/sys/NumberLocale.h"
#include "platform/FrameHold.h"

#include <cstddef>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace LuaInterface
{

struct BoundaryState;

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
// lua_settable on the table at index with the key and then the value on top, in a protected call. Both are popped;
// on failure the error value is left in their place and false returned.
bool protectedSetTable(lua_State* L, int index);

// A state whose allocator and collector follow the rule of LuaInterface.h: the collector runs and an allocation
// may fail only while script code runs (ScriptRun); in engine code (bindings included) the collector is stopped
// and a refused allocation is met as LuaInterface.h says, reported by the binding's boundary as "not enough memory".
// Its heap limit is DEFAULT_HEAP_LIMIT. Null when the C heap refuses the state. Closed with closeState.
lua_State* newState();
// lua_close, then frees what the boundary kept for the state.
void closeState(lua_State* L);
// Script code that would grow the state's heap past the limit fails with "not enough memory". Far above what a
// game's scripts hold: it stops a runaway script where the engine can report it, before the machine refuses.
constexpr size_t DEFAULT_HEAP_LIMIT = size_t(512) << 20;
void setHeapLimit(lua_State* L, size_t bytes);
// The state's heap as Lua counts it (collectgarbage("count") in bytes).
size_t getHeapBytes(lua_State* L);
// Asked before every allocation or resize of the state's memory (not before a free): true refuses it, as the C heap
// would. Null: none is refused. Tests sweep allocation failures with it.
using AllocationRefusal = bool (*)(void* data, size_t newSize);
void setAllocationRefusal(lua_State* L, AllocationRefusal refuse, void* data);

// Lets collectgarbage("stop") hold across the switches between engine and script code; called once the base
// library is open.
void watchCollectorSwitches(lua_State* L);

// Script code runs within its scope: the collector runs (unless a script stopped it), allocation failures raise
// in the script, and the thread uses the process's locale (a script's os.setlocale shows in its own tostring and
// tonumber, not in the engine's numbers), and no frame runs (lumen::FrameHold): whatever the script calls, its
// caller's objects are neither freed nor switched away under it. Every protected call that runs script code is made
// inside one (see protectedCall).
class ScriptRun
{
public:
    explicit ScriptRun(lua_State* L);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

private:
    lua_State* L;
    BoundaryState* state;
    bool wasRunning;
    bool hadFailure;
    host::sys::ProcessLocale locale;
    lumen::FrameHold frames;
};

// lua_pcall inside a ScriptRun.
int protectedCall(lua_State* L, int arguments, int results, int handler);

} // namespace LuaInterface
