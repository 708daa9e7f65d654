// The script table "text": whether a localised text key exists and the text of a key.
#pragma once

namespace lua_text
{

void registerNamespace();

} // namespace lua_text
