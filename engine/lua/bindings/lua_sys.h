// The script table "sys": game data and the player's files, texture settings, the window, the modal system
// message box with script callbacks, memory cleaning, links, the socket library and the live table sys.info.
#pragma once

#include "base/hstring.h"

namespace lua_sys
{

// The folders "%documents%" and "%desktop%" stand for in export destinations; each is made when missing.
stratum::String getDocumentsFolder();
stratum::String getDesktopFolder();

void registerNamespace();

} // namespace lua_sys
