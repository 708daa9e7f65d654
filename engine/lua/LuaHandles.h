// What the paths of object handles share: the strings they use on every access, interned once per state, and the
// key of an object's class table.
#pragma once

#include "ui/objects/Object.h"

struct lua_State;

namespace LuaInterface
{

enum class HandleKey
{
    Name,      // "__name", the field of a handle that holds the object's full name
    Namespace, // "object"
    Metatable, // "__object__metatable"
};

// Interns the keys in a new state; called once the state exists, before anything makes or reads a handle.
void prepareObjectHandles(lua_State* L);
// Pushes the key's string.
void pushHandleKey(lua_State* L, HandleKey key);
// Pushes the global of that name, as lua_getglobal does.
void pushHandleGlobal(lua_State* L, HandleKey key);
// Pushes the object's class name after its last ".", the key of its table of methods in the namespace.
void pushClassKey(lua_State* L, const lumenui::BaseObject* object);
// Object's own accessor of the number or flag property the object's class describes under that name; null for
// any other name.
const lumenui::Object::PropertyAccess* numberAccess(const lumenui::BaseObject* object, const stratum::String& name);

} // namespace LuaInterface
