// The script table "ui": the engine functions of the device idiom, the selected item, the message-box
// queue, the cursor and the pointer.
#pragma once

namespace lua_ui
{

void registerNamespace();

} // namespace lua_ui
