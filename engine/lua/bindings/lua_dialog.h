// The script table "dialog": starting a dialog script, replies, sequences of talk lines and actions, skipping.
#pragma once

namespace lua_dialog
{

void registerNamespace();

} // namespace lua_dialog
