#include "engine/lua/bindings/lua_ui.h"

#include <lua.hpp>

#include "engine/Inventory.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaReferences.h"
#include "engine/ui/UI.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace lua_ui
{

namespace
{

using LuaInterface::LuaCppFunction;

UI* requireUI(lua_State* L)
{
    if (tarn::ui == nullptr)
    {
        LuaInterface::raiseError(L, "Lua function needs to access the UI instance, but UI hasn't been initialised yet.");
    }
    return tarn::ui;
}

int getUIIdiom(lua_State* L)
{
    static const char* const names[] = {"unknown", "pc", "mobile", "tablet", "gamepad"};
    const int idiom = requireUI(L)->getIdiom();
    return LuaInterface::pushString(L, names[idiom >= 1 && idiom <= 4 ? idiom : 0]);
}

// The name is not checked against the inventory: a game may select what its own UI shows.
int selectItem(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "selectItem", "s");
    UI* ui = requireUI(L);
    const stratum::String name = LuaInterface::getString(L, 1);
    try
    {
        ui->setSelectedItem(name);
    }
    catch (const _ItemImageError&)
    {
        LuaInterface::raiseError(L, "Item image '" + name + "' not found!");
    }
    return 0;
}

int getSelectedItem(lua_State* L)
{
    return LuaInterface::pushString(L, requireUI(L)->getSelectedItem());
}

int getCursorPos(lua_State* L)
{
    const planar::Vector2 position = requireUI(L)->getCursorPosition();
    LuaInterface::pushNumber(L, position.x);
    return 1 + LuaInterface::pushNumber(L, position.y);
}

// The inverse of UI::getCursorPosition, so that a position read and written back stays where it was even when the
// root's bounds do not start at (0, 0).
int setCursorPos(lua_State* L)
{
    UI* ui = requireUI(L);
    const float x = static_cast<float>(lua_tonumber(L, 1));
    const float y = static_cast<float>(lua_tonumber(L, 2));
    const lumenui::Object* root = ui->getRootObject();
    if (root == nullptr)
    {
        lumenui::setCursorPosition(planar::Vector2(x, y));
        return 0;
    }
    const planar::Rectangle bounds = root->getBoundingRect();
    const planar::Vector2 size = root->getSize();
    const float cursorX = bounds.w != 0.0f && size.x != 0.0f ? x * bounds.w / size.x + bounds.x : x + bounds.x;
    const float cursorY = bounds.h != 0.0f && size.y != 0.0f ? y * bounds.h / size.y + bounds.y : y + bounds.y;
    lumenui::setCursorPosition(planar::Vector2(cursorX, cursorY));
    return 0;
}

int isPointerPressed(lua_State* L)
{
    lua_pushboolean(L, requireUI(L)->isPrimaryPointerDown());
    return 1;
}

// Strings that do not read as numbers stay text; every other value is held in the registry and its parameter reads
// "$lua_ref:<id>", so that numbers, booleans, tables and functions reach the script's box builder unchanged.
int messageBox(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "ui.messageBox", "t");
    // The box is made of the table's entries: without one there is no box to queue.
    LuaInterface::checkTableArgument(L, 1, "ui.messageBox", "t");
    UI* ui = requireUI(L);
    stratum::String type;
    stratum::Map<stratum::String, stratum::String> params;
    stratum::Map<stratum::String, int> references;
    try
    {
        lua_pushnil(L);
        while (lua_next(L, 1) != 0)
        {
            // A copy of the key is read as text, so that next still finds the original.
            lua_pushvalue(L, -2);
            const stratum::String key = LuaInterface::getString(L, -1);
            lua_pop(L, 1);
            // Keys 1 and "1" are one parameter: the last value read wins.
            if (references.hasKey(key))
            {
                LuaInterface::unregisterRef(references[key]);
                references.removeKey(key);
            }
            const bool plainText = lua_type(L, -1) == LUA_TSTRING && !lua_isnumber(L, -1);
            int id = -1;
            stratum::String text;
            if (plainText)
            {
                text = lua_tostring(L, -1);
                lua_pop(L, 1);
            }
            else
            {
                id = LuaInterface::registerRef(L, "msgbox param ref");
                text = stratum::format("$lua_ref:%d", id);
            }
            if (key == "type")
            {
                // The type is only ever compared as text: no box holds this reference.
                type = text;
                if (!plainText)
                {
                    LuaInterface::unregisterRef(id);
                }
                continue;
            }
            params[key] = text;
            if (!plainText)
            {
                references[key] = id;
            }
        }
    }
    catch (...)
    {
        // A key without a text form ends the call: the references made so far go back.
        for (const auto& entry : references)
        {
            LuaInterface::unregisterRef(entry.second);
        }
        throw;
    }
    ui->enqueue(type, params, references);
    lua_pushboolean(L, !ui->isMessageBoxShown());
    return 1;
}

int isMessageBoxActive(lua_State* L)
{
    lua_pushboolean(L, requireUI(L)->isMessageBoxShown());
    return 1;
}

int getActiveMessageBoxType(lua_State* L)
{
    return LuaInterface::pushString(L, requireUI(L)->getActiveType());
}

int getNumQueuedMessageBoxTypes(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "ui.getNumQueuedMessageBoxTypes", "s");
    const stratum::String type = LuaInterface::getString(L, 1);
    lua_pushnumber(L, requireUI(L)->getQueuedCount(type));
    return 1;
}

int cancelActiveMessageBox(lua_State* L)
{
    requireUI(L)->dismissActive();
    return 0;
}

int clearQueuedMessageBoxes(lua_State* L)
{
    requireUI(L)->clearQueue();
    return 0;
}

class getMessageBoxParam : public LuaCppFunction
{
public:
    getMessageBoxParam() : LuaCppFunction("getMessageBoxParam", "s") {}

protected:
    void execute() override
    {
        const stratum::String name = getStringArg(1);
        UI* ui = tarn::ui;
        if (ui == nullptr || (!ui->isMessageBoxShown() && name != "topPriority"))
        {
            lua_pushnil(state);
            ++results;
            return;
        }
        pushString(ui->getParam(name));
    }
};

} // namespace

void registerNamespace()
{
    LuaInterface::setNamespacePrefix("ui");
    LuaInterface::registerBinding<getMessageBoxParam>("getMessageBoxParam");
    LuaInterface::namespacePrefix = "";
    LuaInterface::registerFunction(getUIIdiom, "ui.getUIIdiom");
    LuaInterface::registerFunction(selectItem, "ui.selectItem");
    LuaInterface::registerFunction(getSelectedItem, "ui.getSelectedItem");
    LuaInterface::registerFunction(messageBox, "ui.messageBox");
    LuaInterface::registerFunction(isMessageBoxActive, "ui.isMessageBoxActive");
    LuaInterface::registerFunction(getActiveMessageBoxType, "ui.getActiveMessageBoxType");
    LuaInterface::registerFunction(getNumQueuedMessageBoxTypes, "ui.getNumQueuedMessageBoxTypes");
    LuaInterface::registerFunction(cancelActiveMessageBox, "ui.cancelActiveMessageBox");
    LuaInterface::registerFunction(clearQueuedMessageBoxes, "ui.clearQueuedMessageBoxes");
    LuaInterface::registerFunction(getCursorPos, "ui.getCursorPos");
    LuaInterface::registerFunction(setCursorPos, "ui.setCursorPos");
    LuaInterface::registerFunction(isPointerPressed, "ui.isPointerPressed");
}

} // namespace lua_ui
