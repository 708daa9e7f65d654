// object.children, object.childrenObjects, object.childrenAnimators, object.isAncestor, object.getChildUnderPoint.
#include <lua.hpp>

#include "base/hexception.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/bindings/lua_object.h"
#include "ui/Animator.h"
#include "ui/BaseObject.h"
#include "ui/objects/Object.h"

namespace lua_object
{

namespace
{

// Leaves one new table on the stack, with the handles under keys 1 to n in the order of nodes; an
// empty array gives an empty table rather than nil. The 1 it returns is the result count, so a
// binding can return it directly.
template <typename Node> int pushHandles(lua_State* L, const harray<Node*>& nodes)
{
    lua_createtable(L, nodes.size(), 0);
    int index = 0;
    for (Node* node : nodes)
    {
        LuaInterface::pushObjectTable(L, node);
        // lua_rawseti takes the handle off the stack, so the table is on top again for the next
        // round.
        lua_rawseti(L, -2, ++index);
    }
    return 1;
}

} // namespace

// Narrows an argument to lumenui::Object for bindings that need a size, a focus or a hit test. An
// animator, for one, is a BaseObject but fails the cast, and the error then names the calling
// binding through function. Callers use the result unchecked, so raiseError must not return.
lumenui::Object* getVisualObject(lua_State* L, int index, const char* function)
{
    lumenui::BaseObject* object = LuaInterface::getObject(L, index);
    lumenui::Object* visual = dynamic_cast<lumenui::Object*>(object);
    if (visual == nullptr)
    {
        LuaInterface::raiseError(L, stratum::String(function) + "(): '" + object->getFullName() + "' is a " +
                                        object->getClassName() + ", not an object");
    }
    return visual;
}

int children(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.children", "o");
    return pushHandles(L, LuaInterface::getObject(L, 1)->getChildren());
}

int childrenObjects(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.childrenObjects", "o");
    return pushHandles(L, LuaInterface::getObject(L, 1)->getChildObjects());
}

int childrenAnimators(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.childrenAnimators", "o");
    return pushHandles(L, LuaInterface::getObject(L, 1)->getChildAnimators());
}

// The second argument is the supposed ancestor: isAncestor(a, b) is true if a descends from b, not
// the other way round.
int isAncestor(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "isAncestor", "oo");
    lumenui::BaseObject* object = LuaInterface::getObject(L, 1);
    lumenui::BaseObject* ancestor = LuaInterface::getObject(L, 2);
    lua_pushboolean(L, object->isDescendantOf(ancestor));
    return 1;
}

int getChildUnderPoint(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 3, "object.getChildUnderPoint", "onn");
    const float x = static_cast<float>(lua_tonumber(L, 2));
    const float y = static_cast<float>(lua_tonumber(L, 3));
    lumenui::Object* object = getVisualObject(L, 1, "object.getChildUnderPoint");
    // The point goes from the object's own frame to the root's through its bounds there, exact when the object is
    // scaled but not rotated; a side of length 0 maps everything onto its start.
    const planar::Rectangle bounds = object->getBoundingRect();
    const float w = object->getWidth();
    const float h = object->getHeight();
    // With bounds.x 100, bounds.w 50 and an object width of 200, an x of 40 becomes 100 + 50 * 40
    // / 200 = 110.
    const planar::Vector2 point(bounds.x + (w != 0.0f ? bounds.w * x / w : 0.0f),
                                bounds.y + (h != 0.0f ? bounds.h * y / h : 0.0f));
    lumenui::Object* found = nullptr;
    try
    {
        found = object->getChildUnderPoint(point);
    }
    catch (const stratum::_Exception&)
    {
        // A failing hit test (a broken mask, say) finds nothing.
        found = nullptr;
    }
    // No hit and a failed hit test both arrive here as null, so a script can't tell them apart.
    return LuaInterface::pushObjectTable(L, found);
}

} // namespace lua_object
