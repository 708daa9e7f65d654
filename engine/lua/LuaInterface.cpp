#include "engine/lua/LuaInterface.h"

#include <cstdio>
#include <cstdlib>

#include <lua.hpp>

#include "base/hdir.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "engine/Config.h"
#include "engine/EngineLog.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaHandles.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/Namespaces.h"
#include "engine/tarnUtil.h"

namespace LuaInterface
{

std::atomic<lua_State*> mainState{nullptr};
static_assert(std::atomic<lua_State*>::is_always_lock_free, "a signal handler reads mainState");

namespace
{

using tarn::LOG_TAG;

Controller* controller = nullptr;

struct StandardLibrary
{
    const char* name;
    lua_CFunction open;
};

const StandardLibrary STANDARD_LIBRARIES[] = {
    {"", luaopen_base},     {LUA_TABLIBNAME, luaopen_table}, {LUA_MATHLIBNAME, luaopen_math},
    {LUA_STRLIBNAME, luaopen_string}, {LUA_DBLIBNAME, luaopen_debug}, {LUA_IOLIBNAME, luaopen_io},
    {LUA_OSLIBNAME, luaopen_os},     {LUA_LOADLIBNAME, luaopen_package},
};

// An error outside every protected call: the panic text goes to the log, the report to the fatal box, and the
// process ends there (the library would end it anyway once this returns).
int panic(lua_State* L)
{
    const char* value = lua_tostring(L, -1);
    if (value == nullptr)
    {
        value = "(null)";
    }
    char text[2048];
    std::snprintf(text, sizeof(text), "PANIC: unprotected error in call to Lua API (%s)", value);
    onPanic(text);
    std::snprintf(text, sizeof(text), "Unprotected error in call to Lua API (%s)", value);
    onUnprotectedError(text);
    std::exit(1);
}

// Lua's relative search templates ("./?.lua", "./?.so") name the process's folder, while the engine reads the game's
// files from the game folder: they are taken there, so that a game's own modules are found wherever tarn is started,
// as when it is started inside the game folder, and nothing is looked for in the folder a launcher happens to start
// it from. The absolute templates stay as Lua has them. A folder whose path holds ';' or '?' cannot be written in a
// template (the first separates templates, the second stands for the module's name): the relative ones are then
// left out, so require finds no module of the game's but still none of another folder's.
void searchModulesInGameFolder(lua_State* L)
{
    const stratum::String folder = stratum::Resource::makeFullPath(".");
    if (folder == ".")
    {
        return;
    }
    const bool writable = !folder.contains(";") && !folder.contains("?");
    if (!writable)
    {
        stratum::Log::writePlain(LOG_TAG, "the game folder's path holds ';' or '?': require finds no module in it");
    }
    lua_getglobal(L, LUA_LOADLIBNAME);
    for (const char* field : {"path", "cpath"})
    {
        lua_getfield(L, -1, field);
        const stratum::String templates = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        harray<stratum::String> kept;
        for (const stratum::String& entry : templates.split(";"))
        {
            if (entry.empty() || entry.startsWith("/"))
            {
                kept.add(entry);
            }
            else if (writable)
            {
                kept.add(
                    stratum::Path::join(folder, entry.startsWith("./") ? stratum::String(entry.substr(2)) : entry));
            }
        }
        lua_pushstring(L, kept.joined(";").c_str());
        lua_setfield(L, -2, field);
    }
    lua_pop(L, 1);
}

} // namespace

Controller::~Controller() = default;

void setController(Controller* value)
{
    controller = value;
}

Controller* getController()
{
    return controller;
}

void init()
{
    stratum::Log::writePlain(LOG_TAG, "initializing Lua interpreter");
    mainState = newState();
    if (mainState == nullptr)
    {
        tarn::showFatalErrorBox("TARN: Lua Internal Error", "The Lua interpreter could not be created (out of memory).");
        std::exit(1);
    }
    lua_atpanic(mainState, panic);
    for (const StandardLibrary& library : STANDARD_LIBRARIES)
    {
        stratum::Log::writePlain(LOG_TAG, stratum::String("initializing lua package: ") + library.name);
        lua_pushcfunction(mainState, library.open);
        lua_pushstring(mainState, library.name);
        lua_call(mainState, 1, 0);
    }
    searchModulesInGameFolder(mainState);
    prepareState(mainState);
    watchCollectorSwitches(mainState);
    prepareObjectHandles(mainState);

    stratum::Log::writePlain(LOG_TAG, "creating lua-tarn namespaces");
    execute(mainState, "tarn = {}; ui = {}; cfg = {}; setmetatable(ui, {__index = _G})");

    stratum::Log::writePlain(LOG_TAG, "registering lua-tarn interface functions");
    registerFunction(callBinding<error>, namespacePrefix + "error");
    registerFunction(callBinding<warning>, namespacePrefix + "warning");
    for (const NamespaceRegistrar& registrar : getNamespaceRegistrars())
    {
        registrar.registerNamespace();
    }

    // The settings loader keeps this line to the game's own files: the player's file cannot run code.
    const stratum::String codeLine = tarn::getConfigValue("-e");
    if (!codeLine.empty())
    {
        try
        {
            execute(mainState, codeLine);
        }
        catch (const stratum::_Exception& e)
        {
            tarn::reportFatalException(e);
        }
    }

    stratum::Log::writePlain(LOG_TAG, "loading scripts from data/lib");
    // The UI's own scripts are the game: without them it cannot start.
    try
    {
        loadScriptsFromFolder("data/lib/", "");
    }
    catch (const stratum::_Exception& e)
    {
        stratum::Log::writePlain("tarn", "ERROR: " + e.getMessage());
        tarn::showFatalErrorBox("Scripting Error!", e.getMessage());
    }
}

void destroy()
{
    // Cleared first: a signal arriving while the state closes must find no state to set its hook on.
    lua_State* L = mainState.exchange(nullptr);
    if (L == nullptr)
    {
        return;
    }
    stratum::Log::writePlain(LOG_TAG, "destroying Lua interpreter");
    closeState(L);
}

stratum::String getLuaVersion()
{
    return "Lua 5.1.5";
}

void log(const stratum::String& message)
{
    stratum::Log::writePlain("scripting", message);
}

void onUnprotectedError(const stratum::String& text)
{
    tarn::showFatalErrorBox("TARN: Lua Internal Error", text);
    std::exit(1);
}

void onPanic(const stratum::String& text)
{
    stratum::Log::writePlain("lua", text);
}

} // namespace LuaInterface
