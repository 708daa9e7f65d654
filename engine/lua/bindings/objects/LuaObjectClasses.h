// The class checks of the per-class object methods, and the registrars of the method tables "object.<class>".
#pragma once

struct lua_State;

class SceneRootObject;

namespace lumenui
{
class ScrollBar;
}

namespace LuaInterface
{

// Argument 1 as an object of the class (or a subclass); another class raises "LuaCppFunction: Class mismatch,
// object class is '<class>'".
lumenui::ScrollBar* getScrollBarArgument(lua_State* L);
SceneRootObject* getSceneRootObjectArgument(lua_State* L);

} // namespace LuaInterface

namespace lua_object_ScrollBar
{
void registerNamespace();
}

namespace lua_object_SceneRootObject
{
void registerNamespace();
}
