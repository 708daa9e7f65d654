// The script table "ui": the engine functions of the message-box queue.
#pragma once

namespace lua_ui
{

void registerNamespace();

} // namespace lua_ui
