// Running code in the state: loading into environments, protected calls with the message handler, dotted-name
// queries and script files.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <variant>

#include <lua.hpp>

#include "base/hcontainer.h"
#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hrdir.h"
#include "base/hresource.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaState.h"
#include "host/sys/Clock.h"

namespace LuaInterface
{

namespace
{

// The address is the registry key of the message handler.
const char messageHandlerKey = 0;

int messageHandler(lua_State* L)
{
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    // Level 2 skips this handler, so the traceback starts where the error was raised.
    lua_pushinteger(L, 2);
    if (lua_pcall(L, 2, 1, 0) != 0)
    {
        lua_settop(L, 1);
    }
    return 1;
}

int toStringWithMetamethod(lua_State* L)
{
    if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1))
    {
        return 1;
    }
    lua_pushfstring(L, "%s: %p", luaL_typename(L, 1), lua_topointer(L, 1));
    return 1;
}

stratum::String stackString(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return stratum::String(text, static_cast<int>(length));
}

// Restores the stack height when it leaves scope (lua_settop never raises).
class StackRestorer
{
public:
    explicit StackRestorer(lua_State* L) : L(L), top(lua_gettop(L)) {}
    ~StackRestorer() { lua_settop(L, top); }
    StackRestorer(const StackRestorer&) = delete;
    StackRestorer& operator=(const StackRestorer&) = delete;

    int height() const { return top; }

private:
    lua_State* L;
    int top;
};

[[noreturn]] void throwMissingEnvironment(const stratum::String& environment, const stratum::String& description)
{
    throw _LuaError("Unable to find environment '" + environment + "'", description, __FILE__, __LINE__);
}

