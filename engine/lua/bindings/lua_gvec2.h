// The script value type gvec2: a copy of a 2D vector held in a userdata, with arithmetic and a few geometric methods.
#pragma once

#include "base/planar/Vector2.h"

struct lua_State;

namespace lua_gvec2
{

// The vector inside the gvec2 at index, changed in place through the pointer; any other value raises the
// library's argument error ("userdata expected, got <type>", or "gvec2 expected, got userdata").
planar::Vector2* checkValue(lua_State* L, int index);
// The vector inside the value at index, or null when it is not a gvec2.
planar::Vector2* testValue(lua_State* L, int index);
// Pushes a new gvec2 holding a copy of the vector.
void push(lua_State* L, const planar::Vector2& value);
// The class "gvec2": its methods table, its metatable and gvec2(x, y) as constructor.
void registerNamespace();

} // namespace lua_gvec2
