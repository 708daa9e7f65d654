// Object handles: pushing them, turning script values back into objects, and the name rules of the look-up.
#include <lua.hpp>

#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaInterface.h"
#include "ui/Animator.h"
#include "ui/BaseObject.h"
#include "ui/Dataset.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace LuaInterface
{

namespace
{

lumenui::BaseObject* findIn(lumenui::Dataset* dataset, const stratum::String& name)
{
    if (lumenui::Object* object = dataset->tryGetObject(name))
    {
        return object;
    }
    return dataset->tryGetAnimator(name);
}

} // namespace

int pushObjectTable(lua_State* L, lumenui::BaseObject* object)
{
    if (object == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_newtable(L);
    pushString(L, object->getFullName());
    lua_setfield(L, -2, "__name");
    lua_pushstring(L, "__object__metatable");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1))
    {
        lua_setmetatable(L, -2);
    }
    else
    {
        lua_pop(L, 1);
    }
    return 1;
}

lumenui::BaseObject* getObject(lua_State* L, int index)
{
    if (index < 0)
    {
        index = lua_gettop(L) + index + 1;
    }
    const int type = lua_type(L, index);
    stratum::String name;
    if (type == LUA_TSTRING)
    {
        name = lua_tostring(L, index);
    }
    else if (type == LUA_TTABLE)
    {
        lua_pushstring(L, "__name");
        lua_rawget(L, index);
        const int nameType = lua_type(L, -1);
        if (nameType != LUA_TSTRING && nameType != LUA_TNUMBER)
        {
            lua_pop(L, 1);
            raiseError(L, stratum::format("C++ interface: Unable to convert table to Object instance at stack index "
                                          "%d. The provided object table is invalid.",
                                          index));
        }
        name = getString(L, -1);
        lua_pop(L, 1);
    }
    else
    {
        raiseError(L, stratum::format("C++ interface: Unable to convert %s to Object instance at stack index %d. "
                                      "Objects should be referenced as strings or object tables",
                                      luaL_typename(L, index), index));
    }
    return findObject(L, name);
}

lumenui::BaseObject* findObject(lua_State* L, const stratum::String& name)
{
    stratum::String datasetName;
    stratum::String rest;
    if (!name.split(".", datasetName, rest))
    {
        if (tarn::activeScene == nullptr)
        {
            raiseError(L, "Unable to get scene object '" + name + "', there's no active scene.");
        }
        Chapter* chapter = tarn::activeScene->getChapter();
        if (chapter == nullptr)
        {
            raiseError(L, "Unable to get scene object '" + name + "', active scene's dataset isn't initialised.");
        }
        if (lumenui::BaseObject* object = findIn(chapter, name))
        {
            return object;
        }
        raiseError(L, stratum::format("Scene object '%s' not found.", name.c_str()));
    }
    lumenui::Dataset* dataset = getDataset(L, datasetName, "Unable to get scene object '" + name + "', ");
    if (lumenui::BaseObject* object = findIn(dataset, rest))
    {
        return object;
    }
    raiseError(L, stratum::format("Object '%s' not found in '%s' dataset.", rest.c_str(), datasetName.c_str()));
}

lumenui::Dataset* getDataset(lua_State* L, const stratum::String& name, const stratum::String& failurePrefix)
{
    stratum::String failure;
    try
    {
        return lumenui::getDatasetByName(name);
    }
    catch (const stratum::_Exception& e)
    {
        failure = e.getMessage();
    }
    raiseError(L, failurePrefix + failure);
}

int pushObjectProperty(lua_State* L, lumenui::BaseObject* object, const stratum::String& name)
{
    for (const lumenui::PropertyDescription& description : object->getPropertyDescriptions())
    {
        if (description.name == name)
        {
            return pushPropertyValue(L, object->getProperty(name), description);
        }
    }
    lua_pushnil(L);
    return 1;
}

} // namespace LuaInterface
