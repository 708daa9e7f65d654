// The script namespace "object" and the metatable of object handles.
#pragma once

namespace lua_object
{

// Registers the functions of "object" and makes "__object__metatable" from them.
void registerNamespace();

} // namespace lua_object
