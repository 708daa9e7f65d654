// The script namespace "object" and the metatable of object handles.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "engine/lua/LuaCppFunction.h"

struct lua_State;

namespace lumenui
{
class Animator;
class Object;
} // namespace lumenui

namespace lua_object
{

// Registers the functions of "object" and makes "__object__metatable" from them.
void registerNamespace();

// A plain function of the namespace: its name after "object." and the native function.
struct Function
{
    const char* name;
    int (*function)(lua_State* L);
};

// The plain functions in registration order; the class-style clone and attachFromFile are registered before
// them. Scripts see no order, but a later entry of the same name would replace an earlier one.
const harray<Function>& getFunctions();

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

// Raises "<function>: the name '<name>' starts with 'tarn_', which the engine keeps for its own objects." for a
// name of the engine's (tarn::refuseReservedName).
void refuseReservedName(lua_State* L, const char* function, const stratum::String& name);

// The argument as a visual object; an animator raises "<function>(): '<full name>' is a <class>, not an object".
lumenui::Object* getVisualObject(lua_State* L, int index, const char* function);

// object.clone: a copy of an object (without its children) under the source's parent or another one.
class clone : public LuaInterface::LuaCppFunction
{
public:
    clone();

protected:
    void execute() override;
};

// object.attachFromFile: the subtree of an object include file, names wrapped in a prefix and suffix, under a
// parent; gives its root and "<dataset>.<prefix>".
class attachFromFile : public LuaInterface::LuaCppFunction
{
public:
    attachFromFile();

protected:
    void execute() override;
};

// object.create: a new object or animator (or a retained one taken back) under a parent, with its properties.
int create(lua_State* L);

// The customFunction of animators made with "custom_func": calls the script function named by the animator's
// first event with "<dataset>.<animator>" and the time, in the active scene's table for a chapter animator. A
// failure stops the animator and shows the script error screen, except during object.create's first update,
// which gets the exception. False when the script destroyed the animator or its object (directly, through an
// ancestor or by leaving the chapter): the animator returns without touching either.
bool customAnimatorFunction(lumenui::Animator* animator, float time, float& value);

// The animation shortcuts: object, target value(s), speed and an optional delay; 0 replaces, others queue.
int fade(lua_State* L);
int rotate(lua_State* L);
int moveX(lua_State* L);
int moveY(lua_State* L);
int move(lua_State* L);
int resizeX(lua_State* L);
int resizeY(lua_State* L);
int resize(lua_State* L);
int scaleX(lua_State* L);
int scaleY(lua_State* L);
int scale(lua_State* L);
// Destroys an object or animator with its subtree through its dataset.
int destroy(lua_State* L);
int destroyChildren(lua_State* L);
int isAnimated(lua_State* L);
// Geometry relative to an ancestor given as argument 2, the root of the tree without one.
int getBoundingRect(lua_State* L);
int getDerivedScale(lua_State* L);
int getDerivedAlpha(lua_State* L);

} // namespace lua_object
