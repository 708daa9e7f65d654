/*
 * Provides the script side of object handles: finding an object, testing whether it exists,
 * reading a field and writing out its basic properties. Reading a field on an object table runs
 * index, which tries the functions in the "object" table, then the methods of the object's class,
 * and finally the object's properties. getFunctions lists the plain functions by name, and
 * registerNamespace publishes them before it builds the metatable that refers to them.
 */
#include "engine/lua/bindings/lua_object.h"

#include <lua.hpp>

#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaHandles.h"
#include "engine/lua/LuaInterface.h"
#include "ui/BaseObject.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace lua_object
{

namespace
{

int getObject(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.getObject", "s");
    return LuaInterface::pushObjectTable(L, LuaInterface::getObject(L, 1));
}

// Accepts an object's name or an object table, hence the "?" signature and the sorting by type
// below. Absence gives false, but a value of another type, a table without a usable "__name", or a
// bare name before a scene's chapter is set raises an error.
int exists(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.exists", "?");
    stratum::String name;
    const int type = lua_type(L, 1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        name = LuaInterface::getString(L, 1);
    }
    else if (type == LUA_TTABLE)
    {
        // Read raw so that no __index metamethod runs; a table that lacks "__name" gives nil here
        // and is refused.
        lua_pushstring(L, "__name");
        lua_rawget(L, 1);
        const int nameType = lua_type(L, -1);
        if (nameType != LUA_TSTRING && nameType != LUA_TNUMBER)
        {
            LuaInterface::raiseError(L, "object.exists(): can't verify object existance, argument given as table, but "
                                        "table is not a valid object table.");
        }
        name = LuaInterface::getString(L, -1);
        lua_pop(L, 1);
    }
    else
    {
        LuaInterface::raiseError(L, stratum::String("Wrong argument given to object.exists(), string or object table "
                                                    "expected, got ") +
                                        luaL_typename(L, 1));
    }
    lumenui::Dataset* dataset = nullptr;
    stratum::String datasetName;
    stratum::String rest;
    // A name without a dot belongs to the active scene's chapter. "level1.door" is split into the
    // dataset "level1" and the object "door", and name is cut down to the second part before the
    // look-up.
    if (!name.split(".", datasetName, rest))
    {
        if (tarn::activeScene == nullptr || tarn::activeScene->getChapter() == nullptr)
        {
            LuaInterface::raiseError(L, "Unable to verify existance of scene object '" + name +
                                            "', chapter dataset not initialised. Did you forget to add a dataset "
                                            "prefix to the object name argument?");
        }
        dataset = tarn::activeScene->getChapter();
    }
    else
    {
        name = rest;
        dataset = LuaInterface::getDataset(L, datasetName, "Unable to verify object '" + name + "' existance: ");
    }
    // Animators are looked up separately from objects, so both are asked. The tryGet calls answer
    // with null for an absent name, which becomes false.
    lua_pushboolean(L, dataset->tryGetObject(name) != nullptr || dataset->tryGetAnimator(name) != nullptr);
    return 1;
}

// Replaces the key on top by its value in the table at index, raising a failing metamethod's error; true when
// the value is not nil. A table without a metatable is read raw, which is the same and needs no protected call;
// otherwise ranCode is set, as a metamethod may have run.
bool readField(lua_State* L, int index, bool& ranCode)
{
    // When there is no metatable, lua_getmetatable pushes nothing, so the key is still on top for
    // lua_rawget. Otherwise the metatable is popped again for the same reason: both reads expect
    // the key on top, and index counts with the key in place.
    if (lua_getmetatable(L, index) == 0)
    {
        lua_rawget(L, index);
        return !lua_isnil(L, -1);
    }
    lua_pop(L, 1);
    ranCode = true;
    if (!LuaInterface::protectedGetTable(L, index))
    {
        LuaInterface::raiseError(L, LuaInterface::getErrorText(L));
    }
    return !lua_isnil(L, -1);
}

// Resolves handle.key in three steps, the first value that is not nil winning, so a function in
// the "object" table hides a property of the same name: handle.move gives the function. If the
// namespace global is not a table, the look-up goes straight to the property.
int index(lua_State* L)
{
    // Turns a number key into its text first, as every look-up below uses it (and raises for other keys).
    if (lua_type(L, 2) != LUA_TSTRING)
    {
        LuaInterface::getString(L, 2);
    }
    LuaInterface::pushHandleGlobal(L, LuaInterface::HandleKey::Namespace);
    lumenui::BaseObject* object = nullptr;
    if (lua_istable(L, -1))
    {
        bool ranCode = false;
        // The key is copied for each look-up because readField replaces it; the original stays in
        // slot 2. With the copy on top, the table to search is at -2.
        lua_pushvalue(L, 2);
        if (readField(L, -2, ranCode))
        {
            return 1;
        }
        lua_pop(L, 1);
        // The class's own methods: object.<class name after its last ".">.
        object = LuaInterface::getObject(L, 1);
        LuaInterface::pushClassKey(L, object);
        // The first read fetches the class's table from the namespace, the second looks for the
        // key in it. A class without such a table is no error; the search goes on to the
        // properties.
        if (readField(L, -2, ranCode) && lua_istable(L, -1))
        {
            lua_pushvalue(L, 2);
            if (readField(L, -2, ranCode))
            {
                return 1;
            }
        }
        // A script that ran may have destroyed the object or made its name mean another.
        if (ranCode)
        {
            // Dropping the pointer forces a fresh look-up below. When no script ran, the object
            // already found is still valid and is used again.
            object = nullptr;
        }
    }
    // The failed look-ups leave differing numbers of values behind, so the stack is cut back to
    // the two arguments before the property is pushed.
    lua_settop(L, 2);
    if (object == nullptr)
    {
        object = LuaInterface::getObject(L, 1);
    }
    return LuaInterface::pushObjectProperty(L, object, LuaInterface::getString(L, 2));
}

// Writes five properties into a new table under their own names. They come from getProperty as
// text, so x, y, w and h are stored as strings and not as numbers.
int serialize(lua_State* L)
{
    lumenui::BaseObject* object = LuaInterface::getObject(L, 1);
    lua_newtable(L);
    for (const char* property : {"name", "x", "y", "w", "h"})
    {
        LuaInterface::pushString(L, object->getProperty(property));
        lua_setfield(L, -2, property);
    }
    return 1;
}

} // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The names are part of the script interface, and "___index" and "___serialize" must
// also match the metatable text in registerNamespace.
const harray<Function>& getFunctions()
{
    static const harray<Function> functions = {
        {"create", create},
        {"assignEvent", assignEvent},
        {"destroy", destroy},
        {"destroyChildren", destroyChildren},
        {"isAnimated", isAnimated},
        {"setProperty", setProperty},
        {"getProperty", getProperty},
        {"getProperties", getProperties},
        {"getBoundingRect", getBoundingRect},
        {"getDerivedScale", getDerivedScale},
        {"getDerivedAlpha", getDerivedAlpha},
        {"moveX", moveX},
        {"moveY", moveY},
        {"move", move},
        {"fade", fade},
        {"getFocusedObject", getFocusedObject},
        {"setFocus", setFocus},
        {"triggerEvent", triggerEvent},
        {"rotate", rotate},
        {"resizeX", resizeX},
        {"resizeY", resizeY},
        {"resize", resize},
        {"scaleX", scaleX},
        {"scaleY", scaleY},
        {"scale", scale},
        {"exists", exists},
        {"getObject", getObject},
        {"children", children},
        {"childrenObjects", childrenObjects},
        {"childrenAnimators", childrenAnimators},
        {"isAncestor", isAncestor},
        {"getChildUnderPoint", getChildUnderPoint},
        {"___index", index},
        {"___serialize", serialize},
    };
    return functions;
}

void registerNamespace()
{
    // The two bindings registered by template get "object" from the shared prefix. It is cleared
    // before the loop, because the names built there already contain "object.".
    LuaInterface::setNamespacePrefix("object");
    LuaInterface::registerBinding<clone>("clone");
    LuaInterface::registerBinding<attachFromFile>("attachFromFile");
    LuaInterface::namespacePrefix = "";
    for (const Function& function : getFunctions())
    {
        LuaInterface::registerFunction(function.function, stratum::String("object.") + function.name);
    }
    // After the functions, so the metatable holds the registered ones even when a script replaces them later.
    LuaInterface::execute(LuaInterface::mainState, "__object__metatable = { __index = object.___index, __newindex = "
                                                   "object.setProperty, __serialize = object.___serialize }");
}

} // namespace lua_object
