/*
 * Lets scripts scroll a scroll bar and position the scene root. Each execute() takes argument 1
 * through a getter that checks its class, then reads the numbers after it. The registrars file the
 * functions under per-class tables by way of the shared namespacePrefix: set it, register, clear
 * it, in that order.
 */
#include "engine/lua/bindings/objects/LuaObjectClasses.h"

#include <lua.hpp>

#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/SceneRootObject.h"
#include "engine/ui/CameraState.h"
#include "ui/BaseObject.h"
#include "ui/widgets/ScrollBar.h"

namespace LuaInterface
{

namespace
{

class addScrollValue : public LuaCppFunction
{
public:
    addScrollValue() : LuaCppFunction("addScrollValue", "on") {}

protected:
    void execute() override
    {
        lumenui::ScrollBar* bar = getScrollBarArgument(state);
        bar->addScrollValue(static_cast<float>(checkNumber(state, 2)));
    }
};

class setZoomAwarePosition : public LuaCppFunction
{
public:
    setZoomAwarePosition() : LuaCppFunction("setZoomAwarePosition", "onn") {}

protected:
    void execute() override
    {
        const SceneRootObject* root = getSceneRootObjectArgument(state);
        const float x = static_cast<float>(checkNumber(state, 2));
        const float y = static_cast<float>(checkNumber(state, 3));
        // Only the x component of the root's scale is handed on; its y scale plays no part.
        tarn::setSceneRootPosition(root->getScale().x, x, y);
    }
};

} // namespace

lumenui::ScrollBar* getScrollBarArgument(lua_State* L)
{
    return getObjectArgOf<lumenui::ScrollBar>(L, 1);
}

SceneRootObject* getSceneRootObjectArgument(lua_State* L)
{
    return getObjectArgOf<SceneRootObject>(L, 1);
}

} // namespace LuaInterface

namespace lua_object_ScrollBar
{

// One binding under both names: either orientation answers to either.
void registerNamespace()
{
    for (const char* orientation : {"H", "V"})
    {
        // Gives "object.ScrollBarH." and then "object.ScrollBarV."; the closing dot is spelled out
        // because the prefix is assigned directly here.
        LuaInterface::namespacePrefix = stratum::String("object.ScrollBar") + orientation + ".";
        LuaInterface::registerBinding<LuaInterface::addScrollValue>("addScrollValue");
    }
    // The prefix is shared, so left standing it would leak into whatever is registered next.
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_object_ScrollBar

namespace lua_object_SceneRootObject
{

void registerNamespace()
{
    LuaInterface::setNamespacePrefix("object.SceneRootObject");
    LuaInterface::registerBinding<LuaInterface::setZoomAwarePosition>("setZoomAwarePosition");
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_object_SceneRootObject
