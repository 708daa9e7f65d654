// The script value type gspline: a userdata owning a cardinal spline through 2D points, queried by length fraction.
#pragma once

struct lua_State;

namespace planar
{
class Spline;
}

namespace lua_gspline
{

// The spline held by the gspline in argument 1; any other value raises the library's argument error
// ("userdata expected, got <type>", or "gspline expected, got userdata").
planar::Spline* checkValue(lua_State* L);
// Pushes a new gspline owning a copy of the spline.
void push(lua_State* L, const planar::Spline& spline);
// The class "gspline": its methods table, its metatable and gspline(...) as constructor.
void registerNamespace();

} // namespace lua_gspline
