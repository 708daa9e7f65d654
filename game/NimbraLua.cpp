// The script table "nimbra". Every function runs behind the engine's Lua boundary: its errors are raised as Lua errors
// only once the function's frame is gone. Their text is the message alone, without the calling line's position, as
// games written for this table match it.
#include "game/NimbraLua.h"

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaInterface.h"
#include "game/MoreGamesScreen.h"
#include "game/nimbra.h"
#include "ui/Animator.h"
#include "ui/Dataset.h"
#include "ui/Exceptions.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace nimbra
{

namespace
{

[[noreturn]] void raiseText(const stratum::String& text)
{
    throw LuaInterface::RaisedError(text, __FILE__, __LINE__);
}

// Runs a library call; an exception out of it becomes the script's error with the exception's message.
template <typename Operation> void plainly(Operation&& operation)
{
    try
    {
        operation();
    }
    catch (const LuaInterface::RaisedError&)
    {
        throw;
    }
    catch (const stratum::_Exception& e)
    {
        raiseText(e.getMessage());
    }
}

int createMoreGamesScreenBinding(lua_State* L)
{
    if (lua_gettop(L) < 1)
    {
        raiseText("nimbra.createMoreGamesScreen(): function can only be called with one object table/string argument");
    }
    lumenui::BaseObject* found = getObjectArgument(L);
    lumenui::Object* parent = dynamic_cast<lumenui::Object*>(found);
    if (parent == nullptr)
    {
        // An animator has no area to build the screen in.
        raiseText("nimbra.createMoreGamesScreen(): '" + found->getFullName() +
                  "' is an animator, the More-Games screen needs an object as its parent");
    }
    plainly([parent] { createMoreGamesScreen(parent); });
    return 0;
}

int showMoreGamesScreenBinding(lua_State*)
{
    plainly([] { showMoreGamesScreen(); });
    return 0;
}

int destroyMoreGamesScreenBinding(lua_State*)
{
    plainly([] { destroyMoreGamesScreen(); });
    return 0;
}

int getRateLinkBinding(lua_State* L)
{
    // Pushed from the record itself: no temporary may be alive while the push allocates.
    lua_pushlstring(L, currentGame.rateMeUrl.c_str(), static_cast<size_t>(currentGame.rateMeUrl.size()));
    return 1;
}

int rateAppBinding(lua_State*)
{
    plainly([] { openRateLink(); });
    return 0;
}

} // namespace

lumenui::BaseObject* getObjectByFullName(const stratum::String& name)
{
    stratum::String datasetName;
    stratum::String objectName;
    if (!name.rsplit(".", datasetName, objectName))
    {
        raiseText("Unable to get object '" + name + "', full object name must be provided.");
    }
    lumenui::Dataset* owner = nullptr;
    try
    {
        owner = lumenui::getDatasetByName(datasetName);
    }
    catch (const stratum::_Exception& e)
    {
        raiseText("Unable to get object '" + name + "', " + e.getMessage());
    }
    try
    {
        return owner->getObject(objectName);
    }
    catch (const lumenui::_ObjectNotExistsException&)
    {
    }
    try
    {
        return owner->getAnimator(objectName);
    }
    catch (const lumenui::_ObjectNotExistsException& e)
    {
        raiseText(e.getMessage());
    }
}

lumenui::BaseObject* getObjectArgument(lua_State* L)
{
    // The Lua calls come first, while no C++ object of this frame is alive: an allocating call may raise.
    const int index = 1;
    const int type = lua_type(L, index);
    int fieldType = LUA_TNONE;
    size_t length = 0;
    const char* text = nullptr;
    if (type == LUA_TSTRING)
    {
        text = lua_tolstring(L, index, &length);
    }
    else if (type == LUA_TTABLE)
    {
        lua_pushliteral(L, "__name");
        lua_rawget(L, index);
        fieldType = lua_type(L, -1);
        if (fieldType == LUA_TSTRING || fieldType == LUA_TNUMBER)
        {
            // A number is converted on this copy of the field, never in the table.
            text = lua_tolstring(L, -1, &length);
        }
    }
    if (text == nullptr)
    {
        if (type == LUA_TTABLE)
        {
            lua_pop(L, 1);
            raiseText(stratum::format("C++ interface: Unable to convert table to BaseObject instance at stack index %d. "
                                      "The provided object table is invalid.",
                                      index));
        }
        raiseText(stratum::format("C++ interface: Unable to convert %s to BaseObject instance at stack index %d. Objects "
                                  "should be referenced as strings or object tables",
                                  lua_typename(L, type), index));
    }
    const stratum::String name(text, static_cast<int>(length));
    if (type == LUA_TTABLE)
    {
        lua_pop(L, 1);
    }
    return getObjectByFullName(name);
}

void registerLuaTable()
{
    lua_State* L = LuaInterface::mainState;
    const int top = lua_gettop(L);
    lua_newtable(L);
    const struct
    {
        const char* name;
        lua_CFunction function;
    } functions[] = {
        {"createMoreGamesScreen", createMoreGamesScreenBinding},
        {"showMoreGamesScreen", showMoreGamesScreenBinding},
        {"destroyMoreGamesScreen", destroyMoreGamesScreenBinding},
        {"getRateLink", getRateLinkBinding},
        {"rateApp", rateAppBinding},
    };
    for (const auto& entry : functions)
    {
        LuaInterface::pushBoundFunction(L, entry.function);
        lua_setfield(L, -2, entry.name);
    }
    // Raw: the engine's own global, whatever metatable a script gave the globals.
    lua_pushstring(L, "nimbra");
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
    lua_settop(L, top);
}

} // namespace nimbra
