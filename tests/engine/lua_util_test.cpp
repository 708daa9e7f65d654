// The script table "util": random numbers on the engine's generator, clamp, floatEquals, transformPoint and
// include with its reports.
#include <cstdlib>

#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "LuaFixture.h"
#include "base/hrand.h"
#include "engine/Scene.h"
#include "engine/Session.h"

namespace tarn::test
{
namespace
{

// Calls the script's "util" functions in a started engine and compares the text that run() or
// failureOf() gives. The random functions are checked twice: drawsWithin() takes many draws and
// looks at their range and spread, and a fixed seed lets the exact results be worked out from the
// engine's own draws. The include tests cover the scene's environment, the one run() reads, and a
// separate suite without a UI, where a failing file ends the process.
class UtilTest : public BindingFixture
{
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        start();
    }

    // Every result of the expression over many draws lies within [low, high]; gives how many distinct values came.
    int drawsWithin(const stratum::String& expression, double low, double high)
    {
        // The whole loop runs in Lua and gives either the count or an "out of range" text, so the
        // isNumber() check below is the range check. The limits are written with 17 digits, enough
        // for a double to be read back unchanged; a shorter form could shift a limit and reject a
        // valid draw.
        const stratum::String text = run("local seen, count, bad = {}, 0, nil "
                                         "for i = 1, 3000 do local v = " + expression + " "
                                         "  if v < " + stratum::format("%.17g", low) + " or v > " +
                                         stratum::format("%.17g", high) + " then bad = v end "
                                         "  if not seen[v] then seen[v] = true count = count + 1 end "
                                         "end return bad and ('out of range: ' .. bad) or count");
        EXPECT_TRUE(text.isNumber()) << expression << ": " << text;
        return text.toInt();
    }
};

TEST_F(UtilTest, RandAndIrandKeepTheirRanges)
{
    struct Case
    {
        const char* expression;
        double low;
        double high;
        int distinct; // at least this many values come up (exactly when every value of the range must)
        bool exact;
    };
    // rand() scales a draw from 0 to 32767 by 1/32768, so it stays below its upper limit: rand(4)
    // ends at 4 * 32767 / 32768. irand() includes both ends, so irand(6) has seven values.
    // Fractions are cut towards zero: (3.9, 5.9) gives 3 to 5 and (-5.5, -3) gives -5 to -3. A
    // reversed range gives its first argument, as irand(7, 1) gives 7. Without arguments the
    // largest result is 1 + 2147483646 * 32767 / 32768, cut to 2147418111.
    for (const Case& c : {
             Case{"util.rand()", 0.0, 32767.0 / 32768.0, 100, false},
             Case{"util.rand(0)", 0.0, 0.0, 1, true},
             Case{"util.rand(-3)", 0.0, 0.0, 1, true},
             Case{"util.rand(4)", 0.0, 4.0 * 32767 / 32768, 100, false},
             Case{"util.rand(10, 5)", 10.0, 10.0, 1, true},
             Case{"util.rand(5, 5)", 5.0, 5.0, 1, true},
             Case{"util.rand(-2, 2)", -2.0, -2.0 + 4.0 * 32767 / 32768, 100, false},
             Case{"util.rand('1', '3')", 1.0, 3.0, 100, false},
             Case{"util.irand(0)", 0, 0, 1, true},
             Case{"util.irand(-1)", 0, 0, 1, true},
             Case{"util.irand(6)", 0, 6, 7, true},
             Case{"util.irand(2, 2)", 2, 2, 1, true},
             Case{"util.irand(3.9, 5.9)", 3, 5, 3, true},
             Case{"util.irand(-5.5, -3)", -5, -3, 3, true},
             Case{"util.irand(7, 1)", 7, 7, 1, true},
             Case{"util.irand()", 1, 2147418111, 100, false},
         })
    {
        SCOPED_TRACE(c.expression);
        const int distinct = drawsWithin(c.expression, c.low, c.high);
        // With at most seven possible values, 3000 draws are sure enough to hit each of them, so
        // the count must match. The wide ranges repeat some values by chance and only have a lower
        // bound.
        if (c.exact)
        {
            EXPECT_EQ(distinct, c.distinct);
        }
        else
        {
            EXPECT_GE(distinct, c.distinct);
        }
    }
    // Integers only.
    EXPECT_EQ(run("for i = 1, 500 do local v = util.irand(1000) if v ~= math.floor(v) then return v end end "
                  "return 'whole'"),
              "whole");
}

// The same seed gives the same draws, scaled from the engine's 15-bit generator in 64 bits: ranges past the
// 32-bit integers neither wrap nor go negative.
TEST_F(UtilTest, IrandScalesTheDrawsOfAFixedSeedWithoutOverflow)
{
    stratum::seedRand15(2024);
    harray<long long> draws;
    for (int i = 0; i < 4; ++i)
    {
        draws.add(stratum::rand15());
    }
    // Seeding again rewinds the generator, so the four script calls use the four recorded draws in
    // order. This needs each call to take exactly one draw, and nothing else to draw in between.
    stratum::seedRand15(2024);
    const stratum::String results = run("return util.irand(100) .. ' ' .. util.irand(3000000000) .. ' ' .. "
                                        "util.irand(-2000000000, 2000000000) .. ' ' .. util.irand()");
    // The range 0 to 3000000000 has 3000000001 values, hence the factor. A draw of 16384, half of
    // 32768, would give 1500000000.
    const auto big = static_cast<long long>((static_cast<__int128>(3000000001LL) * draws[1]) / 32768);
    // The low end is added after the division, so the cut is made on a positive number and rounds
    // down. A draw of 16384 gives 2000000000 - 2000000000 = 0.
    const auto wide = -2000000000LL + static_cast<long long>((static_cast<__int128>(4000000001LL) * draws[2]) / 32768);
    const long long none = 1 + static_cast<long long>((static_cast<__int128>(2147483646LL) * draws[3]) / 32768);
    // The largest draw gives 32767 * 101 / 32768 = 100 in whole numbers, so the upper end can be
    // reached.
    EXPECT_EQ(results, stratum::format("%lld %lld %lld %lld", draws[0] * 101 / 32768, big, wide, none));

    stratum::seedRand15(2024);
    // Compared inside Lua, because turning the result into text could round it. Scaling by 8 /
    // 32768 is exact in a double, so plain equality holds.
    EXPECT_EQ(run("return util.rand(8) == " + stratum::format("%.17g", draws[0] * 8.0 / 32768)), "true");
}

TEST_F(UtilTest, ClampFloatEqualsAndTheirArgumentChecks)
{
    struct Case
    {
        const char* code;
        const char* result;
    };
    // With reversed limits clamp gives the first one, so (5, 10, 1) is 10. floatEquals wants a
    // difference smaller than the tolerance, 0.0001 unless given: 0.00009 passes, while a
    // difference of 0.5 against a tolerance of 0.5 does not.
    for (const Case& c : {
             Case{"return util.clamp(5, 1, 10)", "5"},
             Case{"return util.clamp(-1, 1, 10)", "1"},
             Case{"return util.clamp(11, 1, 10)", "10"},
             Case{"return util.clamp(5, 10, 1)", "10"},
             Case{"return util.floatEquals(1, 1.00009)", "true"},
             Case{"return util.floatEquals(0, 0.0001)", "false"},
             Case{"return util.floatEquals(1, 1.0002)", "false"},
             Case{"return util.floatEquals(1, 1.5, 0.6)", "true"},
             Case{"return util.floatEquals(1, 1.5, 0.5)", "false"},
         })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(run(c.code), c.result);
    }
    // The number of arguments is checked before their values, so transformPoint complains about
    // the count and not about 'door'. floatEquals(1) gets past its count check of 0 to 3 and fails
    // on reading the second number.
    for (const Case& c : {
             Case{"util.clamp(1, 2)", "Error calling clamp(number, number, number) with 2 arguments, function "
                                      "expects 3 arguments."},
             Case{"util.clamp(1, 2, 'x')", "Error calling clamp(number, number, number), passed argument 3 as a "
                                           "string, expected number"},
             Case{"util.floatEquals(1, 2, 3, 4)", "Error calling floatEquals(number, number, number) with 4 "
                                                  "arguments, function expects 0 to 3 arguments."},
             Case{"util.floatEquals(1)", "bad argument #2 to 'floatEquals' (number expected, got no value)"},
             Case{"util.rand(1, 2, 3)", "util.rand() can only be called with 0, 1 or 2 arguments."},
             Case{"util.irand(1, 2, 3)", "util.irand() can only be called with 0, 1 or 2 arguments."},
             Case{"util.rand('x')", "bad argument #1 to 'rand' (number expected, got string)"},
             Case{"util.irand({})", "bad argument #1 to 'irand' (number expected, got table)"},
             Case{"util.transformPoint(0, 0, 'door')", "Error calling transformPoint(number, number, object, "
                                                       "object) with 3 arguments, function expects 4 arguments."},
             Case{"util.include(1)", "Error calling include(string, string), passed argument 1 as a number, "
                                     "expected string"},
         })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(failureOf(c.code), c.result);
    }
}

