#include "engine/lua/bindings/lua_cfg.h"

#include <cstdlib>

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/Config.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"

namespace lua_cfg
{

namespace
{

using LuaInterface::LuaCppFunction;

// Keys that need no setting made beforehand; the engine reserves none of its own under it.
const char* const FREE_PREFIX = "sys:";

bool isReachable(const stratum::String& key)
{
    return tarn::config.hasKey(key) || key.startsWith(FREE_PREFIX);
}

// The settings refuse what their files cannot hold; that reaches the script as its error.
void store(lua_State* L, const stratum::String& key, const stratum::String& value)
{
    try
    {
        tarn::setConfigValue(key, value);
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::raiseError(L, e.getMessage());
    }
}

class save : public LuaCppFunction
{
public:
    save() : LuaCppFunction("save") {}

protected:
    void execute() override { tarn::saveUserConfig(); }
};

class load : public LuaCppFunction
{
public:
    load() : LuaCppFunction("load") {}

protected:
    void execute() override
    {
        if (!tarn::loadConfig(false))
        {
            throw stratum::_Exception("Failed reading config file", __FILE__, __LINE__);
        }
    }
};

// Numbers read whole, as vars reads them: a setting of 0.85 is 0.85 to a script, not its integer part.
int index(lua_State* L)
{
    const stratum::String key = LuaInterface::getString(L, 2);
    if (isReachable(key))
    {
        const stratum::String value = tarn::getConfigValue(key);
        if (value.isNumber())
        {
            lua_pushnumber(L, value.toDouble());
        }
        else
        {
            lua_pushlstring(L, value.data(), value.size());
        }
        return 1;
    }
    // Any other name reads like a global, without the globals' own metamethods.
    lua_pushvalue(L, 2);
    lua_rawget(L, LUA_GLOBALSINDEX);
    return 1;
}

int newIndex(lua_State* L)
{
    const stratum::String key = LuaInterface::getString(L, 2);
    if (!isReachable(key))
    {
        LuaInterface::raiseError(
            L, stratum::format("Error setting cfg param '%s', param not defined in cfg file", key.c_str()));
    }
    // The value whole, with its length: a NUL byte in it is refused by the settings, never a silent cut.
    size_t length = 0;
    const char* text = lua_tolstring(L, 3, &length);
    store(L, key, text != nullptr ? stratum::String(text, static_cast<int>(length)) : LuaInterface::getString(L, 3));
    return 0;
}

// Keys with a "." (the "cfg." markers, window parameters, named sections) stay out.
int serialize(lua_State* L)
{
    lua_newtable(L);
    for (const auto& entry : tarn::config)
    {
        if (entry.first.contains("."))
        {
            continue;
        }
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        lua_pushlstring(L, entry.second.data(), entry.second.size());
        lua_rawset(L, -3);
    }
    return 1;
}

// A key holding ": " would be read back from the player's settings file as another setting's line.
int rawset(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "cfg.rawset", "ss");
    const stratum::String key = LuaInterface::getString(L, 1);
    if (key.contains(": "))
    {
        LuaInterface::raiseError(L, "Unable to set setting '" + key + "', setting names cannot hold ': '.");
    }
    store(L, key, LuaInterface::getString(L, 2));
    return 0;
}

} // namespace

void registerNamespace()
{
    LuaInterface::setNamespacePrefix("cfg");
    LuaInterface::registerBinding<save>("save");
    LuaInterface::registerBinding<load>("load");
    LuaInterface::registerFunction(index, "cfg._index");
    LuaInterface::registerFunction(newIndex, "cfg._newindex");
    LuaInterface::registerFunction(serialize, "cfg._serialize");
    LuaInterface::registerFunction(rawset, "cfg.rawset");
    LuaInterface::execute(LuaInterface::mainState,
                          "setmetatable(cfg, {__index = cfg._index, __newindex = cfg._newindex, "
                          "__serialize = cfg._serialize}); cfg._index = nil; cfg._newindex = nil; "
                          "cfg._serialize = nil");
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_cfg
