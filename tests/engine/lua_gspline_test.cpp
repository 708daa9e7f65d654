// The gspline value type: building from flat numbers or gvec2 points, tangents and closed paths, its queries and
// the errors of wrong values and too few points.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "LuaFixture.h"
#include "base/planar/Spline.h"
#include "engine/lua/bindings/lua_gvec2.h"

namespace tarn::test
{
namespace
{

// A piece of script and the text it must give: the returned value in Queries, the error message in
// the test of wrong values.
struct Case
{
    const char* code;
    const char* expected;
};

// Works on the Lua state alone: scripts build splines, and the results are compared as printed
// text or, through vectorOf(), as exact vectors.
class GsplineTest : public LuaFixture
{
protected:
    void SetUp() override { start(); }

    // The gvec2 the code returns.
    planar::Vector2 vectorOf(const stratum::String& code)
    {
        // The stack height is remembered so that lua_settop below drops the results however many
        // the code left.
        const int top = lua_gettop(L);
        const int count = LuaInterface::executeWithResults(L, code);
        // Null when the code returns no value, several values, or one that is no gvec2.
        const planar::Vector2* value = count == 1 ? lua_gvec2::testValue(L, -1) : nullptr;
        // Copied before the stack is reset, because Lua may collect the userdata once nothing
        // refers to it. The odd fallback makes the caller's comparison fail as well.
        const planar::Vector2 result = value != nullptr ? *value : planar::Vector2(-9999.0f, -9999.0f);
        lua_settop(L, top);
        EXPECT_NE(value, nullptr) << code;
        return result;
    }
};

const harray<planar::Vector2> CORNER = {planar::Vector2(0, 0), planar::Vector2(100, 0), planar::Vector2(100, 100),
                                        planar::Vector2(40, 70)};
// The same four points as CORNER, written as x, y pairs. The two must be changed together, since
// one builds the expected spline and the other the script's.
const char* const CORNER_FLAT = "{0, 0, 100, 0, 100, 100, 40, 70}";

TEST_F(GsplineTest, BuildsTheSplineTheEngineWouldBuild)
{
    struct Shape
    {
        const char* arguments;
        bool closed;
        planar::Vector2 startTangent;
        planar::Vector2 endTangent;
    };
    // Only a last argument of 1 closes the path: 2 leaves it open. A tangent left out equals a
    // zero vector.
    const Shape shapes[] = {
        {"", false, {}, {}},
        {", gvec2(), gvec2(), 1", true, {}, {}},
        {", gvec2(), gvec2(), 2", false, {}, {}},
        {", gvec2(30, 0), gvec2(0, -30)", false, {30, 0}, {0, -30}},
        {", gvec2(30, 0)", false, {30, 0}, {}},
    };
    for (const Shape& shape : shapes)
    {
        planar::Spline expected;
        // The script passes nothing that matches the 0.5, so the curves agree only if the binding
        // builds its spline as this value does.
        expected.setControlPoints(CORNER, shape.closed, 0.5, shape.startTangent, shape.endTangent);
        run(stratum::String("s = gspline(") + CORNER_FLAT + shape.arguments + ")");
        for (double t : {0.0, 0.1, 0.35, 0.5, 0.8, 0.97})
        {
            // The parameters are short decimals that %g writes in full, so the script reads back
            // the same double and the vectors can be compared exactly.
            const stratum::String at = stratum::format("(%g)", t);
            EXPECT_EQ(vectorOf("return s:calcPosition" + at), expected.calcPosition(t)) << shape.arguments << t;
            EXPECT_EQ(vectorOf("return s:calcNormal" + at), expected.calcNormal(t)) << shape.arguments << t;
            EXPECT_EQ(vectorOf("return s:calcTangent" + at), expected.calcTangent(t)) << shape.arguments << t;
        }
        // 17 significant digits carry a double over unchanged. Sending the expected length through
        // run() too gives both sides the same number formatting.
        EXPECT_EQ(run("return s:length()"), run(stratum::format("return %.17g", expected.getTotalLength())));
        // The closed shape also reports 4: closing the path adds no point to the count.
        EXPECT_EQ(run("return s:numPoints()"), "4");
    }
}

TEST_F(GsplineTest, FlatNumbersAndGvec2PointsBuildTheSameSpline)
{
    // A global, so it is still there for the later run() calls, which compare each b with it.
    run(stratum::String("a = gspline(") + CORNER_FLAT + ")");
    // These cover points as vectors, coordinates as numeric strings, and vectors mixed with number
    // pairs in one table. The last one passes the class table by hand, which is what the colon
    // does in the one before.
    const char* const others[] = {
        "gspline({gvec2(0, 0), gvec2(100, 0), gvec2(100, 100), gvec2(40, 70)})",
        "gspline:new({'0', '0', 100, '0', 100, 100, 40, 70})",
        "gspline.new(gspline, {gvec2(0, 0), gvec2(100, 0), 100, 100, gvec2(40, 70)})",
    };
    for (const char* other : others)
    {
        run(stratum::String("b = ") + other);
        // The script returns the first t at which the curves differ, so a failure shows the place
        // instead of a plain false.
        EXPECT_EQ(run("for t = 0, 1, 0.05 do "
                      "  if a:calcPosition(t) ~= b:calcPosition(t) or a:calcNormal(t) ~= b:calcNormal(t) then "
                      "    return t "
                      "  end "
                      "end "
                      "return a:length() == b:length() and b:numPoints() == 4"),
                  "true")
            << other;
    }
}

TEST_F(GsplineTest, Queries)
{
    // A position past the end wraps round, 1.25 giving the same point as 0.25, while exactly 1 is
    // still the end point and not the start.
    const Case cases[] = {
        {"return tostring(gspline({0, 0, 100, 0}))", "gspline(len: 100.00)"},
        {"return tostring(gspline({0, 0, 100, 0}):calcPosition(1))", "gvec2(100.00, 0.00)"},
        {"return tostring(gspline({0, 0, 100, 0}):calcNormal(0.25))", "gvec2(-0.00, 1.00)"},
        {"local s = gspline({0, 0, 100, 0, 100, 50}); return s:calcPosition(1.25) == s:calcPosition(0.25)", "true"},
        {"return tostring(gspline({0, 0, 100, 0}):calcPosition('0.5'))", "gvec2(50.00, 0.00)"},
        // Without a points table the spline is empty and stays at the origin.
        {"return tostring(gspline():calcPosition(0.5))", "gvec2(0.00, 0.00)"},
        {"return tostring(gspline())", "gspline(len: 0.00)"},
        {"return gspline():numPoints()", "0"},
        // Called with a dot, the points table is taken for the class table.
        {"return gspline.new({0, 0, 100, 0}):numPoints()", "0"},
        {"return gspline:new({0, 0, 100, 0}):numPoints()", "2"},
        {"return getmetatable(gspline()) == gspline", "true"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    }
}

TEST_F(GsplineTest, WrongValuesAndTooFewPointsRaiseScriptErrors)
{
    // The constructor counts the class table as argument 1, so the points are #2 and the start
    // tangent #3. A bad entry in the points is reported as #2 wherever it stands. Methods called
    // with a colon do not count the object, so their first parameter is #1. A number without a
    // partner makes no point: {5, 7, 9} counts as 1.
    const Case cases[] = {
        {"gspline({0, 0, 1, 1}, nil)", "bad argument #3 to 'gspline' (userdata expected, got nil)"},
        {"gspline({0, 0, 1, 1}, gvec2(), 5)", "bad argument #4 to 'gspline' (userdata expected, got number)"},
        {"gspline({0, 0, 1, 1}, gvec2(), gvec2(), 'closed')",
         "bad argument #5 to 'gspline' (number expected, got string)"},
        {"gspline({0, 0, 1, 1, true})", "bad argument #2 to 'gspline' (gvec2 expected, got boolean)"},
        {"gspline({gvec2(), io.stdout})", "bad argument #2 to 'gspline' (gvec2 expected, got userdata)"},
        {"return gspline({0, 0, 1, 1}):calcPosition('x')",
         "bad argument #1 to 'calcPosition' (number expected, got string)"},
        {"return gspline({0, 0, 1, 1}):calcNormal()",
         "bad argument #1 to 'calcNormal' (number expected, got no value)"},
        // Another class's userdata is refused by its metatable, never read as a spline.
        {"return gspline.calcPosition(gvec2(), 0.5)",
         "bad argument #1 to 'calcPosition' (gspline expected, got userdata)"},
        {"return gspline.length(io.stdout)", "bad argument #1 to 'length' (gspline expected, got userdata)"},
        {"return gspline.numPoints(5)", "bad argument #1 to 'numPoints' (userdata expected, got number)"},
        {"return gspline.calcTangent(gvec2(1, 1), 0)",
         "bad argument #1 to 'calcTangent' (gspline expected, got userdata)"},
        // A curve needs two points.
        {"gspline({})", "gspline needs at least 2 points, got 0"},
        {"gspline({5, 7})", "gspline needs at least 2 points, got 1"},
        {"gspline({gvec2(5, 7)}, gvec2(), gvec2(), 1)", "gspline needs at least 2 points, got 1"},
        {"gspline({5, 7, 9})", "gspline needs at least 2 points, got 1"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(errorOf(c.code), c.expected) << c.code;
    }
}

// Assigning the position to s drops the only reference to the spline, so the full collection at
// the end can free all 200. The returned text shows only that the loop ran through.
TEST_F(GsplineTest, CollectedValuesFreeTheirSplines)
{
    // Under the sanitizer build a spline left behind is a reported leak.
    EXPECT_EQ(run("for i = 1, 200 do local s = gspline({0, 0, i, i, 2 * i, 0}); s = s:calcPosition(0.5) end "
                  "collectgarbage('collect') return 'done'"),
              "done");
}

} // namespace
} // namespace tarn::test
