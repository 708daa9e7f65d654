// Registry references with their bookkeeping map.
#include "engine/lua/LuaReferences.h"

#include <lua.hpp>

#include "base/hlog.h"
#include "engine/lua/LuaInterface.h"

namespace LuaInterface
{

stratum::Map<int, stratum::String> luaRefMap;

namespace
{
const char* const logTag = "tarn-lua";
} // namespace

int registerRef(lua_State* L, const stratum::String& name)
{
    const int id = luaL_ref(L, LUA_REGISTRYINDEX);
    auto found = luaRefMap.find(id);
    if (found != luaRefMap.end())
    {
        stratum::Log::errorFormatted(logTag, "Registering already registered lua reference id %d, prev name: %s, new name: %s",
                                     id, found->second.c_str(), name.c_str());
    }
    luaRefMap[id] = name;
    return id;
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

} // namespace LuaInterface