// Pushes the global table or field named by one level of an environment; false (with the stack as before) when
// it is not a table.
bool pushEnvironmentTable(lua_State* L, int container, const stratum::String& name)
{
    container = absoluteIndex(L, container);
    lua_pushlstring(L, name.data(), name.size());
    if (!protectedGetTable(L, container) || !lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// Pushes the table an environment names (the engine's own, else the globals'); throws _LuaError, leaving nothing
// pushed, when it is not a table.
void pushEnvironment(lua_State* L, const stratum::String& environment, const stratum::String& description)
{
    // The engine's own chapter and scene tables first: a script may have reused their global names.
    if (pushEngineEnvironment(L, environment))
    {
        return;
    }
    stratum::String table;
    stratum::String field;
    const bool nested = environment.split(".", table, field);
    if (!nested)
    {
        table = environment;
    }
    if (!pushEnvironmentTable(L, LUA_GLOBALSINDEX, table))
    {
        throwMissingEnvironment(environment, description);
    }
    if (nested)
    {
        if (!pushEnvironmentTable(L, -1, field))
        {
            lua_pop(L, 1);
            throwMissingEnvironment(environment, description);
        }
        lua_remove(L, -2);
    }
}

// Loads the code as a chunk on top of the stack, in its environment; throws _LuaError leaving nothing pushed.
void load(lua_State* L, const stratum::String& code, const stratum::String& environment, const stratum::String& loadName,
          const stratum::String& describedName)
{
    const int top = lua_gettop(L);
    const int status = luaL_loadbuffer(L, code.data(), code.size(), loadName.c_str());
    if (status == LUA_ERRSYNTAX)
    {
        stratum::String text = "Syntax Error: " + errorValueToString(L, -1);
        lua_settop(L, top);
        throw _LuaError(text, describeChunk(code, describedName), __FILE__, __LINE__);
    }
    if (status != 0)
    {
        lua_settop(L, top);
        throw _LuaError("Memory allocation error", describeChunk(code, describedName), __FILE__, __LINE__);
    }
    if (environment.empty())
    {
        return;
    }
    try
    {
        pushEnvironment(L, environment, describeChunk(code, describedName));
    }
    catch (const _LuaError&)
    {
        lua_settop(L, top);
        throw;
    }
    lua_setfenv(L, top + 1);
}

void startTiming()
{
    Controller* controller = getController();
    if (controller != nullptr && controller->isDeveloperMode())
    {
        controller->setLuaCallStart(host::sys::tickCount());
    }
}

void stopTiming()
{
    Controller* controller = getController();
    if (controller != nullptr)
    {
        controller->addLuaTime();
    }
}

// Pushes every value along a dotted name, the last one on top; returns how many it pushed.
int lookUp(lua_State* L, const stratum::String& name)
{
    const int top = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (const stratum::String& part : name.split(".", -1, false))
    {
        if (!lua_istable(L, -1))
        {
            lua_settop(L, top);
            throw stratum::_Exception(
                stratum::format("lua symbol not found: '%s', failed at '%s'", name.c_str(), part.c_str()), __FILE__,
                __LINE__);
        }
        lua_pushlstring(L, part.data(), part.size());
        if (!protectedGetTable(L, -2))
        {
            stratum::String text = getErrorText(L);
            lua_settop(L, top);
            throw _LuaError(text, "lua symbol '" + name + "'", __FILE__, __LINE__);
        }
    }
    return lua_gettop(L) - top;
}

int lookUpType(lua_State* L, const stratum::String& name)
{
    StackRestorer restorer(L);
    lookUp(L, name);
    return lua_type(L, -1);
}

void pushArgument(lua_State* L, const Argument& argument)
{
    if (const double* number = std::get_if<double>(&argument))
    {
        lua_pushnumber(L, *number);
    }
    else if (const bool* flag = std::get_if<bool>(&argument))
    {
        lua_pushboolean(L, *flag ? 1 : 0);
    }
    else if (const stratum::String* text = std::get_if<stratum::String>(&argument))
    {
        lua_pushlstring(L, text->data(), text->size());
    }
    else if (const harray<stratum::String>* texts = std::get_if<harray<stratum::String>>(&argument))
    {
        lua_createtable(L, texts->size(), 0);
        for (int i = 0; i < texts->size(); ++i)
        {
            lua_pushlstring(L, (*texts)[i].data(), (*texts)[i].size());
            lua_rawseti(L, -2, i + 1);
        }
    }
    else
    {
        const harray<Point>& points = std::get<harray<Point>>(argument);
        lua_createtable(L, points.size(), 0);
        for (int i = 0; i < points.size(); ++i)
        {
            lua_createtable(L, 0, 2);
            lua_pushstring(L, "x");
            lua_pushnumber(L, points[i].x);
            lua_rawset(L, -3);
            lua_pushstring(L, "y");
            lua_pushnumber(L, points[i].y);
            lua_rawset(L, -3);
            lua_rawseti(L, -2, i + 1);
        }
    }
}

// Set when an interruption raised its error: a look-up it broke is no script's mistake.
bool interruptionRaised = false;

void interruptHook(lua_State* L, lua_Debug*)
{
    lua_sethook(L, nullptr, 0, 0);
    interruptionRaised = true;
    luaL_error(L, "interrupted");
}

// A termination request's time, set in the signal handler (lock-free atomics are safe there), and whether the frame
// has not taken it yet.
std::atomic<bool> runawayWatched{false};
std::atomic<std::int64_t> requestedAtNanoseconds{0};

std::int64_t monotonicNanoseconds()
{
    // clock_gettime, unlike the standard clocks, is safe in a signal handler.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Looks every RUNAWAY_LOOK_INSTRUCTIONS instructions: a script still running INTERRUPT_AFTER_SECONDS after the
// request is interrupted, once in each coroutine. Counted by instructions but judged by time, so a loop of long C
// calls (string.rep, bindings) meets it as soon as one that only counts.
void runawayHook(lua_State* L, lua_Debug*)
{
    if (!runawayWatched.load(std::memory_order_relaxed))
    {
        return;
    }
    const std::int64_t waited = monotonicNanoseconds() - requestedAtNanoseconds.load(std::memory_order_relaxed);
    if (waited < static_cast<std::int64_t>(INTERRUPT_AFTER_SECONDS * 1e9))
    {
        return;
    }
    lua_sethook(L, nullptr, 0, 0);
    interruptionRaised = true;
    luaL_error(L, "interrupted");
}

// A hook belongs to one coroutine (a new one copies its creator's), so each coroutine gets the runaway watch as it
// is made: the request arms only the main state's, and a coroutine running when it comes would never see it. The
// watch costs a call every RUNAWAY_LOOK_INSTRUCTIONS instructions; a hook of the script's own stays.
void watchCoroutine(lua_State* coroutine)
{
    if (coroutine != nullptr && lua_gethook(coroutine) == nullptr)
    {
        lua_sethook(coroutine, runawayHook, LUA_MASKCOUNT, RUNAWAY_LOOK_INSTRUCTIONS);
    }
}

// coroutine.create and coroutine.wrap (the library's, upvalue 1), the coroutine they make watched.
int watchedCreate(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    watchCoroutine(lua_tothread(L, -1));
    return 1;
}

int watchedWrap(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    // The wrapping function keeps its coroutine as its first upvalue.
    if (lua_getupvalue(L, -1, 1) != nullptr)
    {
        watchCoroutine(lua_tothread(L, -1));
        lua_pop(L, 1);
    }
    return 1;
}

void watchNewCoroutines(lua_State* L)
{
    lua_pushstring(L, "coroutine");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    const std::pair<const char*, lua_CFunction> makers[] = {{"create", watchedCreate}, {"wrap", watchedWrap}};
    for (const auto& [name, watched] : makers)
    {
        lua_pushstring(L, name);
        lua_pushstring(L, name);
        lua_rawget(L, -3);
        lua_pushcclosure(L, watched, 1);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// The address is the registry key of the names whose failed handler look-up was reported.
const char reportedLookUpsKey = 0;

// A handler look-up that raised (a guard on undefined globals) or met a non-table answers "no handler"; the warning
// says why, once per name and state, since the same question comes every frame.
void warnFailedLookUp(lua_State* L, const stratum::String& name, const stratum::String& reason)
{
    const int top = lua_gettop(L);
    lua_pushlightuserdata(L, const_cast<char*>(&reportedLookUpsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, const_cast<char*>(&reportedLookUpsKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -2);
    const bool reported = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!reported)
    {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
    }
    lua_settop(L, top);
    if (!reported)
    {
        stratum::Log::warning("tarn", "The handler '" + name + "' is taken as not defined: its look-up failed: " +
                                          reason);
    }
}

} // namespace

void interruptScript()
{
    lua_State* L = mainState;
    if (L != nullptr)
    {
        lua_sethook(L, interruptHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
    }
}

void interruptRunawayScript()
{
    requestedAtNanoseconds.store(monotonicNanoseconds(), std::memory_order_relaxed);
    runawayWatched.store(true, std::memory_order_relaxed);
    lua_State* L = mainState;
    if (L != nullptr)
    {
        lua_sethook(L, runawayHook, LUA_MASKCOUNT, RUNAWAY_LOOK_INSTRUCTIONS);
    }
}

void clearInterruption()
{
    // The coroutines keep their watch, asleep until the next request.
    runawayWatched.store(false, std::memory_order_relaxed);
    lua_State* L = mainState;
    if (L != nullptr && (lua_gethook(L) == interruptHook || lua_gethook(L) == runawayHook))
    {
        lua_sethook(L, nullptr, 0, 0);
    }
}

void prepareState(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&messageHandlerKey));
    // Raw, like pushMessageHandler: a fresh state's own library tables.
    lua_pushstring(L, "debug");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, "traceback");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    lua_pushcclosure(L, messageHandler, 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    watchNewCoroutines(L);
}

void pushMessageHandler(lua_State* L)
{
    lua_pushstring(L, "debug");
    lua_rawget(L, LUA_GLOBALSINDEX);
    lua_pushlightuserdata(L, const_cast<char*>(&messageHandlerKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

int absoluteIndex(lua_State* L, int index)
{
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
}

stratum::String errorValueToString(lua_State* L, int index)
{
    index = absoluteIndex(L, index);
    switch (lua_type(L, index))
    {
    case LUA_TSTRING:
        return stackString(L, index);
    case LUA_TNUMBER:
    {
        lua_pushvalue(L, index);
        stratum::String text = stackString(L, -1);
        lua_pop(L, 1);
        return text;
    }
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNIL:
    case LUA_TNONE:
        return "nil";
    default:
        break;
    }
    StackRestorer restorer(L);
    lua_pushcfunction(L, toStringWithMetamethod);
    lua_pushvalue(L, index);
    if (protectedCall(L, 1, 1, 0) == 0 && lua_isstring(L, -1))
    {
        return stackString(L, -1);
    }
    return stratum::format("%s: %p", luaL_typename(L, index), lua_topointer(L, index));
}

stratum::String getErrorText(lua_State* L)
{
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        return errorValueToString(L, -1);
    }
    return "Lua Internal Error";
}

stratum::String describeChunk(const stratum::String& code, const stratum::String& chunkName)
{
    if (!chunkName.empty())
    {
        return chunkName;
    }
    if (code.compare(0, 4, LUA_SIGNATURE) == 0)
    {
        return "pre-compiled code";
    }
    if (code.size() < 200)
    {
        return "string '" + code + "'";
    }
    return "string '" + stratum::String(code.substr(0, 199)) + "...'";
}

void execute(lua_State* L, const stratum::String& code, const stratum::String& environment,
             const stratum::String& chunkName)
{
    StackRestorer restorer(L);
    pushMessageHandler(L);
    const int handler = lua_isfunction(L, -1) ? lua_gettop(L) : 0;
    load(L, code, environment, chunkName, chunkName);
    startTiming();
    const int status = protectedCall(L, 0, 0, handler);
    stopTiming();
    if (status != 0)
    {
        throw _LuaError(getErrorText(L), describeChunk(code, chunkName), __FILE__, __LINE__);
    }
}

int executeWithResults(lua_State* L, const stratum::String& code, const stratum::String& environment,
                       const stratum::String& chunkName)
{
    const int top = lua_gettop(L);
    pushMessageHandler(L);
    const int handler = lua_isfunction(L, -1) ? lua_gettop(L) : 0;
    try
    {
        load(L, code, environment, "", chunkName);
    }
    catch (const _LuaError&)
    {
        lua_settop(L, top);
        throw;
    }
    startTiming();
    const int status = protectedCall(L, 0, LUA_MULTRET, handler);
    stopTiming();
    if (status != 0)
    {
        // Any error value, also a table or nil, becomes text here inside C++: nothing raises outside a protected call.
        stratum::String text = errorValueToString(L, -1);
        lua_settop(L, top);
        throw _LuaError(text, describeChunk(code, chunkName), __FILE__, __LINE__);
    }
    return lua_gettop(L) - top - 2;
}

int executeAndGetResults(const stratum::String& code, const stratum::String& environment,
                         harray<stratum::String>& results, const stratum::String& chunkName)
{
    results.clear();
    StackRestorer restorer(mainState);
    const int count = executeWithResults(mainState, code, environment, chunkName);
    const int first = restorer.height() + 3;
    for (int i = 0; i < count; ++i)
    {
        results.add(valueToString(mainState, first + i));
    }
    return count;
}

bool callFunction(lua_State* L, const stratum::String& name, std::initializer_list<Argument> arguments,
                  harray<stratum::String>* results, const stratum::String& environment,
                  const stratum::String& context)
{
    StackRestorer restorer(L);
    const stratum::String description = context.empty() ? "function '" + name + "'" : context;
    lua_checkstack(L, static_cast<int>(arguments.size()) + 8);
    pushMessageHandler(L);
    const int handler = lua_isfunction(L, -1) ? lua_gettop(L) : 0;
    const int base = lua_gettop(L);
    if (environment.empty())
    {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    }
    else
    {
        pushEnvironment(L, environment, description);
    }
    const stratum::String reportedName = environment.empty() ? name : environment + ":" + name;
    stratum::String container;
    for (const stratum::String& part : name.split(".", -1, false))
    {
        if (!lua_istable(L, -1))
        {
            const stratum::String found = luaL_typename(L, -1);
            warnFailedLookUp(L, reportedName,
                             stratum::format("'%s' is %s, not a table", container.c_str(), found.c_str()));
            return false;
        }
        lua_pushlstring(L, part.data(), part.size());
        interruptionRaised = false;
        if (!protectedGetTable(L, -2))
        {
            const stratum::String reason = getErrorText(L);
            if (interruptionRaised)
            {
                throw _LuaError(reason, description, __FILE__, __LINE__);
            }
            warnFailedLookUp(L, reportedName, reason);
            return false;
        }
        lua_remove(L, -2);
        container = container.empty() ? part : container + "." + part;
    }
    if (!lua_isfunction(L, -1))
    {
        return false;
    }
    for (const Argument& argument : arguments)
    {
        pushArgument(L, argument);
    }
    startTiming();
    const int status = protectedCall(L, static_cast<int>(arguments.size()), results != nullptr ? LUA_MULTRET : 0, handler);
    stopTiming();
    if (status != 0)
    {
        // Any error value, also a table or nil, becomes text here inside C++: nothing raises outside a protected call.
        throw _LuaError(errorValueToString(L, -1), description, __FILE__, __LINE__);
    }
    if (results != nullptr)
    {
        for (int index = base + 1; index <= lua_gettop(L); ++index)
        {
            results->add(valueToString(L, index));
        }
    }
    return true;
}

bool symbolExists(const stratum::String& name)
{
    return lookUpType(mainState, name) != LUA_TNIL;
}

bool isFunction(const stratum::String& name)
{
    interruptionRaised = false;
    try
    {
        return lookUpType(mainState, name) == LUA_TFUNCTION;
    }
    catch (const stratum::_Exception& e)
    {
        // A termination signal's interruption broke the look-up: the stop is under way and no script erred, so the
        // handler is only not asked for.
        if (!interruptionRaised)
        {
            warnFailedLookUp(mainState, name, e.getMessage());
        }
        return false;
    }
}

bool isTable(lua_State* L, const stratum::String& name)
{
    return lookUpType(L, name) == LUA_TTABLE;
}

stratum::String getGlobalString(const stratum::String& name)
{
    StackRestorer restorer(mainState);
    lookUp(mainState, name);
    const int type = lua_type(mainState, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
    {
        throw stratum::_Exception(
            "getGlobalString: unable to fetch global lua string object '" + name + "', object is not a string",
            __FILE__, __LINE__);
    }
    return stackString(mainState, -1);
}

stratum::String getGlobalTypeName(const stratum::String& name)
{
    return lua_typename(mainState, lookUpType(mainState, name));
}

bool getGlobalBoolean(const stratum::String& name)
{
    StackRestorer restorer(mainState);
    lookUp(mainState, name);
    return lua_toboolean(mainState, -1) != 0;
}

stratum::String getGlobalStringOfMainState(const stratum::String& name)
{
    return getGlobalString(name);
}

void readScriptFile(const stratum::String& path, stratum::String& text)
{
    if (!stratum::File::exists(stratum::Resource::makeFullPath(path)))
    {
        throw stratum::_Exception("Lua file '" + path + "' not found", __FILE__, __LINE__);
    }
    stratum::Resource file;
    file.open(path);
    file.requireReadableWhole();
    const int64_t size = std::max<int64_t>(file.size(), 0);
    std::string bytes(static_cast<size_t>(size), '\0');
    const int read = file.readData(bytes.data(), static_cast<int>(size));
    bytes.resize(static_cast<size_t>(std::max(read, 0)));
    file.close();
    // Every byte, a zero byte too (a String's own assignment would stop at it): the loader is given the whole length,
    // so a zero byte is the syntax error it is, not a silent end of the file.
    static_cast<std::string&>(text) = std::move(bytes);
}

namespace
{

void loadScriptsFromFolderAt(const stratum::String& root, const stratum::String& folder,
                             const stratum::String& environment, int depth)
{
    // Scripts sorted by lower-cased name; two files whose names differ only in case both run.
    harray<std::pair<stratum::String, stratum::String>> scripts;
    harray<stratum::String> folders;
    for (const stratum::String& entry : stratum::ResourceDirectory::entries(folder))
    {
        if (entry.endsWith(".lua"))
        {
            scripts.add({entry.lowerCase(), entry});
        }
        else if (!entry.contains("."))
        {
            folders.add(entry);
        }
    }
    std::stable_sort(scripts.begin(), scripts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& script : scripts)
    {
        const stratum::String path = folder + script.second;
        stratum::Log::writePlain("tarn", "loading " + path);
        stratum::String code;
        readScriptFile(path, code);
        execute(mainState, code, environment, path);
    }
    for (const stratum::String& subfolder : folders)
    {
        const stratum::String path = folder + subfolder;
        // A link can lead back to a folder above and make the walk run every script again, level after level.
        if (stratum::Directory::isLink(stratum::Resource::makeFullPath(path)))
        {
            stratum::Log::warning("tarn", "Script folder '" + path + "' is a link to a folder; links are not followed");
        }
        else if (depth >= MAX_SCRIPT_FOLDER_DEPTH)
        {
            stratum::Log::error("tarn", stratum::format("Script folder '%s' lies more than %d folders below '%s' and "
                                                        "is not read",
                                                        path.c_str(), MAX_SCRIPT_FOLDER_DEPTH, root.c_str()));
        }
        else
        {
            loadScriptsFromFolderAt(root, path + "/", environment, depth + 1);
        }
    }
}

} // namespace

void loadScriptsFromFolder(const stratum::String& folder, const stratum::String& environment)
{
    loadScriptsFromFolderAt(folder, folder, environment, 0);
}

} // namespace LuaInterface
