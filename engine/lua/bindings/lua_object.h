// The script namespace "object" and the metatable of object handles.
#pragma once

struct lua_State;

namespace lumenui
{
class Object;
} // namespace lumenui

namespace lua_object
{

// Registers the functions of "object" and makes "__object__metatable" from them.
void registerNamespace();

// Properties: object.setProperty, object.getProperty, object.getProperties.
int setProperty(lua_State* L);
int getProperty(lua_State* L);
int getProperties(lua_State* L);

// Focus and handlers: object.assignEvent, object.getFocusedObject, object.setFocus, object.triggerEvent.
int assignEvent(lua_State* L);
int getFocusedObject(lua_State* L);
int setFocus(lua_State* L);
int triggerEvent(lua_State* L);

// The tree: object.children, object.childrenObjects, object.childrenAnimators, object.isAncestor,
// object.getChildUnderPoint.
int children(lua_State* L);
int childrenObjects(lua_State* L);
int childrenAnimators(lua_State* L);
int isAncestor(lua_State* L);
int getChildUnderPoint(lua_State* L);

// The argument as a visual object; an animator raises "<function>(): '<full name>' is a <class>, not an object".
lumenui::Object* getVisualObject(lua_State* L, int index, const char* function);

} // namespace lua_object
