#include "engine/lua/LuaBoundary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include <lua.hpp>

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/lua/LuaHeap.h"
#include "engine/lua/LuaState.h"
#include "host/sys/NumberLocale.h"

namespace LuaInterface
{

// Everything the boundary keeps for one state. It is the state's allocator data, so the allocator has it at hand
// and every thread of the state finds it through lua_getallocf; two states never share a flag or a count.
struct BoundaryState
{
    LuaHeap heap;
    // Who runs now: script code (the collector runs, allocation failures raise) or engine code.
    bool scriptRunning = false;
    // Bindings on the C++ stack.
    int bindingDepth = 0;
    // An allocation was refused while engine code ran and met all the same; the binding's boundary reports it.
    bool memoryFailed = false;
    // collectgarbage("stop") holds until collectgarbage("restart"); the switches between engine and script code
    // must not restart the collector before that.
    bool collectorStoppedByScript = false;
    // Engine code allocated since the last binding began.
    bool bindingAllocated = false;

    // The collector's pace (see allocate).
    // The state's heap in bytes, as Lua counts it (every allocation and free passes the allocator).
    size_t heapBytes = 0;
    // Where the collector's next step is due: Lua's threshold as its own pacing would have left it.
    size_t collectAt = 0;
    // The collector's pause in percent (collectgarbage("setpause")).
    int pausePercent = 200;
    // The state (any thread of it) whose collector is stopped until script code allocates up to collectAt, or null.
    lua_State* restartPending = nullptr;

    // Script code may not grow the heap past this (see setHeapLimit).
    size_t heapLimit = DEFAULT_HEAP_LIMIT;
    // Given back to the C heap when it refuses engine code (see allocate); taken again before script code runs.
    std::unique_ptr<char[]> reserve;

    // An error's text between the catch and the raise. It lives outside every frame, so the longjmp of lua_error
    // skips no destructor.
    std::string pendingError;

