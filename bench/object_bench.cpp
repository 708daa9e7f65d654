// The cost of the "object" namespace from a script: 1000 image boxes made with object.create, five properties
// written on each with object.setProperty and read back with object.getProperty, then object.destroy on each;
// every operation timed as one Lua loop and given per call, beside a bare lua_CFunction called 1,000,000 times
// in the same state (the Lua frame benchmark's bare call). The bare loop runs before the operations in even
// rounds and after them in odd ones. Prints per operation the median nanoseconds per call with quartiles and
// range, and the median ratio to the bare call.
// Then the same calls in a dataset that already holds 0, 1,000, 3,000 and 10,000 image boxes (object_scale_*): named
// creates in batches of 200 with an empty property table, create-then-destroy pairs, and a handle's
// field read and written among them; the bare call is timed beside them in the same way, and each line gives the
// median ratio with its range over the rounds.
// Destroyed objects are freed at the end of a frame (lumenui::freeRetiredObjects), so a frame ends after every batch
// and after each round's destroy; it is timed with the code when that code destroyed (destroy, create_destroy).
// Then create-then-destroy pairs that all fall in one frame (object_frame_pairs): 250, 1000, 4000 and 16000 pairs run
// one after the other with no frame end between them, so each later size runs after every object the earlier ones
// retired; each line gives the size's cost per pair, and object_frame_end the frame's end per pair it freed. With
// 10,000 image boxes in the dataset, object_scale_create_destroy_one_frame runs its ten batches of 200 pairs in one
// frame, the frame's end timed with them.
//   object_bench [rounds]   (bench/run_lua_bench.sh runs it on all cores and on two)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "base/hlog.h"
#include "base/hresource.h"
#include "bench/LuaBenchSupport.h"
#include "engine/lua/LuaInterface.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace
{

constexpr int OBJECTS = 1000;
constexpr int BARE_CALLS = 1000000;

// Nanoseconds the code takes.
double timeLoop(const char* code)
{
    return bench::timeLua(code) * 1e6;
}

} // namespace

namespace lumenui
{
// Stands in for the frame's end of a build that frees a destroyed object at once, which has nothing to do there: the
// library's own function, where it has one, is the better match.
template <typename... None>
void freeRetiredObjects(None...)
{
}
} // namespace lumenui

