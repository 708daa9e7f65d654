// The script table "inventory": the items the player carries.
#pragma once

namespace lua_inventory
{

void registerNamespace();

} // namespace lua_inventory
