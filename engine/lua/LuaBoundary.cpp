#include "engine/lua/LuaBoundary.h"

#include <cstring>
#include <exception>
#include <string>

#include <lua.hpp>

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/lua/LuaHeap.h"
#include "engine/lua/LuaState.h"

namespace LuaInterface
{

namespace
{

// Holds an error's text between the catch and the raise. It lives outside every frame, so the longjmp of
// lua_error skips no destructor.
std::string pendingError;

// Who runs now: script code (the collector runs, allocation failures raise) or engine code.
bool scriptRunning = false;
// Bindings on the C++ stack.
int bindingDepth = 0;
// An allocation was refused while engine code ran and met by the C heap instead.
bool memoryFailed = false;
// collectgarbage("stop") holds until collectgarbage("restart"); the switches between engine and script code
// must not restart the collector before that.
bool collectorStoppedByScript = false;
// Lua 5.1 restarts the collector with its debt paid to the last byte and forgets its pause: restarting it on every
// return from a binding would run a collection step at the next allocation and begin a new cycle as soon as the last
// ended, so a script calling bindings would collect without rest. The boundary keeps Lua's pace itself instead: it
// counts the state's heap as Lua does and restarts the collector only where Lua's own threshold would lie.
// Lua's own step size (GCSTEPSIZE): a step is due after this much allocation within a cycle.
constexpr size_t STEP_BYTES = 1024;
// The state's heap in bytes, as Lua counts it (every allocation and free passes the allocator).
size_t heapBytes = 0;
// Where the collector's next step is due: Lua's threshold as its own pacing would have left it.
size_t collectAt = 0;
// The collector's pause in percent (collectgarbage("setpause")): a new cycle begins once the heap has grown to
// this share of what the last cycle left.
int pausePercent = 200;
// The state (any thread of it) whose collector is stopped until script code allocates up to collectAt, or null.
lua_State* restartPending = nullptr;
// Engine code allocated since the last binding began.
bool bindingAllocated = false;

void restartCollector(lua_State* L)
{
    // Only sets the collector's threshold: safe inside the allocator too.
    lua_gc(L, LUA_GCRESTART, 0);
    restartPending = nullptr;
}

// Where Lua's threshold lies after a step (or a full collection) that ended the cycle or did not.
void paceAfterStep(bool cycleEnded)
{
    collectAt = cycleEnded ? heapBytes / 100 * static_cast<size_t>(pausePercent) : heapBytes + STEP_BYTES;
}

AllocationRefusal refuseAllocation = nullptr;
void* refusalData = nullptr;
// Never destroyed: a state may be closed while the program's statics are being destroyed.
LuaHeap& heap = *new LuaHeap;

void* allocate(void*, void* block, size_t oldSize, size_t newSize)
{
    if (newSize == 0)
    {
        heap.resize(block, oldSize, 0);
        // A state closed after the next one began frees what this count never held.
        heapBytes = heapBytes > oldSize ? heapBytes - oldSize : 0;
        return nullptr;
    }
    if (newSize > oldSize)
    {
        bindingAllocated = bindingAllocated || !scriptRunning;
        if (scriptRunning && heapBytes + (newSize - oldSize) >= collectAt)
        {
            if (restartPending != nullptr)
            {
                restartCollector(restartPending);
            }
            // Lua takes its step at its next check and paces the next one a step's size on (the end of a cycle
            // in its own steps goes unseen here: the boundary's next step starts the next cycle early).
            collectAt = heapBytes + (newSize - oldSize) + STEP_BYTES;
        }
    }
    const bool refused = refuseAllocation != nullptr && refuseAllocation(refusalData, newSize);
    void* result = refused ? nullptr : heap.resize(block, oldSize, newSize);
    if (result == nullptr && !scriptRunning)
    {
        // The library would raise here, possibly past a binding's C++ objects: take the memory all the same and
        // let the boundary raise the failure once the binding's frame is gone.
        result = heap.resize(block, oldSize, newSize);
        memoryFailed = memoryFailed || result != nullptr;
    }
    if (result != nullptr)
    {
        heapBytes = heapBytes - oldSize + newSize;
    }
    return result;
}

void stopCollector(lua_State* L)
{
    restartPending = nullptr;
    lua_gc(L, LUA_GCSTOP, 0);
}

int stepCollector(lua_State* L)
{
    paceAfterStep(lua_gc(L, LUA_GCSTEP, 0) != 0);
    return 0;
}

// Leaves the collector stopped until script code allocates up to where its next step is due. A binding that
// allocated that far takes the step on its return: the step otherwise waits for script code's next allocation,
// which a loop of binding calls alone never makes, and the garbage of its bindings (a handle per
// object.getObject, say) piled up for good. The step runs protected: a finaliser's error is logged and fails no
// binding. The step leaves Lua's threshold where its pacing wants it, so the collector runs on from there.
void startCollector(lua_State* L)
{
    if (collectorStoppedByScript)
    {
        return;
    }
    if (!bindingAllocated || heapBytes < collectAt)
    {
        restartPending = L;
        return;
    }
    bindingAllocated = false;
    restartPending = nullptr;
    if (lua_cpcall(L, stepCollector, nullptr) != 0)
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

// collectgarbage behind a note of its stop and restart switches. No C++ object lives here, so the library's
// own errors may pass.
int collectGarbage(lua_State* L)
{
    // "collect" is the default option.
    const char* option = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "collect";
    if (std::strcmp(option, "stop") == 0)
    {
        collectorStoppedByScript = true;
    }
    else if (std::strcmp(option, "restart") == 0)
    {
        collectorStoppedByScript = false;
    }
    const bool collects = std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0;
    // These leave the collector stopped or running, and a collection may free the thread a pending restart names.
    if (collects || std::strcmp(option, "stop") == 0 || std::strcmp(option, "restart") == 0)
    {
        restartPending = nullptr;
    }
    const bool setsPause = std::strcmp(option, "setpause") == 0;
    const int pause = setsPause && lua_isnumber(L, 2) ? static_cast<int>(lua_tointeger(L, 2)) : 0;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (setsPause)
    {
        pausePercent = pause;
    }
    else if (std::strcmp(option, "restart") == 0)
    {
        collectAt = heapBytes;
    }
    else if (collects)
    {
        // A full collection ends its cycle; a step says whether it did.
        paceAfterStep(std::strcmp(option, "collect") == 0 || lua_toboolean(L, 1) != 0);
    }
    return lua_gettop(L);
}

// Runs the binding behind the boundary. Every exception ends in a catch here; the Lua error is raised only after
// the handler is left, when no C++ object of this frame or the binding's is alive. While the binding runs the
// collector is stopped (no finaliser can raise inside it) and allocation failures are deferred to here.
int boundary(lua_State* L)
{
    const lua_CFunction function = *static_cast<lua_CFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
    const bool wasRunning = scriptRunning;
    if (wasRunning)
    {
        scriptRunning = false;
        bindingAllocated = false;
        stopCollector(L);
    }
    ++bindingDepth;
    int results = 0;
    bool failed = true;
    try
    {
        results = function(L);
        failed = false;
    }
    catch (const RaisedError& e)
    {
        pendingError = e.text;
    }
    catch (const stratum::_Exception& e)
    {
        pendingError = "Lua Internal Error: " + e.getMessage();
    }
    catch (const std::exception& e)
    {
        pendingError = std::string("Lua Internal Error: ") + e.what();
    }
    catch (...)
    {
        pendingError = "Lua Internal Error";
    }
    --bindingDepth;
    const bool raise = failed || memoryFailed;
    if (failed)
    {
        lua_pushlstring(L, pendingError.data(), pendingError.size());
        pendingError.clear();
    }
    else if (memoryFailed)
    {
        lua_pushliteral(L, "not enough memory");
    }
    memoryFailed = false;
    if (wasRunning)
    {
        scriptRunning = true;
        startCollector(L);
    }
    return raise ? lua_error(L) : results;
}

int getTableFunction(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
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

lua_State* newState()
{
    scriptRunning = false;
    bindingDepth = 0;
    memoryFailed = false;
    collectorStoppedByScript = false;
    restartPending = nullptr;
    bindingAllocated = false;
    heapBytes = 0;
    pausePercent = 200;
    lua_State* L = lua_newstate(allocate, nullptr);
    if (L != nullptr)
    {
        lua_gc(L, LUA_GCSTOP, 0);
        // Lua's first threshold.
        collectAt = 4 * heapBytes;
    }
    return L;
}

void setAllocationRefusal(AllocationRefusal refuse, void* data)
{
    refuseAllocation = refuse;
    refusalData = data;
}

void watchCollectorSwitches(lua_State* L)
{
    lua_getglobal(L, "collectgarbage");
    if (lua_isfunction(L, -1))
    {
        lua_pushcclosure(L, collectGarbage, 1);
        lua_setglobal(L, "collectgarbage");
    }
    else
    {
        lua_pop(L, 1);
    }
}

ScriptRun::ScriptRun(lua_State* L) : L(L), wasRunning(scriptRunning), hadFailure(memoryFailed)
{
    // A failure deferred before the script starts belongs to the binding that runs it, not to the script.
    memoryFailed = false;
    if (!wasRunning)
    {
        scriptRunning = true;
        startCollector(L);
    }
}

ScriptRun::~ScriptRun()
{
    if (!wasRunning)
    {
        scriptRunning = false;
        stopCollector(L);
    }
    // Outside every binding nobody is left to report it to: the memory was found after all.
    memoryFailed = hadFailure && bindingDepth > 0;
}

int protectedCall(lua_State* L, int arguments, int results, int handler)
{
    const ScriptRun run(L);
    return lua_pcall(L, arguments, results, handler);
}

} // namespace LuaInterface
