/*
 * Gives benchmarks a minimal C function to call from Lua, a wall-clock timer around a script, and
 * a quantile to summarise the times. The engine's main Lua state must be set up before anything is
 * timed.
 */
#include "bench/LuaBenchSupport.h"

#include <algorithm>
#include <chrono>

#include <lua.hpp>

#include "engine/lua/LuaInterface.h"

namespace bench
{

int bareFunction(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    // Adds the first character's code to the number: ("a", 2) gives 97 + 2 = 99. An empty string
    // contributes its terminator, 0.
    lua_pushnumber(L, static_cast<float>(text[0] + luaL_checknumber(L, 2)));
    return 1;
}

double timeLua(const char* code)
{
    const auto start = std::chrono::steady_clock::now();
    LuaInterface::execute(LuaInterface::mainState, code);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    // The position falls between two sorted values: for 10, 20, 30, 40 and q = 0.25 it is 0.75,
    // giving 10 + 10 * 0.75 = 17.5. The list must not be empty.
    const double position = q * static_cast<double>(values.size() - 1);
    const size_t low = static_cast<size_t>(position);
    // At q = 1 low is already the last index, so high is held there.
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (position - static_cast<double>(low));
}

} // namespace bench
