// Raising script errors from bindings, script warnings, and the text of the globals error and warning.
#include <lua.hpp>

#include "base/hlog.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaInterface.h"

namespace LuaInterface
{

void raiseError(lua_State* L, const stratum::String& message)
{
    // Thrown as a C++ exception, so destructors such as OuterCall's run on the way out.
    throw RaisedError(where(L, 1) + message, __FILE__, __LINE__);
}

void raiseCaught(lua_State* L, const stratum::_Exception& e)
{
    // A RaisedError is thrown again as a copy of its own type, without the second position that
    // raiseError would add; other exceptions contribute only their message.
    if (const auto* raised = dynamic_cast<const RaisedError*>(&e))
    {
        throw RaisedError(*raised);
    }
    raiseError(L, e.getMessage());
}

void raiseArgumentError(lua_State* L, int index, const stratum::String& detail)
{
    // The library's own wording (luaL_argerror), raised without its longjmp.
    lua_Debug info;
    // Level 0 is the running function; with none running there is no name to report.
    if (lua_getstack(L, 0, &info) == 0)
    {
        raiseError(L, stratum::format("bad argument #%d (%s)", index, detail.c_str()));
    }
    lua_getinfo(L, "n", &info);
    if (info.namewhat != nullptr && stratum::String(info.namewhat) == "method")
    {
        // In obj:f(x) Lua passes obj as argument 1, so a bad x at index 2 is reported as #1, while
        // a bad obj reaches 0 and is reported as self.
        --index;
        if (index == 0)
        {
            raiseError(L, stratum::format("calling '%s' on bad self (%s)", info.name, detail.c_str()));
        }
    }
    raiseError(L, stratum::format("bad argument #%d to '%s' (%s)", index, info.name != nullptr ? info.name : "?",
                                  detail.c_str()));
}

void raiseTypeError(lua_State* L, int index, const char* expected)
{
    // An absent argument reads "string expected, got no value".
    raiseArgumentError(L, index, stratum::format("%s expected, got %s", expected, luaL_typename(L, index)));
}

void reportWarning(lua_State* L, const stratum::String& message)
{
    Controller* controller = getController();
    // In debug mode a warning ends the running call as a script error; otherwise, or without a
    // controller, it is only logged.
    if (controller != nullptr && controller->isDebugMode())
    {
        raiseError(L, "WARNING: " + message);
    }
    stratum::Log::writePlain("scripting warning", message);
}

stratum::String makeErrorText(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count == 0)
    {
        return "Unknown error occured!\n(error() called without an argument)";
    }
    stratum::String text;
    // An explicit nil counts as an argument: error(nil) reports a 'nil' argument, not the text for
    // a call without one.
    const int type = lua_type(L, 1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        size_t length = 0;
        const char* value = lua_tolstring(L, 1, &length);
        text = stratum::String(value, static_cast<int>(length));
    }
    else if (type == LUA_TTABLE)
    {
        text = "$table$ argument provided to 'error()'";
    }
    else
    {
        text =
            stratum::String("Unknown error occured!\n(error() called with '") + lua_typename(L, type) + "' argument)";
    }
    if (count >= 2)
    {
        text += "\n<WARNING> error() called with more then one argument, additional arguments ignored.";
    }
    return text;
}

} // namespace LuaInterface
