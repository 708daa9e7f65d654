// The tables the engine runs chapter and scene code in, kept in the registry by environment name. Scripts see them
// as globals as well, but the engine never reads those globals back, so a game that reuses a name (its own
// `chapter`, a chapter library that replaces its table) breaks only its own use of it. Everything here is raw: no
// metamethod, so no script code, runs.
#include <lua.hpp>

#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaState.h"

namespace LuaInterface
{

namespace
{

// The addresses are the registry keys: the table of environments by name, and the table the engine last made the
// global `chapter`.
const char environmentsKey = 0;
const char currentChapterKey = 0;

const char* const CURRENT_CHAPTER_GLOBAL = "chapter";
const char* const CURRENT_SCENE_FIELD = "scene";

void pushEnvironmentName(lua_State* L, const stratum::String& text)
{
    lua_pushlstring(L, text.data(), text.size());
}

// Pushes the registry's table of environments, making it on first use.
void pushEnvironments(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&environmentsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
    {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&environmentsKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes a new table whose missing fields are read from the globals.
void pushFallingBackToGlobals(lua_State* L)
{
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
}

// Keeps the table on top under the name (popping it); nil forgets the name.
void keepEnvironment(lua_State* L, const stratum::String& name)
{
    pushEnvironments(L);
    pushEnvironmentName(L, name);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

// Sets the field of the table at index to nil when it still holds the value on top; pops the value.
void clearIfHeld(lua_State* L, int table, const stratum::String& field)
{
    table = absoluteIndex(L, table);
    pushEnvironmentName(L, field);
    lua_rawget(L, table);
    const bool held = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (held)
    {
        pushEnvironmentName(L, field);
        lua_pushnil(L);
        lua_rawset(L, table);
    }
}

} // namespace

bool pushEngineEnvironment(lua_State* L, const stratum::String& name)
{
    pushEnvironments(L);
    pushEnvironmentName(L, name);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_istable(L, -1))
    {
        return true;
    }
    lua_pop(L, 1);
    return false;
}

void createChapterEnvironment(const stratum::String& chapter)
{
    lua_State* L = mainState;
    const int top = lua_gettop(L);
    pushFallingBackToGlobals(L);
    pushEnvironmentName(L, chapter);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
    keepEnvironment(L, chapter);
    lua_settop(L, top);
}

void dropChapterEnvironment(const stratum::String& chapter)
{
    lua_State* L = mainState;
    if (L == nullptr)
    {
        return;
    }
    const int top = lua_gettop(L);
    if (pushEngineEnvironment(L, chapter))
    {
        clearIfHeld(L, LUA_GLOBALSINDEX, chapter);
        lua_pushnil(L);
        keepEnvironment(L, chapter);
    }
    // The chapter's scene tables go with it.
    const stratum::String prefix = chapter + ".";
    pushEnvironments(L);
    harray<stratum::String> scenes;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        if (lua_type(L, -2) == LUA_TSTRING)
        {
            size_t length = 0;
            const char* key = lua_tolstring(L, -2, &length);
            const stratum::String name(key, static_cast<int>(length));
            if (name.startsWith(prefix))
            {
                scenes.add(name);
            }
        }
        lua_pop(L, 1);
    }
    for (const stratum::String& name : scenes)
    {
        pushEnvironmentName(L, name);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_settop(L, top);
}

void createSceneEnvironment(const stratum::String& chapter, const stratum::String& scene, lumenui::BaseObject* root)
{
    lua_State* L = mainState;
    const int top = lua_gettop(L);
    pushFallingBackToGlobals(L);
    lua_pushstring(L, "root_object");
    pushObjectTable(L, root);
    lua_rawset(L, -3);
    keepEnvironment(L, chapter + "." + scene);
    // Scripts reach it as <chapter>.<scene> and as <chapter>.scene.
    if (!pushEngineEnvironment(L, chapter))
    {
        // The UI's dataset has no engine table of its own: its scenes go into the global table of its name.
        pushEnvironmentName(L, chapter);
        lua_rawget(L, LUA_GLOBALSINDEX);
    }
    if (lua_istable(L, -1) && pushEngineEnvironment(L, chapter + "." + scene))
    {
        pushEnvironmentName(L, scene);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
        lua_pushstring(L, CURRENT_SCENE_FIELD);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_settop(L, top);
}

void dropSceneEnvironment(const stratum::String& chapter, const stratum::String& scene)
{
    lua_State* L = mainState;
    if (L == nullptr)
    {
        return;
    }
    const int top = lua_gettop(L);
    const stratum::String name = chapter + "." + scene;
    if (pushEngineEnvironment(L, name))
    {
        if (!pushEngineEnvironment(L, chapter))
        {
            pushEnvironmentName(L, chapter);
            lua_rawget(L, LUA_GLOBALSINDEX);
        }
        if (lua_istable(L, -1))
        {
            lua_pushvalue(L, -2);
            clearIfHeld(L, -2, scene);
            lua_pushvalue(L, -2);
            clearIfHeld(L, -2, CURRENT_SCENE_FIELD);
        }
        lua_pushnil(L);
        keepEnvironment(L, name);
    }
    lua_settop(L, top);
}

void setCurrentChapterGlobal(const stratum::String& chapter)
{
    lua_State* L = mainState;
    const int top = lua_gettop(L);
    lua_pushstring(L, CURRENT_CHAPTER_GLOBAL);
    lua_rawget(L, LUA_GLOBALSINDEX);
    lua_pushlightuserdata(L, const_cast<char*>(&currentChapterKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // A value the game put there itself stays: the name is the game's then.
    const bool free = lua_isnil(L, -2) || lua_rawequal(L, -1, -2) != 0;
    lua_settop(L, top);
    if (free && pushEngineEnvironment(L, chapter))
    {
        lua_pushlightuserdata(L, const_cast<char*>(&currentChapterKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_pushstring(L, CURRENT_CHAPTER_GLOBAL);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    lua_settop(L, top);
}

RawField getRawEnvironmentField(const stratum::String& environment, const stratum::String& field)
{
    lua_State* L = mainState;
    RawField result;
    if (L == nullptr)
    {
        return result;
    }
    const int top = lua_gettop(L);
    if (pushEngineEnvironment(L, environment))
    {
        pushEnvironmentName(L, field);
        lua_rawget(L, -2);
    }
    if (lua_gettop(L) == top || lua_isnil(L, -1))
    {
        pushEnvironmentName(L, field);
        lua_rawget(L, LUA_GLOBALSINDEX);
    }
    const int type = lua_type(L, -1);
    result.type = lua_typename(L, type);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        // A copy: converting a number in place would change the table's key type for nothing.
        lua_pushvalue(L, -1);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        result.text = stratum::String(text, static_cast<int>(length));
    }
    else if (type == LUA_TBOOLEAN)
    {
        result.text = lua_toboolean(L, -1) != 0 ? "1" : "0";
    }
    lua_settop(L, top);
    return result;
}

} // namespace LuaInterface
