// The gvec2 value type as scripts use it: arithmetic, geometry, fields, texts and the errors of wrong values.
#include <gtest/gtest.h>

#include "LuaFixture.h"

namespace tarn::test
{
namespace
{

// Runs short Lua snippets against the gvec2 type and compares what comes back as text. Most tests
// hold a table of Case rows and walk it: run gives the result of a snippet and errorOf the message
// of one that must fail. The script environment is started in SetUp and not again between rows, so
// a row that changes a global can affect the rows after it. That is why the row setting gvec2 to
// nil stands last in its table.
class Gvec2Test : public LuaFixture
{
protected:
    void SetUp() override { start(); }
};

// One row of a table. Both members point at string literals, so the rows own nothing and need no
// clean-up.
struct Case
{
    const char* code;
    // Compared character for character, so the number format counts: a whole number reads "5", a
    // fraction "2.500000".
    const char* expected;
};

TEST_F(Gvec2Test, ArithmeticAndGeometry)
{
    // The angle is counted towards negative y: (0, -1) gives 90 and (-1, -1) gives 135. A rotation
    // by 90 goes the other way, from (1, 0) to (0, 1), whose angle is -90. The circle's border
    // counts as inside, since (3, 4) lies exactly 5 from the origin. The dot row yields 23, 2*4 +
    // 3*5, only if both call forms agree; otherwise it yields false. Normalizing a zero vector
    // leaves it zero.
    const Case cases[] = {
        {"return gvec2(3, 4):length()", "5"},
        {"return gvec2():length()", "0"},
        {"return gvec2(3, 4):squaredLength()", "25"},
        {"return tostring(gvec2.new(nil, 7))", "gvec2(0.00, 7.00)"},
        {"return tostring(gvec2(1, 2) + gvec2(3, 5))", "gvec2(4.00, 7.00)"},
        {"return tostring(gvec2(1, 2) - gvec2(3, 5))", "gvec2(-2.00, -3.00)"},
        {"return tostring(gvec2(1, 2) * 3)", "gvec2(3.00, 6.00)"},
        {"return tostring(gvec2(1, 2) * '2')", "gvec2(2.00, 4.00)"},
        {"return tostring(gvec2(2, 3) * gvec2(4, 5))", "gvec2(8.00, 15.00)"},
        {"return tostring(gvec2(3, 6) / 3)", "gvec2(1.00, 2.00)"},
        {"return tostring(gvec2(8, 15) / gvec2(4, 5))", "gvec2(2.00, 3.00)"},
        {"return gvec2(1, 0):angle()", "0"},
        {"return gvec2(0, -1):angle()", "90"},
        {"return gvec2(0, 1):angle()", "-90"},
        {"return gvec2(-1, -1):angle()", "135"},
        {"local v = gvec2(1, 0); v:rotate(90); return tostring(v)", "gvec2(0.00, 1.00)"},
        {"local v = gvec2(1, 0); local w = v:rotated(-90); return tostring(v) .. tostring(w)",
         "gvec2(1.00, 0.00)gvec2(0.00, -1.00)"},
        {"local v = gvec2(3, 4); v:normalize(); return tostring(v)", "gvec2(0.60, 0.80)"},
        {"local v = gvec2(); v:normalize(); return tostring(v)", "gvec2(0.00, 0.00)"},
        {"local v = gvec2(0, -5); return tostring(v:normalized()) .. tostring(v)",
         "gvec2(0.00, -1.00)gvec2(0.00, -5.00)"},
        {"return tostring(gvec2():normalized())", "gvec2(0.00, 0.00)"},
        {"local v, w = gvec2(2, 3), gvec2(4, 5); return v:dot(w) == v:dot(w.x, w.y) and v:dot(w)", "23"},
        {"return gvec2(3, 4):isInCircle(0, 0, 5)", "true"},
        {"return gvec2(3, 4):isInCircle(0, 0, 4.9)", "false"},
        {"return gvec2(13, 4):isInCircle(10, 0, '5')", "true"},
        {"return gvec2(1, 2) == gvec2(1, 2)", "true"},
        {"return gvec2(1, 2) == gvec2(1, 3)", "false"},
        {"local v = gvec2(); v:set(7, '8'); return tostring(v)", "gvec2(7.00, 8.00)"},
        {"return tostring(gvec2(1, 2.345))", "gvec2(1.00, 2.35)"},
    };
    for (const Case& c : cases)
    {
        // An EXPECT failure does not end the loop, so the snippet is added to the message to tell
        // which row failed.
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    }
}

TEST_F(Gvec2Test, FieldsAndMetatable)
{
    // Assigning a numeric string converts it and assigning true stores 0 without an error. Reading
    // an unknown field gives nil, whereas writing one raises, as the next test shows.
    const Case cases[] = {
        {"local v = gvec2(1, 2); return v.x + v.y * 10", "21"},
        {"local v = gvec2(); v.x = '2.5'; return v.x", "2.500000"},
        {"local v = gvec2(1, 1); v.x = true; return v.x", "0"},
        {"local v = gvec2(); v.y = -3; return tostring(v)", "gvec2(0.00, -3.00)"},
        // Stored in single precision.
        {"local v = gvec2(); v.x = 0.1; return v.x == 0.1", "false"},
        {"return gvec2(0.1, 0).x == gvec2(0.1, 0).x", "true"},
        {"return type(gvec2().length)", "function"},
        {"return gvec2().foo", "nil"},
        {"return gvec2(5).rotated == gvec2.rotated", "true"},
        {"return getmetatable(gvec2()) == gvec2", "true"},
        {"return select(2, pcall(setmetatable, gvec2(), {}))", "bad argument #1 to '?' (table expected, got userdata)"},
        // A script replacing the global keeps its values working.
        {"local v = gvec2(3, 4); gvec2 = nil; return v:length()", "5"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    }
}

TEST_F(Gvec2Test, WrongValuesRaiseTheLibrarysArgumentErrors)
{
    // Lua leaves self out of the count in a colon call, so rotate('a') blames argument 1.
    // Operators have no name to report and show '?'. A value that is no userdata fails with
    // "userdata expected", a userdata of another kind with "gvec2 expected". With one argument dot
    // wants a vector, with two it wants numbers.
    const Case cases[] = {
        {"local v = gvec2(); v.z = 1", "invalid gvec2 property: 'z', only 'x' and 'y' are allowed."},
        {"return gvec2()[{}]", "C++ interface: Unable to convert table to string at stack index 2"},
        {"return 2 * gvec2()", "bad argument #1 to '?' (userdata expected, got number)"},
        {"return gvec2() + 1", "bad argument #2 to '?' (userdata expected, got number)"},
        {"return gvec2() - io.stdout", "bad argument #2 to '?' (gvec2 expected, got userdata)"},
        {"return gvec2.new('x')", "bad argument #1 to 'new' (number expected, got string)"},
        {"return gvec2():rotate('a')", "bad argument #1 to 'rotate' (number expected, got string)"},
        {"return gvec2():set(1)", "bad argument #2 to 'set' (number expected, got no value)"},
        {"return gvec2():dot(5)", "bad argument #1 to 'dot' (userdata expected, got number)"},
        {"return gvec2():dot(5, {})", "bad argument #2 to 'dot' (number expected, got table)"},
        {"local t = {len = gvec2.length}; return t:len()", "calling 'len' on bad self (userdata expected, got table)"},
        // Another class's userdata is refused by its metatable, never read as a vector.
        {"return gvec2.length(io.stdout)", "bad argument #1 to 'length' (gvec2 expected, got userdata)"},
        {"return debug.getmetatable(gvec2()).__index(io.stdout, 'x')",
         "bad argument #1 to '__index' (gvec2 expected, got userdata)"},
        {"debug.getmetatable(gvec2()).__newindex(io.stdout, 'x', 1)",
         "bad argument #1 to '__newindex' (gvec2 expected, got userdata)"},
        {"return gvec2.normalize(newproxy(true))", "bad argument #1 to 'normalize' (gvec2 expected, got userdata)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(errorOf(c.code), c.expected) << c.code;
    }
}

TEST_F(Gvec2Test, AFailedCallLeavesTheValueUnchanged)
{
    // The 5 is valid and only the 'x' is wrong, so a set that stored x before checking y would
    // leave (5, 2) here. The pcalls swallow both errors so that the value can still be printed.
    EXPECT_EQ(run("local v = gvec2(1, 2); pcall(v.set, v, 5, 'x'); pcall(function() v.z = 4 end); return tostring(v)"),
              "gvec2(1.00, 2.00)");
}

} // namespace
} // namespace tarn::test