TEST_F(UtilTest, TransformPointGoesThroughTheRootBetweenTwoObjects)
{
    run("object.create('ImageBox', 'from', 'ui.root', { x = 10, y = 0, w = 5, h = 5 }) "
        "object.create('ImageBox', 'to', 'ui.root', { x = 30, y = 0, w = 5, h = 5 }) "
        "object.create('ImageBox', 'inner', 'ui.to', { x = 1, y = 2, w = 1, h = 1 })");
    // The origin of 'from' is (10, 0) in the root, and 'to' starts at x = 30, so 10 - 30 = -20.
    EXPECT_EQ(run("local x, y = util.transformPoint(0, 0, 'ui.from', 'ui.to') return x .. ',' .. y"), "-20,0");
    // An object and a name can be mixed. The point is (13, 4) in the root and 'inner' starts at
    // (30 + 1, 0 + 2), which leaves (-18, 2).
    EXPECT_EQ(run("local x, y = util.transformPoint(3, 4, object.getObject('ui.from'), 'ui.inner') "
                  "return x .. ',' .. y"),
              "-18,2");
    EXPECT_EQ(failureOf("util.transformPoint(0, 0, 'ui.from', 'ui.nowhere')").empty(), false);
}

TEST_F(UtilTest, IncludeRunsInTheScenesEnvironmentAndReportsFailuresWithoutStoppingTheCaller)
{
    // Counts its own runs, so the value shows how often the file ran in a given environment.
    game.write("data/inc/defines.lua", "included = (included or 0) + 1\n");
    game.write("data/inc/broken.lua", "this is not lua\n");
    // This file parses and fails when it runs, while broken.lua does not even parse.
    game.write("data/inc/failing.lua", "local x = nil + 1\n");

    ASSERT_TRUE(tarn::activeScene->execute("util.include('data/inc/defines.lua')", true));
    EXPECT_TRUE(tarn::activeScene->execute("assert(included == 1)", true));
    // run() reads another environment than the scene's, so the scene's count is not visible here.
    EXPECT_EQ(run("return included"), "nil");
    EXPECT_EQ(failureOf("util.include('data/inc/defines.lua', '')"), "");
    // The count is 1 and not 2, since this environment has had one run and shares nothing with the
    // scene's.
    EXPECT_EQ(run("return included"), "1");

    for (const char* file : {"data/inc/broken.lua", "data/inc/failing.lua"})
    {
        SCOPED_TRACE(file);
        // The caller reaches its return statement, as the failure goes to the script error screen
        // instead of being raised.
        EXPECT_EQ(run(stratum::String("util.include('") + file + "') return 'went on'"), "went on");
        EXPECT_TRUE(ui->isScriptErrorScreenShown());
        EXPECT_TRUE(ui->getScriptErrorMessage().contains(file)) << ui->getScriptErrorMessage();
        // Dismissed so that the next file has to bring up the screen itself.
        ui->dismissScriptError();
    }
    // A missing file stops the caller.
    EXPECT_TRUE(failureOf("util.include('data/inc/missing.lua') wentOn = true")
                    .endsWith("] Lua file 'data/inc/missing.lua' not found"));
    // Still nil, because the missing file raised an error before the assignment.
    EXPECT_EQ(run("return wentOn"), "nil");
}

// With no UI there is no script error screen to report on, so a failing include takes the fatal
// path.
class UtilWithoutUiTest : public LuaFixture
{
};

TEST_F(UtilWithoutUiTest, AFailingIncludeBeforeTheUiExistsShowsTheFatalBox)
{
    data.write("data/inc/failing.lua", "local x = nil + 1\n");
    start();
    // The block runs in a child process, so its exit does not end the test run. The boxes are sent
    // to stderr because that is the output the pattern is matched against, and the '|' is escaped
    // because it would otherwise separate two alternatives.
    EXPECT_EXIT(
        {
            writeBoxesToStderr();
            LuaInterface::execute(L, "util.include('data/inc/failing.lua')");
        },
        ::testing::ExitedWithCode(1), "box: CRITICAL ERROR \\| .*data/inc/failing.lua.*attempt to perform arithmetic");
}

} // namespace
} // namespace tarn::test
