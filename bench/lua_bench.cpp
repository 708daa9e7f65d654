// The cost of the engine's call boundary: 1,000,000 calls from Lua of a (string, number) -> number function
// registered with LuaInterface::registerFunction and its argument checks, against the same work in a bare
// lua_CFunction registered with lua_register in the same state. The two loops alternate, ROUNDS times; prints the
// median time of each and the median ratio engine / bare with its quartiles and range.
//   lua_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <lua.hpp>

#include "base/hlog.h"
#include "base/hresource.h"
#include "engine/lua/LuaInterface.h"

namespace
{

constexpr int CALLS = 1000000;

int engineFunction(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "bench.measure", "sn");
    const char* text = LuaInterface::getString(L, 1);
    return LuaInterface::pushNumber(L, static_cast<float>(text[0] + lua_tonumber(L, 2)));
}

int bareFunction(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    lua_pushnumber(L, static_cast<float>(text[0] + luaL_checknumber(L, 2)));
    return 1;
}

double timeLoop(const char* code)
{
    const auto start = std::chrono::steady_clock::now();
    LuaInterface::execute(LuaInterface::mainState, code);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double position = q * static_cast<double>(values.size() - 1);
    const size_t low = static_cast<size_t>(position);
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (position - static_cast<double>(low));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    stratum::Log::setTagFilter({"bench"});
    stratum::Resource::setWorkingDirectory("/nonexistent-tarn-bench-data");
    LuaInterface::init();
    LuaInterface::registerFunction(engineFunction, "bench.measure");
    lua_register(LuaInterface::mainState, "bare", bareFunction);

    const char* engineLoop =
        "local f = bench.measure; local s = 0; for i = 1, 1000000 do s = s + f('abc', i) end; result = s";
    const char* bareLoop = "local f = bare; local s = 0; for i = 1, 1000000 do s = s + f('abc', i) end; result = s";
    timeLoop(engineLoop);
    timeLoop(bareLoop);

    std::vector<double> engine;
    std::vector<double> bare;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round)
    {
        double engineMs = 0.0;
        double bareMs = 0.0;
        if (round % 2 == 0)
        {
            engineMs = timeLoop(engineLoop);
            bareMs = timeLoop(bareLoop);
        }
        else
        {
            bareMs = timeLoop(bareLoop);
            engineMs = timeLoop(engineLoop);
        }
        engine.push_back(engineMs);
        bare.push_back(bareMs);
        ratios.push_back(engineMs / bareMs);
    }
    std::printf("BENCH name=tarn_lua_calls calls=%d rounds=%d engine_median_ms=%.2f bare_median_ms=%.2f "
                "ratio_median=%.3f ratio_q1=%.3f ratio_q3=%.3f ratio_min=%.3f ratio_max=%.3f\n",
                CALLS, rounds, quantile(engine, 0.5), quantile(bare, 0.5), quantile(ratios, 0.5),
                quantile(ratios, 0.25), quantile(ratios, 0.75), quantile(ratios, 0.0), quantile(ratios, 1.0));
    LuaInterface::destroy();
    return 0;
}
