// The script table "scene" (its scene-switch share): scripts ask for a switch, which is queued and made at the start
// of the next session update.
#pragma once

namespace lua_scene
{

void registerNamespace();

} // namespace lua_scene
