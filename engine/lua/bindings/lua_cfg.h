// The script table "cfg": the engine's settings read and written as fields, saved and reloaded.
#pragma once

namespace lua_cfg
{

void registerNamespace();

} // namespace lua_cfg
