// What the Lua benchmarks share: the bare call they compare with, timing a Lua loop, and quantiles.
#pragma once

#include <vector>

struct lua_State;

namespace bench
{

// A (string, number) -> number function with the library's own argument checks and nothing else; registered with
// lua_register it is the bare call the engine's bindings are measured against.
int bareFunction(lua_State* L);
// Runs the code in the engine's state; milliseconds.
double timeLua(const char* code);
// The q-quantile (0..1) with linear interpolation.
double quantile(std::vector<double> values, double q);

} // namespace bench
