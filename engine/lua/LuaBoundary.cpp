#include "engine/lua/LuaBoundary.h"

#include <exception>
#include <string>

#include <lua.hpp>

#include "base/hexception.h"

namespace LuaInterface
{

namespace
{

// Holds an error's text between the catch and the raise. It lives outside every frame, so the longjmp of
// lua_error skips no destructor.
std::string pendingError;

// Runs the binding behind the boundary. Every exception ends in a catch here; the Lua error is raised only after
// the handler is left, when no C++ object of this frame or the binding's is alive.
int boundary(lua_State* L)
{
    const lua_CFunction function = *static_cast<lua_CFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
    try
    {
        return function(L);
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
    lua_pushlstring(L, pendingError.data(), pendingError.size());
    pendingError.clear();
    return lua_error(L);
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
    return lua_pcall(L, 2, 1, 0) == 0;
}

} // namespace LuaInterface
