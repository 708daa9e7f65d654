#include "engine/lua/bindings/lua_gspline.h"

#include <lua.hpp>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Spline.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/bindings/lua_gvec2.h"

namespace lua_gspline
{

namespace
{

const char* const CLASS_NAME = "gspline";
constexpr double TENSION = 0.5;
// A curve needs a start and an end.
constexpr int MINIMUM_POINTS = 2;

// Reads the points table at index: numbers (or numeric strings) pair up as x, y in traversal order, any
// other entry must be a gvec2 and is a point of its own.
harray<planar::Vector2> readPoints(lua_State* L, int index)
{
    harray<planar::Vector2> points;
    bool haveX = false;
    float x = 0.0f;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        if (lua_isnumber(L, -1) != 0)
        {
            const float value = static_cast<float>(lua_tonumber(L, -1));
            if (haveX)
            {
                points.push_back(planar::Vector2(x, value));
            }
            x = value;
            haveX = !haveX;
        }
        else
        {
            const planar::Vector2* point = lua_gvec2::testValue(L, -1);
            if (point == nullptr)
            {
                // The table is the argument the script got wrong; name it, not the stack slot of its entry.
                const char* type = luaL_typename(L, -1);
                LuaInterface::raiseArgumentError(L, index, stratum::format("gvec2 expected, got %s", type));
            }
            points.push_back(*point);
        }
        lua_pop(L, 1);
    }
    return points;
}

// gspline(points, start tangent, end tangent, closed), gspline:new(...) and gspline.new(...).
int construct(lua_State* L)
{
    // The class table comes first when the table is called or new is called with a colon; skip it.
    const int skipped = lua_istable(L, 1) ? 1 : 0;
    const int count = lua_gettop(L) - skipped;
    planar::Vector2 startTangent;
    planar::Vector2 endTangent;
    bool closed = false;
    if (count >= 2)
    {
        startTangent = *lua_gvec2::checkValue(L, skipped + 2);
    }
    if (count >= 3)
    {
        endTangent = *lua_gvec2::checkValue(L, skipped + 3);
    }
    if (count >= 4)
    {
        closed = LuaInterface::checkNumber(L, skipped + 4) == 1.0;
    }
    planar::Spline spline;
    if (count >= 1 && lua_istable(L, skipped + 1))
    {
        const harray<planar::Vector2> points = readPoints(L, skipped + 1);
        const int found = static_cast<int>(points.size());
        if (found < MINIMUM_POINTS)
        {
            LuaInterface::raiseError(
                L, stratum::format("gspline needs at least %d points, got %d", MINIMUM_POINTS, found));
        }
        spline.setControlPoints(points, closed, TENSION, startTangent, endTangent);
    }
    push(L, spline);
    return 1;
}

int length(lua_State* L)
{
    lua_pushnumber(L, checkValue(L)->getTotalLength());
    return 1;
}

int numPoints(lua_State* L)
{
    lua_pushnumber(L, checkValue(L)->getNumPoints());
    return 1;
}

// The three queries at the length fraction t.
template <planar::Vector2 (planar::Spline::*query)(double)> int calculate(lua_State* L)
{
    planar::Spline* spline = checkValue(L);
    const double t = LuaInterface::checkNumber(L, 2);
    lua_gvec2::push(L, (spline->*query)(t));
    return 1;
}

planar::Spline** slotOf(lua_State* L)
{
    return static_cast<planar::Spline**>(LuaInterface::checkUserdata(L, 1, CLASS_NAME));
}

int collect(lua_State* L)
{
    planar::Spline** slot = slotOf(L);
    delete *slot;
    *slot = nullptr;
    return 0;
}

int toString(lua_State* L)
{
    return LuaInterface::pushString(L, stratum::format("gspline(len: %.2f)", checkValue(L)->getTotalLength()));
}

const luaL_Reg METHODS[] = {
    {"new", construct},
    {"length", length},
    {"numPoints", numPoints},
    {"calcPosition", calculate<&planar::Spline::calcPosition>},
    {"calcNormal", calculate<&planar::Spline::calcNormal>},
    {"calcTangent", calculate<&planar::Spline::calcTangent>},
    {nullptr, nullptr},
};

const luaL_Reg METAMETHODS[] = {
    {"__gc", collect},
    {"__tostring", toString},
    {nullptr, nullptr},
};

} // namespace

planar::Spline* checkValue(lua_State* L)
{
    planar::Spline* spline = *slotOf(L);
    if (spline == nullptr)
    {
        // Only a value whose collection already ran (a script resurrecting it from a finaliser) holds none.
        LuaInterface::raiseError(L, "gspline value has already been collected");
    }
    return spline;
}

void push(lua_State* L, const planar::Spline& spline)
{
    planar::Spline** slot = static_cast<planar::Spline**>(lua_newuserdata(L, sizeof(planar::Spline*)));
    *slot = nullptr;
    luaL_getmetatable(L, CLASS_NAME);
    lua_setmetatable(L, -2);
    *slot = new planar::Spline(spline);
}

void registerNamespace()
{
    LuaInterface::registerClass(CLASS_NAME, METHODS, METAMETHODS, true, construct);
}

} // namespace lua_gspline
