// How the cost of two script-sized inputs grows with their size: a dialog sequence of N talk lines set and skipped
// whole from a script ("dialog.sequence(items) dialog.skipSequence()"), and a formatted text key of N arguments (half
// text keys, half groups in braces, each taken by its own "%s") evaluated. The dialog's N is the longest sequence
// allowed (DialogManager::MAX_SEQUENCE_ITEMS), a tenth and a hundredth of it; the key's N is 1,000, 10,000 and
// 100,000. Each round measures every size of both, in an order that turns each round. Prints per size the median
// time with its range and quartiles, and the median of the rounds' ratios to the size ten times smaller: about 10
// when the cost grows with the content, about 100 when it grows with its square (a skipped dialog does: each item
// run rebuilds the mirror of those still pending, which is why its length is bounded).
//   dialog_key_growth_bench [rounds] [largest dialog N] [largest key N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/hlog.h"
#include "base/hresource.h"
#include "bench/LuaBenchSupport.h"
#include "engine/DialogManager.h"
#include "engine/lua/LuaInterface.h"
#include "ui/FormattedTextKey.h"

namespace
{

using bench::quantile;

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sets and skips a sequence of `items` talk lines in a dialog set up as dialog.start sets one up, whose main ends it.
double skipDialog(int items)
{
    LuaInterface::execute(LuaInterface::mainState,
                          "items = {} for i = 1, " + stratum::String(items) + " do items[i] = 'guard:line' .. i end");
    LuaInterface::execute(LuaInterface::mainState, "_dlg={_sequence={}}; setmetatable(_dlg, {__index = _G})");
    LuaInterface::execute(LuaInterface::mainState, "function main() dialog.stop() end", "_dlg");
    DialogManager::active = true;
    const double milliseconds = bench::timeLua("dialog.sequence(items) dialog.skipSequence()");
    if (DialogManager::active)
    {
        std::fprintf(stderr, "the dialog of %d items did not end\n", items);
        std::exit(1);
    }
    LuaInterface::execute(LuaInterface::mainState, "items = nil collectgarbage()");
    return milliseconds;
}

double evaluateKey(const lumenui::FormattedTextKey& formatter, int arguments)
{
    stratum::String key = "{";
    stratum::String rest;
    for (int i = 0; i < arguments; ++i)
    {
        key += "%s";
        rest += i % 2 == 0 ? "name " : "{7} ";
    }
    key += "}" + rest;
    const auto start = std::chrono::steady_clock::now();
    const stratum::String text = formatter.evaluate(key);
    const double milliseconds = millisecondsSince(start);
    if (text.size() != static_cast<std::size_t>(arguments / 2 * 7))
    {
        std::fprintf(stderr, "the key of %d arguments gave %zu characters\n", arguments, text.size());
        std::exit(1);
    }
    return milliseconds;
}

struct Series
{
    const char* name;
    const char* unit;
    int size;
    std::vector<double> milliseconds;
    std::vector<double> ratios;
};

void print(const Series& series, int rounds)
{
    std::printf("BENCH name=%s %s=%d rounds=%d median_ms=%.3f min_ms=%.3f q1_ms=%.3f q3_ms=%.3f max_ms=%.3f",
                series.name, series.unit, series.size, rounds, quantile(series.milliseconds, 0.5),
                quantile(series.milliseconds, 0.0), quantile(series.milliseconds, 0.25),
                quantile(series.milliseconds, 0.75), quantile(series.milliseconds, 1.0));
    if (!series.ratios.empty())
    {
        std::printf(" ratio_to_tenth_median=%.1f ratio_min=%.1f ratio_max=%.1f", quantile(series.ratios, 0.5),
                    quantile(series.ratios, 0.0), quantile(series.ratios, 1.0));
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int largestDialog = argc > 2 ? std::max(100, std::atoi(argv[2])) : DialogManager::MAX_SEQUENCE_ITEMS;
    const int largestKey = argc > 3 ? std::max(100, std::atoi(argv[3])) : lumenui::FormattedTextKey::MAX_ARGUMENTS;
    stratum::Log::setTagFilter({"bench"});
    stratum::Resource::setWorkingDirectory("/nonexistent-tarn-bench-data");
    LuaInterface::init();
    const lumenui::FormattedTextKey formatter([](const stratum::String& key)
                                              { return key == "name" ? stratum::String("Forest") : key; },
                                              [](const stratum::String&) { return true; });

    std::vector<Series> series;
    for (int tenths = 100; tenths >= 1; tenths /= 10)
    {
        series.push_back(Series{"tarn_dialog_skip", "items", largestDialog / tenths, {}, {}});
        series.push_back(Series{"tarn_formatted_key", "arguments", largestKey / tenths, {}, {}});
    }
    const int count = static_cast<int>(series.size());
    const auto measure = [&](Series& s)
    { return s.unit[0] == 'i' ? skipDialog(s.size) : evaluateKey(formatter, s.size); };
    for (Series& s : series)
    {
        measure(s);
    }
    for (int round = 0; round < rounds; ++round)
    {
        std::vector<double> milliseconds(count);
        for (int k = 0; k < count; ++k)
        {
            const int index = (k + round) % count;
            milliseconds[index] = measure(series[index]);
        }
        for (int k = 0; k < count; ++k)
        {
            series[k].milliseconds.push_back(milliseconds[k]);
            // The same kind ten times smaller sits two places before.
            if (k >= 2)
            {
                series[k].ratios.push_back(milliseconds[k] / milliseconds[k - 2]);
            }
        }
    }
    for (int kind = 0; kind < 2; ++kind)
    {
        for (int k = kind; k < count; k += 2)
        {
            print(series[k], rounds);
        }
    }
    LuaInterface::destroy();
    return 0;
}