    AllocationRefusal refuse = nullptr;
    void* refusalData = nullptr;
};

namespace
{

// Lua's own step size (GCSTEPSIZE): a step is due after this much allocation within a cycle.
constexpr size_t STEP_BYTES = 1024;
// What engine code may still take once the C heap has refused it: enough for a binding to finish its work and
// report the failure.
constexpr size_t RESERVE_BYTES = 256 * 1024;

BoundaryState& stateOf(lua_State* L)
{
    void* data = nullptr;
    lua_getallocf(L, &data);
    return *static_cast<BoundaryState*>(data);
}

void keepReserve(BoundaryState& state)
{
    if (state.reserve == nullptr)
    {
        state.reserve.reset(new (std::nothrow) char[RESERVE_BYTES]);
    }
}

void restartCollector(BoundaryState& state)
{
    // Only sets the collector's threshold: safe inside the allocator too.
    lua_gc(state.restartPending, LUA_GCRESTART, 0);
    state.restartPending = nullptr;
}

// Where Lua's threshold lies after a step (or a full collection) that ended the cycle or did not.
void paceAfterStep(BoundaryState& state, bool cycleEnded)
{
    state.collectAt =
        cycleEnded ? state.heapBytes / 100 * static_cast<size_t>(state.pausePercent) : state.heapBytes + STEP_BYTES;
}

// An allocation engine code asked for and the C heap (or the refusal hook, which stands for it) refused. Lua would
// raise here, possibly past a binding's C++ objects: the reserve goes back to the C heap and the allocation is
// tried again. Inside a binding, a refusal even then ends the process: a Lua error would longjmp through the
// binding's frame. Outside every binding the library's own handling stands (a protected call's error, or the panic).
void* meetInEngineCode(BoundaryState& state, void* block, size_t oldSize, size_t newSize)
{
    void* result = nullptr;
    if (state.reserve != nullptr)
    {
        state.reserve.reset();
        result = state.heap.resize(block, oldSize, newSize);
    }
    if (result == nullptr && state.bindingDepth > 0)
    {
        // stderr as well: the log may have no memory left to write with.
        std::fprintf(stderr, "Out of memory in a binding: the C heap refused %zu bytes and the reserve is spent\n",
                     newSize);
        try
        {
            stratum::Log::error("scripting", stratum::format("Out of memory in a binding: the C heap refused %zu "
                                                             "bytes and the reserve is spent",
                                                             newSize));
        }
        catch (...)
        {
        }
        std::abort();
    }
    state.memoryFailed = state.memoryFailed || result != nullptr;
    return result;
}

// The collector's pace. Lua 5.1 collects in steps: once its heap count reaches a threshold it takes a step and
// sets the next threshold a step's size (STEP_BYTES) on, or, when the step ended a cycle, at the pause (200 %:
// a new cycle once the heap has doubled since the last one ended). The boundary stops the collector whenever
// engine code runs (a finaliser may raise inside any API call), and Lua 5.1 restarts a stopped collector with its
// threshold at the heap's size and its pause forgotten: restarting on every return from a binding would take a
// step at the next allocation and begin a new cycle as soon as the last ended, so scripts calling bindings would
// collect without rest. So the boundary keeps Lua's pace itself: it counts the heap as Lua does, keeps where
// Lua's threshold would lie (collectAt, moved on by paceAfterStep after a step and by the switches of
// collectGarbage), and leaves the collector stopped until script code allocates up to there; then it restarts it
// and Lua takes the step. A binding that allocated up to there takes the step itself on its return
// (startCollector): a loop of binding calls alone makes no script allocation, and its garbage (a handle per
// object.getObject) would pile up for good. The end of a cycle in Lua's own steps goes unseen here: the
// boundary's next step begins the next cycle a little early.
void* allocate(void* data, void* block, size_t oldSize, size_t newSize)
{
    BoundaryState& state = *static_cast<BoundaryState*>(data);
    if (newSize == 0)
    {
        state.heap.resize(block, oldSize, 0);
        state.heapBytes -= block != nullptr ? oldSize : 0;
        return nullptr;
    }
    if (newSize > oldSize)
    {
        const size_t growth = newSize - oldSize;
        state.bindingAllocated = state.bindingAllocated || !state.scriptRunning;
        if (state.scriptRunning)
        {
            if (state.heapBytes + growth > state.heapLimit)
            {
                // Lua raises "not enough memory" in the script.
                return nullptr;
            }
            if (state.heapBytes + growth >= state.collectAt)
            {
                if (state.restartPending != nullptr)
                {
                    restartCollector(state);
                }
                state.collectAt = state.heapBytes + growth + STEP_BYTES;
            }
        }
        else if (state.heapBytes + growth > state.heapLimit)
        {
            // The limit binds script code; engine code gets the memory and its binding reports the failure.
            state.memoryFailed = true;
        }
    }
    const bool refused = state.refuse != nullptr && state.refuse(state.refusalData, newSize);
    void* result = refused ? nullptr : state.heap.resize(block, oldSize, newSize);
    if (result == nullptr && !state.scriptRunning)
    {
        result = meetInEngineCode(state, block, oldSize, newSize);
    }
    if (result != nullptr)
    {
        state.heapBytes = state.heapBytes - (block != nullptr ? oldSize : 0) + newSize;
    }
    return result;
}

void stopCollector(BoundaryState& state, lua_State* L)
{
    state.restartPending = nullptr;
    lua_gc(L, LUA_GCSTOP, 0);
}

// Runs the collector as the option it is given (LUA_GCSTEP or LUA_GCCOLLECT) asks, in lua_cpcall.
int runCollector(lua_State* L)
{
    const int option = *static_cast<const int*>(lua_touserdata(L, 1));
    const bool cycleEnded = lua_gc(L, option, 0) != 0 || option == LUA_GCCOLLECT;
    paceAfterStep(stateOf(L), cycleEnded);
    return 0;
}

// A collection step or a full collection, protected: a finaliser's error is logged and fails no binding.
void collect(lua_State* L, int option)
{
    if (lua_cpcall(L, runCollector, &option) != 0)
    {
        try
        {
            stratum::Log::error("scripting", "Error while collecting garbage: " + errorValueToString(L, -1));
        }
        catch (...)
        {
            // Nothing may leave for the library's C frames; the error is lost with the log line.
        }
        lua_pop(L, 1);
    }
}

// Back in script code: the collector stays stopped until script code allocates up to collectAt, or a binding that
// allocated that far takes the step now.
void startCollector(BoundaryState& state, lua_State* L)
{
    if (state.collectorStoppedByScript)
    {
        return;
    }
    if (!state.bindingAllocated || state.heapBytes < state.collectAt)
    {
        state.restartPending = L;
        return;
    }
    state.bindingAllocated = false;
    state.restartPending = nullptr;
    collect(L, LUA_GCSTEP);
}

// collectgarbage behind a note of its stop and restart switches and of the pace it sets. No C++ object lives
// here, so the library's own errors may pass.
int collectGarbage(lua_State* L)
{
    BoundaryState& state = stateOf(L);
    // "collect" is the default option.
    const char* option = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "collect";
    if (std::strcmp(option, "stop") == 0)
    {
        state.collectorStoppedByScript = true;
    }
    else if (std::strcmp(option, "restart") == 0)
    {
        state.collectorStoppedByScript = false;
    }
    const bool collects = std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0;
    // These leave the collector stopped or running, and a collection may free the thread a pending restart names.
    if (collects || std::strcmp(option, "stop") == 0 || std::strcmp(option, "restart") == 0)
    {
        state.restartPending = nullptr;
    }
    const bool setsPause = std::strcmp(option, "setpause") == 0;
    const int pause = setsPause && lua_isnumber(L, 2) ? static_cast<int>(lua_tointeger(L, 2)) : 0;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (setsPause)
    {
        state.pausePercent = pause;
    }
    else if (std::strcmp(option, "restart") == 0)
    {
        state.collectAt = state.heapBytes;
    }
    else if (collects)
    {
        // A full collection ends its cycle; a step says whether it did.
        paceAfterStep(state, std::strcmp(option, "collect") == 0 || lua_toboolean(L, 1) != 0);
    }
    return lua_gettop(L);
}

// Runs the binding behind the boundary. Every exception ends in a catch here; the Lua error is raised only after
// the handler is left, when no C++ object of this frame or the binding's is alive. While the binding runs the
// collector is stopped (no finaliser can raise inside it) and allocation failures are deferred to here.
int boundary(lua_State* L)
{
    const lua_CFunction function = *static_cast<lua_CFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
    BoundaryState& state = stateOf(L);
    const bool wasRunning = state.scriptRunning;
    if (wasRunning)
    {
        state.scriptRunning = false;
        state.bindingAllocated = false;
        stopCollector(state, L);
    }
    ++state.bindingDepth;
    int results = 0;
    bool failed = true;
    {
        // Engine code reads and writes numbers by the C locale's rules, Lua's own conversions included, whatever
        // locale the script set; gone before lua_error.
        const host::sys::ClassicLocale classic;
        try
        {
            results = function(L);
            failed = false;
        }
        catch (const RaisedError& e)
        {
            state.pendingError = e.text;
        }
        catch (const stratum::_Exception& e)
        {
            state.pendingError = "Lua Internal Error: " + e.getMessage();
        }
        catch (const std::exception& e)
        {
            state.pendingError = std::string("Lua Internal Error: ") + e.what();
        }
        catch (...)
        {
            state.pendingError = "Lua Internal Error";
        }
    }
    --state.bindingDepth;
    const bool raise = failed || state.memoryFailed;
    if (failed)
    {
        lua_pushlstring(L, state.pendingError.data(), state.pendingError.size());
        state.pendingError.clear();
    }
    else if (state.memoryFailed)
    {
        lua_pushliteral(L, "not enough memory");
    }
    if (state.memoryFailed)
    {
        // The binding's frame is gone: what it left may be collected now, so that the script that meets the
        // failure has room to handle it (Lua 5.1 does not collect before it refuses script code at the limit).
        state.memoryFailed = false;
        collect(L, LUA_GCCOLLECT);
        stopCollector(state, L);
        keepReserve(state);
    }
    if (wasRunning)
    {
        state.scriptRunning = true;
        startCollector(state, L);
    }
    return raise ? lua_error(L) : results;
}

int getTableFunction(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}

int setTableFunction(lua_State* L)
{
    lua_settable(L, 1);
    return 0;
}

} // namespace

RaisedError::RaisedError(const stratum::String& text, const stratum::String& sourceFile, int line)
    : stratum::_Exception(text, sourceFile, line), text(text)
{
}

RaisedError::~RaisedError() = default;

stratum::String RaisedError::getType() const
{
    return "RaisedError";
}

void pushBoundFunction(lua_State* L, lua_CFunction function)
{
    *static_cast<lua_CFunction*>(lua_newuserdata(L, sizeof(lua_CFunction))) = function;
    lua_pushcclosure(L, boundary, 1);
}

bool isBoundFunction(lua_State* L, int index)
{
    return lua_tocfunction(L, index) == boundary;
}

stratum::String where(lua_State* L, int level)
{
    // lua_getinfo with "Sl" fills fixed buffers and cannot raise, unlike luaL_where.
    lua_Debug info;
    if (lua_getstack(L, level, &info) != 0)
    {
        lua_getinfo(L, "Sl", &info);
        if (info.currentline > 0)
        {
            return stratum::format("%s:%d: ", info.short_src, info.currentline);
        }
    }
    return "";
}

bool protectedGetTable(lua_State* L, int index)
{
    index = (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
    lua_pushcfunction(L, getTableFunction);
    lua_pushvalue(L, index);
    lua_pushvalue(L, -3);
    lua_remove(L, -4);
    return protectedCall(L, 2, 1, 0) == 0;
}

bool protectedSetTable(lua_State* L, int index)
{
    index = (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
    lua_pushcfunction(L, setTableFunction);
    lua_pushvalue(L, index);
    lua_pushvalue(L, -4);
    lua_pushvalue(L, -4);
    lua_remove(L, -6);
    lua_remove(L, -5);
    return protectedCall(L, 3, 0, 0) == 0;
}

lua_State* newState()
{
    std::unique_ptr<BoundaryState> state(new (std::nothrow) BoundaryState);
    if (state == nullptr)
    {
        return nullptr;
    }
    keepReserve(*state);
    // The thread that runs Lua runs its engine code by the C locale's rules; script code runs under the process's
    // locale (ScriptRun).
    host::sys::useClassicLocale();
    lua_State* L = lua_newstate(allocate, state.get());
    if (L == nullptr)
    {
        return nullptr;
    }
    lua_gc(L, LUA_GCSTOP, 0);
    // Lua's first threshold.
    state->collectAt = 4 * state->heapBytes;
    state.release();
    return L;
}

void closeState(lua_State* L)
{
    std::unique_ptr<BoundaryState> state(&stateOf(L));
    lua_close(L);
}

void setHeapLimit(lua_State* L, size_t bytes)
{
    stateOf(L).heapLimit = bytes;
}

size_t getHeapBytes(lua_State* L)
{
    return stateOf(L).heapBytes;
}

void setAllocationRefusal(lua_State* L, AllocationRefusal refuse, void* data)
{
    BoundaryState& state = stateOf(L);
    state.refuse = refuse;
    state.refusalData = data;
}

void watchCollectorSwitches(lua_State* L)
{
    // Raw: a fresh state's globals, before any script could give them a metatable.
    lua_pushstring(L, "collectgarbage");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_isfunction(L, -1))
    {
        lua_pushcclosure(L, collectGarbage, 1);
        lua_pushstring(L, "collectgarbage");
        lua_insert(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    else
    {
        lua_pop(L, 1);
    }
}

ScriptRun::ScriptRun(lua_State* L) : L(L), state(&stateOf(L)), wasRunning(state->scriptRunning),
    hadFailure(state->memoryFailed)
{
    // A failure deferred before the script starts belongs to the binding that runs it, not to the script.
    state->memoryFailed = false;
    keepReserve(*state);
    if (!wasRunning)
    {
        state->scriptRunning = true;
        startCollector(*state, L);
    }
}

ScriptRun::~ScriptRun()
{
    if (!wasRunning)
    {
        state->scriptRunning = false;
        stopCollector(*state, L);
    }
    // Outside every binding nobody is left to report it to: the memory was found after all.
    state->memoryFailed = hadFailure && state->bindingDepth > 0;
}

int protectedCall(lua_State* L, int arguments, int results, int handler)
{
    const ScriptRun run(L);
    return lua_pcall(L, arguments, results, handler);
}

} // namespace LuaInterface