namespace
{

// Nanoseconds the end of a frame takes.
double timeFrameEnd()
{
    const auto start = std::chrono::steady_clock::now();
    lumenui::freeRetiredObjects();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

struct Operation
{
    const char* name;
    int calls;
    const char* code;
    bool destroys;
    std::vector<double> nanosecondsPerCall;
    std::vector<double> ratios;
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    stratum::Log::setTagFilter({"bench"});
    stratum::Resource::setWorkingDirectory("/nonexistent-tarn-bench-data");
    lumenui::init();
    LuaInterface::init();
    lua_register(LuaInterface::mainState, "bare", bench::bareFunction);
    // A dataset of its own with a root to create under, as a scene's chapter would have.
    auto dataset = std::make_unique<lumenui::Dataset>("bench/bench.dts", "bench");
    lumenui::Object* root = lumenui::createObject("Container", "root");
    dataset->registerObjects(root);

    const char* bareLoop = "local f = bare; local s = 0; for i = 1, 1000000 do s = s + f('abc', i) end; result = s";
    Operation operations[] = {
        {"create", OBJECTS,
         "boxes = {}; local create = object.create; local parent = object.getObject('bench.root'); "
         "local p = {}; for i = 1, 1000 do boxes[i] = create('ImageBox', '', parent, p) end",
         false,
         {},
         {}},
        {"setProperty", OBJECTS * 5,
         "local set = object.setProperty; for i = 1, 1000 do local b = boxes[i]; set(b, 'x', i); set(b, 'y', 2); "
         "set(b, 'alpha', 128); set(b, 'angle', 45); set(b, 'visible', false) end",
         false,
         {},
         {}},
        {"getProperty", OBJECTS * 5,
         "local get = object.getProperty; local s = 0; for i = 1, 1000 do local b = boxes[i]; s = s + get(b, 'x') "
         "+ get(b, 'y') + get(b, 'alpha') + get(b, 'angle'); if get(b, 'visible') then s = s + 1 end end; "
         "result = s",
         false,
         {},
         {}},
        {"destroy", OBJECTS,
         "local destroy = object.destroy; for i = 1, 1000 do destroy(boxes[i]) end; boxes = nil", true, {}, {}},
    };
    const auto runOperations = [&]
    {
        std::vector<double> perCall;
        for (const Operation& operation : operations)
        {
            const double code = timeLoop(operation.code);
            const double frameEnd = timeFrameEnd();
            perCall.push_back((operation.destroys ? code + frameEnd : code) / operation.calls);
        }
        return perCall;
    };
    timeLoop(bareLoop);
    runOperations();

    std::vector<double> bare;
    for (int round = 0; round < rounds; ++round)
    {
        std::vector<double> perCall;
        if (round % 2 == 0)
        {
            bare.push_back(timeLoop(bareLoop) / BARE_CALLS);
            perCall = runOperations();
        }
        else
        {
            perCall = runOperations();
            bare.push_back(timeLoop(bareLoop) / BARE_CALLS);
        }
        for (size_t i = 0; i < perCall.size(); ++i)
        {
            operations[i].nanosecondsPerCall.push_back(perCall[i]);
            operations[i].ratios.push_back(perCall[i] / bare.back());
        }
    }
    std::printf("BENCH name=object_bare_call calls=%d rounds=%d ns_median=%.1f ns_q1=%.1f ns_q3=%.1f ns_min=%.1f "
                "ns_max=%.1f\n",
                BARE_CALLS, rounds, bench::quantile(bare, 0.5), bench::quantile(bare, 0.25), bench::quantile(bare, 0.75),
                bench::quantile(bare, 0.0), bench::quantile(bare, 1.0));
    for (const Operation& o : operations)
    {
        const std::vector<double>& ns = o.nanosecondsPerCall;
        std::printf("BENCH name=object_%s calls=%d rounds=%d ns_median=%.1f ns_q1=%.1f ns_q3=%.1f ns_min=%.1f "
                    "ns_max=%.1f bare_ratio_median=%.1f bare_ratio_q1=%.1f bare_ratio_q3=%.1f\n",
                    o.name, o.calls, rounds, bench::quantile(ns, 0.5), bench::quantile(ns, 0.25), bench::quantile(ns, 0.75),
                    bench::quantile(ns, 0.0), bench::quantile(ns, 1.0), bench::quantile(o.ratios, 0.5), bench::quantile(o.ratios, 0.25),
                    bench::quantile(o.ratios, 0.75));
    }

    // A handler that builds and drops thousands of objects: the frame's retired objects pile up between the sizes.
    {
        const int sizes[] = {250, 1000, 4000, 16000};
        constexpr int SIZES = sizeof(sizes) / sizeof(sizes[0]);
        std::vector<double> ratios[SIZES], frameEndRatios;
        LuaInterface::execute(LuaInterface::mainState,
                              "pairs_in_frame = function(n) local create, destroy = object.create, object.destroy; "
                              "local parent = object.getObject('bench.root'); "
                              "for i = 1, n do destroy(create('ImageBox', 'pair' .. i, parent, {})) end end");
        for (int round = -1; round < rounds; ++round) // round -1 warms up
        {
            const double bareBefore = round % 2 == 0 ? timeLoop(bareLoop) / BARE_CALLS : 0.0;
            double perPair[SIZES];
            int retired = 0;
            for (int i = 0; i < SIZES; ++i)
            {
                const std::string code = "pairs_in_frame(" + std::to_string(sizes[i]) + ")";
                perPair[i] = timeLoop(code.c_str()) / sizes[i];
                retired += sizes[i];
            }
            const double frameEnd = timeFrameEnd() / retired;
            const double bareCall = round % 2 == 0 ? bareBefore : timeLoop(bareLoop) / BARE_CALLS;
            if (round < 0)
            {
                continue;
            }
            for (int i = 0; i < SIZES; ++i)
            {
                ratios[i].push_back(perPair[i] / bareCall);
            }
            frameEndRatios.push_back(frameEnd / bareCall);
        }
        int before = 0;
        for (int i = 0; i < SIZES; ++i)
        {
            std::printf("BENCH name=object_frame_pairs pairs=%d retired_before=%d rounds=%d bare_ratio_median=%.1f "
                        "bare_ratio_min=%.1f bare_ratio_max=%.1f\n",
                        sizes[i], before, rounds, bench::quantile(ratios[i], 0.5), bench::quantile(ratios[i], 0.0),
                        bench::quantile(ratios[i], 1.0));
            before += sizes[i];
        }
        std::printf("BENCH name=object_frame_end freed=%d rounds=%d bare_ratio_median=%.1f bare_ratio_min=%.1f "
                    "bare_ratio_max=%.1f\n",
                    before, rounds, bench::quantile(frameEndRatios, 0.5), bench::quantile(frameEndRatios, 0.0),
                    bench::quantile(frameEndRatios, 1.0));
    }

    // A scene with thousands of tiles, items and decorations: the population grows between the measurements.
    LuaInterface::execute(LuaInterface::mainState,
                          "create, destroy = object.create, object.destroy; parent = object.getObject('bench.root'); "
                          "fill = {}");
    for (const int population : {0, 1000, 3000, 10000})
    {
        const std::string populate = "for i = #fill + 1, " + std::to_string(population) +
                                     " do fill[i] = create('ImageBox', 'fill' .. i, parent, {}) end; "
                                     "probe = fill[#fill] or create('ImageBox', 'probe', parent, {})";
        LuaInterface::execute(LuaInterface::mainState, populate.c_str());
        struct Scaled
        {
            const char* name;
            int calls; // a batch
            int batches;
            const char* code;
            const char* after; // untimed
            bool destroys;
            std::vector<double> ratios, ns;
            bool frameEndPerBatch = true; // else once after the last batch
        } scaled[] = {
            {"create", 200, 10, "made = {}; for i = 1, 200 do made[i] = create('ImageBox', 'made' .. i, parent, {}) end",
             "for i = 1, 200 do destroy(made[i]) end; made = nil", false, {}, {}, true},
            {"create_destroy", 200, 10, "for i = 1, 200 do destroy(create('ImageBox', 'pair' .. i, parent, {})) end", "",
             true, {}, {}, true},
            {"create_destroy_one_frame", 200, 10,
             "for i = 1, 200 do destroy(create('ImageBox', 'pair' .. i, parent, {})) end", "", true, {}, {}, false},
            {"field_read", 100000, 1, "local h = probe; local s = 0; for i = 1, 100000 do s = s + h.x end; result = s",
             "", false, {}, {}, true},
            {"field_write", 100000, 1, "local h = probe; for i = 1, 100000 do h.x = i end", "", false, {}, {}, true},
        };
        for (int round = 0; round < rounds; ++round)
        {
            const double bareBefore = round % 2 == 0 ? timeLoop(bareLoop) / BARE_CALLS : 0.0;
            std::vector<double> perCall;
            for (Scaled& s : scaled)
            {
                double total = 0.0;
                for (int b = 0; b < s.batches; ++b)
                {
                    total += timeLoop(s.code);
                    if (s.after[0] != '\0')
                    {
                        LuaInterface::execute(LuaInterface::mainState, s.after);
                    }
                    if (s.frameEndPerBatch || b == s.batches - 1)
                    {
                        const double frameEnd = timeFrameEnd();
                        total += s.destroys ? frameEnd : 0.0;
                    }
                }
                perCall.push_back(total / (s.calls * s.batches));
            }
            const double bareCall = round % 2 == 0 ? bareBefore : timeLoop(bareLoop) / BARE_CALLS;
            for (size_t i = 0; i < perCall.size(); ++i)
            {
                scaled[i].ns.push_back(perCall[i]);
                scaled[i].ratios.push_back(perCall[i] / bareCall);
            }
        }
        for (const Scaled& s : scaled)
        {
            std::printf("BENCH name=object_scale_%s population=%d calls=%d rounds=%d ns_median=%.1f "
                        "bare_ratio_median=%.1f bare_ratio_min=%.1f bare_ratio_max=%.1f\n",
                        s.name, population, s.calls, rounds, bench::quantile(s.ns, 0.5), bench::quantile(s.ratios, 0.5),
                        bench::quantile(s.ratios, 0.0), bench::quantile(s.ratios, 1.0));
        }
    }
    LuaInterface::destroy();
    dataset.reset();
    lumenui::destroy();
    return 0;
}
