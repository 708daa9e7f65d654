// Registry references with their bookkeeping map.
#include "engine/lua/LuaReferences.h"

#include <lua.hpp>

#include "base/hlog.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaState.h"

namespace LuaInterface
{

stratum::Map<int, stratum::String> luaRefMap;

namespace
{
const char* const logTag = "tarn-lua";
} // namespace

int registerRef(lua_State* L, const stratum::String& name)
{
    // luaL_ref pops the value and returns a free registry slot. An id still in the map here was
    // released without unregisterRef, or is the shared -1 that each nil gets.
    const int id = luaL_ref(L, LUA_REGISTRYINDEX);
    auto found = luaRefMap.find(id);
    if (found != luaRefMap.end())
    {
        stratum::Log::errorFormatted(logTag,
                                     "Registering already registered lua reference id %d, prev name: %s, new name: %s",
                                     id, found->second.c_str(), name.c_str());
    }
    // The new name replaces the old one even after a clash was logged, so the map names the latest
    // holder.
    luaRefMap[id] = name;
    return id;
}

int reReference(int id, const stratum::String& name)
{
    if (mainState == nullptr)
    {
        return -1;
    }
    // The push is balanced by registerRef, which pops the value. The old id stays registered, so
    // both ids need their own unregisterRef.
    lua_rawgeti(mainState, LUA_REGISTRYINDEX, id);
    return registerRef(mainState, name);
}

void unregisterRef(int id)
{
    if (!luaRefMap.removeKey(id))
    {
        stratum::Log::errorFormatted(logTag, "Failed unregistering lua reference %d, not found in luaRefMap!", id);
    }
    if (id >= 0 && mainState != nullptr)
    {
        luaL_unref(mainState, LUA_REGISTRYINDEX, id);
    }
}

bool callReferences(int functionRef, const harray<int>& argumentRefs, stratum::String& errorText)
{
    lua_State* L = mainState;
    if (L == nullptr)
    {
        errorText = "no Lua state";
        return false;
    }
    // The three extra slots are for the two values of pushMessageHandler and the function itself.
    if (!lua_checkstack(L, argumentRefs.size() + 3))
    {
        errorText = "too many arguments for the Lua stack";
        return false;
    }
    const int top = lua_gettop(L);
    pushMessageHandler(L);
    // Zero tells the protected call to run without a message handler when the pushed value is no
    // function.
    const int handler = lua_isfunction(L, -1) ? lua_gettop(L) : 0;
    lua_rawgeti(L, LUA_REGISTRYINDEX, functionRef);
    for (int id : argumentRefs)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, id);
    }
    const bool succeeded = protectedCall(L, argumentRefs.size(), 0, handler) == 0;
    if (!succeeded)
    {
        errorText = getErrorText(L);
    }
    // Drops the handler pair and any error value, so the error text has to be read before this.
    lua_settop(L, top);
    return succeeded;
}

} // namespace LuaInterface
