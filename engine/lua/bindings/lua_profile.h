// The script namespace "profile": player profiles and achievements.
#pragma once

namespace lua_profile
{

void registerNamespace();

} // namespace lua_profile
