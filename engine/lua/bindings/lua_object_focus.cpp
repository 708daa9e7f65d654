// object.assignEvent, object.getFocusedObject, object.setFocus and object.triggerEvent.
#include <memory>

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaFunctionCallbackEvent.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaReferences.h"
#include "engine/lua/bindings/lua_object.h"
#include "engine/ui/UI.h"
#include "ui/BaseObject.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace lua_object
{

namespace
{

// The function and arguments of a table {function, arguments ...} as references, in traversal order. Every check
// comes before the first reference is taken.
std::unique_ptr<lumenui::Event> makeArrayHandler(lua_State* L, int index, const stratum::String& objectName)
{
    // The nil key starts the traversal. index has to be a positive stack position, since the key
    // and value that lua_next pushes would shift a negative one; assignEvent passes 2 or 3.
    lua_pushnil(L);
    if (lua_next(L, index) == 0)
    {
        LuaInterface::raiseError(L, "object.assignEvent() called with empty array as argument!");
    }
    // The first pair the traversal yields must hold the function. Its key isn't looked at, only
    // the type of the value on top of the stack.
    if (!lua_isfunction(L, -1))
    {
        LuaInterface::raiseError(L, stratum::String("object.assignEvent() when called with an array argument must have "
                                                    "the function at index 1, followed by arguments ") +
                                        luaL_typename(L, -1));
    }
    // The loop relies on registerRef taking the value off the stack, which leaves the key on top
    // for the next lua_next. For {f, 10, 20} the function is taken here and the loop collects
    // references to 10 and 20.
    const int functionRef = LuaInterface::registerRef(L, objectName + ": assignEvent table function");
    harray<int> argumentRefs;
    while (lua_next(L, index) != 0)
    {
        argumentRefs.push_back(LuaInterface::registerRef(L, objectName + ": assignEvent table arg"));
    }
    return std::make_unique<LuaInterface::LuaFunctionCallbackEvent>(functionRef, argumentRefs);
}

} // namespace

// Gives an object a handler for a named event, either code as text or a function with bound
// arguments. For (object, "Name", f, 1, 2) count is 5, the handler sits at 3 and the arguments at
// 4 and 5; for (object, f, 1) the event stays "Click" and the handler sits at 2.
int assignEvent(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count < 2)
    {
        LuaInterface::raiseError(L, stratum::format("object.assignEvent() expecting at least 2 arguments, got %d", count));
    }
    Scene* scene = tarn::activeScene;
    lumenui::BaseObject* object = LuaInterface::getObject(L, 1);
    const stratum::String objectName = object->getName();
    // Two arguments never name an event.
    stratum::String eventName = "Click";
    int handlerIndex = 2;
    const int secondType = lua_type(L, 2);
    // A string in second place is the event name only if something follows it; in (object, "code")
    // it is the handler itself. Numbers count as strings here, as they do elsewhere in Lua.
    if ((secondType == LUA_TSTRING || secondType == LUA_TNUMBER) && count > 2)
    {
        eventName = LuaInterface::getString(L, 2);
        handlerIndex = 3;
    }
    std::unique_ptr<lumenui::Event> handler;
    switch (lua_type(L, handlerIndex))
    {
    case LUA_TSTRING:
    case LUA_TNUMBER:
    {
        // The code is the call's last argument.
        const stratum::String code = LuaInterface::getString(L, count);
        lumenui::Dataset* dataset = object->getDataset();
        // Code on an object of the "ui" dataset, or set while no scene is active, is given an
        // empty scene name; other code gets the full name of the scene active at this moment, not
        // at the time the event fires.
        const bool inUI = dataset != nullptr && dataset->getName() == "ui";
        handler = std::make_unique<LuaInterface::LuaCallbackEvent>(
            code, inUI || scene == nullptr ? stratum::String() : scene->getFullName());
        break;
    }
    case LUA_TFUNCTION:
    {
        harray<int> argumentRefs;
        for (int i = handlerIndex + 1; i <= count; ++i)
        {
            // A copy goes on top for registerRef to take, so the original arguments keep their
            // positions while the loop counts up to count.
            lua_pushvalue(L, i);
            argumentRefs.push_back(LuaInterface::registerRef(L, objectName + ": assignEvent arg"));
        }
        lua_pushvalue(L, handlerIndex);
        const int functionRef = LuaInterface::registerRef(L, objectName + ": assignEvent function");
        handler = std::make_unique<LuaInterface::LuaFunctionCallbackEvent>(functionRef, argumentRefs);
        break;
    }
    case LUA_TTABLE:
        handler = makeArrayHandler(L, handlerIndex, objectName);
        break;
    // This branch relies on raiseError not returning: handler is still null here and would
    // otherwise be registered.
    default:
        LuaInterface::raiseError(L, stratum::String("object.assignEvent() expects either code as a string, function "
                                                    "with arguments or array {function, arguments}, got ") +
                                        luaL_typename(L, handlerIndex));
    }
    // After release nothing here frees the handler; it is handed over to the object.
    object->registerEvent(eventName, handler.release());
    return 0;
}

// The active scene's chapter is asked first and the UI's only if that gives no object, so the
// scene's focus wins if both have one. With no focus in either, a null pointer goes to
// pushObjectTable.
int getFocusedObject(lua_State* L)
{
    lumenui::Object* focused = nullptr;
    if (tarn::activeScene != nullptr && tarn::activeScene->getChapter() != nullptr)
    {
        focused = tarn::activeScene->getChapter()->getFocusedObject();
    }
    if (focused == nullptr && tarn::ui != nullptr && tarn::ui->getChapter() != nullptr)
    {
        focused = tarn::ui->getChapter()->getFocusedObject();
    }
    return LuaInterface::pushObjectTable(L, focused);
}

// Moves the focus to one object in two steps: the object takes it within its own dataset, then the
// other datasets lose theirs.
int setFocus(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "object.setFocus", "o");
    lumenui::Object* object = getVisualObject(L, 1, "object.setFocus");
    lumenui::Dataset* dataset = object->getDataset();
    try
    {
        // Through the object, so that a text field can also take the text input.
        object->setFocused(true);
    }
    catch (const stratum::_Exception& e)
    {
        // The error leaves before the loop below, so an object that refuses the focus doesn't cost
        // the other datasets theirs.
        LuaInterface::raiseError(L, e.getMessage());
    }
    // One focus across all datasets.
    for (lumenui::Dataset* other : lumenui::datasets.values())
    {
        // The object's own dataset is skipped because it now holds the new focus, and removeFocus
        // is called only where there is a focus to remove.
        if (other != dataset && other->getFocusedObject() != nullptr)
        {
            other->removeFocus();
        }
    }
    return 0;
}

// Takes any BaseObject, unlike setFocus, which needs a lumenui::Object. The event name must be
// given, as there is no "Click" default here, and the script gets no result back.
int triggerEvent(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "object.triggerEvent", "os");
    lumenui::BaseObject* object = LuaInterface::getObject(L, 1);
    object->triggerEvent(LuaInterface::getString(L, 2));
    return 0;
}

} // namespace lua_object
