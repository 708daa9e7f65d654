// The engine's additions to the script table "string": prefix, suffix and part tests, replacing, trimming,
// splitting, reversing and shuffling bytes and UTF-8 characters, UTF-8 length and substrings.
#pragma once

namespace lua_string
{

void registerNamespace();

} // namespace lua_string
