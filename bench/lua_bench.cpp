// The cost of the engine's call boundary: 1,000,000 calls from Lua of a (string, number) -> number function
// registered with LuaInterface::registerFunction and its argument checks, against the same work in a bare
// lua_CFunction registered with lua_register in the same state. The two loops alternate, ROUNDS times; prints the
// median time of each and the median ratio engine / bare with its quartiles and range.
// Then the property calls of the "object" namespace on 1000 image boxes (five properties each, by name and through
// handle fields, and getProperty as it was when it copied the descriptions on every call), each beside the bare call
// in the same rounds: nanoseconds per call and the ratio to the bare call.
//   lua_bench [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <lua.hpp>

#include "base/hlog.h"
#include "base/hresource.h"
#include "bench/LuaBenchSupport.h"
#include "engine/lua/LuaInterface.h"
#include "ui/Dataset.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace
{

constexpr int CALLS = 1000000;

int engineFunction(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "bench.measure", "sn");
    const char* text = LuaInterface::getString(L, 1);
    return LuaInterface::pushNumber(L, static_cast<float>(text[0] + lua_tonumber(L, 2)));
}

using bench::bareFunction;
using bench::quantile;

// object.getProperty for a described property as it was before the descriptions were kept per class: a fresh copy
// of the object's descriptions on every call. The comparison for the kept ones.
int getPropertyCopyingDescriptions(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "bench.getPropertyCopyingDescriptions", "os");
    lumenui::BaseObject* object = LuaInterface::getObject(L, 1);
    const stratum::String name = LuaInterface::getString(L, 2);
    for (const lumenui::PropertyDescription& description : object->getPropertyDescriptions())
    {
        if (description.name == name)
        {
            return LuaInterface::pushPropertyValue(L, object->getProperty(name), description);
        }
    }
    lua_pushnil(L);
    return 1;
}

constexpr int BOXES = 1000;
constexpr int PASSES = 20;
constexpr int PROPERTY_CALLS = BOXES * PASSES * 5;

// Five calls per box, on every box, PASSES times; "o" is the box's handle.
stratum::String propertyLoop(const char* prepare, const char* fiveCalls)
{
    return stratum::String("local h = handles; ") + prepare + " for p = 1, " + stratum::String(PASSES) +
           " do for i = 1, #h do local o = h[i]; " + fiveCalls + " end end";
}

void measureObjectProperties(int rounds)
{
    lumenui::init();
    LuaInterface::registerFunction(getPropertyCopyingDescriptions, "bench.getPropertyCopyingDescriptions");
    auto* dataset = new lumenui::Dataset("", "bench");
    auto* root = new lumenui::ImageBox("root");
    dataset->registerObjects(root);
    for (int i = 1; i <= BOXES; ++i)
    {
        root->registerChild(new lumenui::ImageBox("box" + stratum::String(i)));
    }
    LuaInterface::execute(LuaInterface::mainState, "handles = {} for i = 1, " + stratum::String(BOXES) +
                                                       " do handles[i] = object.getObject('bench.box' .. i) end");
    struct Operation
    {
        const char* name;
        stratum::String loop;
        std::vector<double> nanoseconds;
        std::vector<double> ratios;
    };
    Operation operations[] = {
        {"bare", propertyLoop("local f = bare;", "f('x', i) f('y', i) f('a', 1) f('v', 1) f('r', i)"), {}, {}},
        {"setProperty", propertyLoop("local set = object.setProperty;",
                                     "set(o, 'x', i) set(o, 'y', i) set(o, 'alpha', 128) set(o, 'visible', true) "
                                     "set(o, 'angle', i)"),
         {}, {}},
        {"getProperty", propertyLoop("local get = object.getProperty; local v;",
                                     "v = get(o, 'x') v = get(o, 'y') v = get(o, 'alpha') v = get(o, 'visible') "
                                     "v = get(o, 'angle')"),
         {}, {}},
        {"getProperty_copying_descriptions",
         propertyLoop("local get = bench.getPropertyCopyingDescriptions; local v;",
                      "v = get(o, 'x') v = get(o, 'y') v = get(o, 'alpha') v = get(o, 'visible') v = get(o, 'angle')"),
         {}, {}},
        {"field_write", propertyLoop("", "o.x = i o.y = i o.alpha = 128 o.visible = true o.angle = i"), {}, {}},
        {"field_read", propertyLoop("local v;", "v = o.x v = o.y v = o.alpha v = o.visible v = o.angle"), {}, {}},
    };
    const int count = static_cast<int>(sizeof(operations) / sizeof(operations[0]));
    for (Operation& operation : operations)
    {
        bench::timeLua(operation.loop.c_str());
    }
    for (int round = 0; round < rounds; ++round)
    {
        // The order turns each round, so drifting load hits every operation alike.
        std::vector<double> milliseconds(count);
        for (int k = 0; k < count; ++k)
        {
            const int index = (k + round) % count;
            milliseconds[index] = bench::timeLua(operations[index].loop.c_str());
        }
        for (int k = 0; k < count; ++k)
        {
            operations[k].nanoseconds.push_back(milliseconds[k] * 1.0e6 / PROPERTY_CALLS);
            operations[k].ratios.push_back(milliseconds[k] / milliseconds[0]);
        }
    }
    for (const Operation& operation : operations)
    {
        std::printf("BENCH name=tarn_lua_object_%s calls=%d rounds=%d ns_per_call_median=%.1f ns_min=%.1f "
                    "ns_max=%.1f ratio_to_bare_median=%.2f ratio_q1=%.2f ratio_q3=%.2f\n",
                    operation.name, PROPERTY_CALLS, rounds, quantile(operation.nanoseconds, 0.5),
                    quantile(operation.nanoseconds, 0.0), quantile(operation.nanoseconds, 1.0),
                    quantile(operation.ratios, 0.5), quantile(operation.ratios, 0.25), quantile(operation.ratios, 0.75));
    }
    lumenui::destroy();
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
    bench::timeLua(engineLoop);
    bench::timeLua(bareLoop);

    std::vector<double> engine;
    std::vector<double> bare;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round)
    {
        double engineMs = 0.0;
        double bareMs = 0.0;
        if (round % 2 == 0)
        {
            engineMs = bench::timeLua(engineLoop);
            bareMs = bench::timeLua(bareLoop);
        }
        else
        {
            bareMs = bench::timeLua(bareLoop);
            engineMs = bench::timeLua(engineLoop);
        }
        engine.push_back(engineMs);
        bare.push_back(bareMs);
        ratios.push_back(engineMs / bareMs);
    }
    std::printf("BENCH name=tarn_lua_calls calls=%d rounds=%d engine_median_ms=%.2f bare_median_ms=%.2f "
                "ratio_median=%.3f ratio_q1=%.3f ratio_q3=%.3f ratio_min=%.3f ratio_max=%.3f\n",
                CALLS, rounds, quantile(engine, 0.5), quantile(bare, 0.5), quantile(ratios, 0.5),
                quantile(ratios, 0.25), quantile(ratios, 0.75), quantile(ratios, 0.0), quantile(ratios, 1.0));
    measureObjectProperties(rounds);
    LuaInterface::destroy();
    return 0;
}
