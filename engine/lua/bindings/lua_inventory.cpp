/*
 * Connects script calls to the Inventory class. Bindings that name an item read it through
 * itemArgument, and those that query or change what is carried also note it in the scene's records
 * before they act. Inventory operations run inside guarded, which turns their exceptions into
 * script errors.
 */
#include "engine/lua/bindings/lua_inventory.h"

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/DebugSceneRecords.h"
#include "engine/Inventory.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaInterface.h"

namespace lua_inventory
{

namespace
{

// The one string argument of a named inventory function.
stratum::String itemArgument(lua_State* L, const char* name)
{
    LuaInterface::checkArgumentCount(L, 1, name, "s");
    return LuaInterface::getString(L, 1);
}

// Runs an inventory operation, turning its exceptions into script errors.
template <typename Operation> auto guarded(lua_State* L, Operation operation)
{
    // The return type follows from the operation, so the same template serves calls that give a
    // value and calls that give none. Handlers are tried in order: _ItemImageError comes first to
    // get the message with its itemName, and the general handler takes the rest.
    try
    {
        return operation();
    }
    catch (const _ItemImageError& e)
    {
        LuaInterface::raiseError(L, "Item image '" + e.itemName + "' not found!");
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::raiseCaught(L, e);
    }
}

// Only asks whether the name is valid, so the item is not recorded for the scene.
int isItemValid(lua_State* L)
{
    const stratum::String item = itemArgument(L, "inventory.isItemValid");
    lua_pushboolean(L, Inventory::isItemValid(item));
    return 1;
}

// The item is recorded before the query runs, so it is noted even when the query ends in an error.
int hasItem(lua_State* L)
{
    const stratum::String item = itemArgument(L, "inventory.hasItem");
    tarn::recordSceneItem(item);
    lua_pushboolean(L, guarded(L, [&] { return Inventory::hasItem(item); }));
    return 1;
}

// Returns nothing to the script; a failure shows only as the error raised by guarded.
int addItem(lua_State* L)
{
    const stratum::String item = itemArgument(L, "inventory.addItem");
    tarn::recordSceneItem(item);
    guarded(L, [&] { Inventory::addItem(item); });
    return 0;
}

int removeItem(lua_State* L)
{
    const stratum::String item = itemArgument(L, "inventory.removeItem");
    tarn::recordSceneItem(item);
    guarded(L, [&] { Inventory::removeItem(item); });
    return 0;
}

int getItemCount(lua_State* L)
{
    const stratum::String item = itemArgument(L, "inventory.getItemCount");
    tarn::recordSceneItem(item);
    lua_pushnumber(L, guarded(L, [&] { return Inventory::getItemCount(item); }));
    return 1;
}

// Takes no item, so there is no argument to check and nothing to record.
int clear(lua_State* L)
{
    guarded(L, [] { Inventory::clear(); });
    return 0;
}

} // namespace

void registerNamespace()
{
    LuaInterface::registerFunction(isItemValid, "inventory.isItemValid");
    LuaInterface::registerFunction(hasItem, "inventory.hasItem");
    LuaInterface::registerFunction(addItem, "inventory.addItem");
    LuaInterface::registerFunction(removeItem, "inventory.removeItem");
    LuaInterface::registerFunction(getItemCount, "inventory.getItemCount");
    LuaInterface::registerFunction(clear, "inventory.clear");
}

} // namespace lua_inventory
