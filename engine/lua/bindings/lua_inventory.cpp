#include "engine/lua/bindings/lua_inventory.h"

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/DebugTabScene.h"
#include "engine/Inventory.h"
#include "engine/Scene.h"
#include "engine/Session.h"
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

// Lets the developer overlay's scene tab list the items the running scene script refers to.
void recordUsage(const stratum::String& item)
{
    DebugTab_Scene* tab = tarn::debugTabScene;
    if (tab == nullptr || tab->stopCollecting || tarn::activeScene == nullptr ||
        Scene::findExecuting(tarn::activeScene) == -1 || tab->itemNames.contains(item))
    {
        return;
    }
    tab->itemNames.add(item);
}

// Runs an inventory operation, turning its exceptions into script errors.
template <typename Operation> auto guarded(lua_State* L, Operation operation)
{
    try
    {
        return operation();
    }
    catch (const _ItemImageError& e)
    {
        LuaInterface::raiseError(L, "Item image '" + e.itemName + "' not found!");
    }
    catch (const LuaInterface::RaisedError&)
    {
        throw;
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::raiseError(L, e.getMessage());
    }
}

int isItemValid(lua_State* L)
{
    const stratum::String item = itemArgument(L, "inventory.isItemValid");
    lua_pushboolean(L, Inventory::isItemValid(item));
    return 1;
}

int hasItem(lua_State* L)
{
    const stratum::String item = itemArgument(L, "inventory.hasItem");
    recordUsage(item);
    lua_pushboolean(L, guarded(L, [&] { return Inventory::hasItem(item); }));
    return 1;
}

int addItem(lua_State* L)
{
    const stratum::String item = itemArgument(L, "inventory.addItem");
    recordUsage(item);
    guarded(L, [&] { Inventory::addItem(item); });
    return 0;
}

int removeItem(lua_State* L)
{
    const stratum::String item = itemArgument(L, "inventory.removeItem");
    recordUsage(item);
    guarded(L, [&] { Inventory::removeItem(item); });
    return 0;
}

int getItemCount(lua_State* L)
{
    const stratum::String item = itemArgument(L, "inventory.getItemCount");
    recordUsage(item);
    lua_pushnumber(L, guarded(L, [&] { return Inventory::getItemCount(item); }));
    return 1;
}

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
