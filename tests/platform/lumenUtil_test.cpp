// Text forms of vectors and rectangles, and generated names.
#include <gtest/gtest.h>

#include <string>

#include "base/hexception.h"
#include "base/planar/Rectangle.h"
#include "base/planar/Vector2.h"
#include "base/planar/Vector3.h"
#include "platform/lumenUtil.h"

// Checks the text forms both ways: numbers to text with fixed decimals, text back to vectors and
// rectangles, and the error for a wrong number of parts. Writing and reading fit together, so a
// rectangle survives the round trip. Name generation is separate and depends on counters that
// outlast a single test.
TEST(lumenUtil, ToStringUsesSixDecimalsAndBareCommas)
{
    EXPECT_EQ(lumen::vector2ToString(planar::Vector2(1, 2)), "1.000000,2.000000");
    EXPECT_EQ(lumen::vector3ToString(planar::Vector3(1.5f, -2, 0.25f)), "1.500000,-2.000000,0.250000");
    EXPECT_EQ(lumen::rectangleToString(planar::Rectangle(1, 2, 3, 4.5f)), "1.000000,2.000000,3.000000,4.500000");
}

TEST(lumenUtil, StringToVectorReadsTrimmedParts)
{
    planar::Vector2 v = lumen::stringToVector2("1.5 , 2");
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    // Parts that are not numbers read as 0 without an error; only a wrong number of parts throws.
    v = lumen::stringToVector2("abc,def");
    EXPECT_FLOAT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    // An empty part still counts as a part, so this is three values with 0 in the middle, not two.
    planar::Vector3 w = lumen::stringToVector3("1,,2");
    EXPECT_FLOAT_EQ(w.x, 1.0f);
    EXPECT_FLOAT_EQ(w.y, 0.0f);
    EXPECT_FLOAT_EQ(w.z, 2.0f);
    planar::Rectangle r = lumen::stringToRectangle(lumen::rectangleToString(planar::Rectangle(-1, 2.5f, 30, 0.125f)));
    EXPECT_FLOAT_EQ(r.x, -1.0f);
    EXPECT_FLOAT_EQ(r.y, 2.5f);
    EXPECT_FLOAT_EQ(r.w, 30.0f);
    EXPECT_FLOAT_EQ(r.h, 0.125f);
}

TEST(lumenUtil, WrongPartCountsThrowNamingTheType)
{
    struct Case
    {
        const char* text;
        // The number of parts the target type needs, which also picks the function called below.
        int kind;
        const char* message;
    };
    const Case cases[] = {
        {"1,2,3", 2, "Cannot convert string '1,2,3' to planar::Vector2."},
        {"1", 2, "Cannot convert string '1' to planar::Vector2."},
        {"1,2", 3, "Cannot convert string '1,2' to planar::Vector3."},
        {"1,2,3", 4, "Cannot convert string '1,2,3' to planar::Rectangle."},
        {"", 4, "Cannot convert string '' to planar::Rectangle."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        try
        {
            if (c.kind == 2)
            {
                lumen::stringToVector2(c.text);
            }
            else if (c.kind == 3)
            {
                lumen::stringToVector3(c.text);
            }
            else
            {
                lumen::stringToRectangle(c.text);
            }
            FAIL() << "no exception";
        }
        catch (const stratum::_Exception& e)
        {
            // Only the end is compared, because the exception puts its own prefix, closed by "] ",
            // before the message.
            EXPECT_TRUE(e.getMessage().endsWith((stratum::String("] ") + c.message).c_str())) << e.getMessage();
        }
    }
}

TEST(lumenUtil, GenerateNameCountsPerPrefixAsPassed)
{
    // Counters live for the process: each run of this test takes prefixes no earlier run used.
    static int round = 0;
    const std::string x = "x" + std::to_string(++round);
    // On the first run x is "x1", so "x1.y" gives "x1_y1" and then "x1_y2".
    EXPECT_EQ(lumen::generateName((x + ".y").c_str()), (x + "_y1").c_str());
    EXPECT_EQ(lumen::generateName((x + ".y").c_str()), (x + "_y2").c_str());
    // The counter belongs to the prefix before "." becomes "_", so these two collide.
    EXPECT_EQ(lumen::generateName((x + "_y").c_str()), (x + "_y1").c_str());
    // The number is appended directly, so a prefix that wants a separator has to bring its own.
    EXPECT_EQ(lumen::generateName((x + "dynamic_animator_").c_str()), (x + "dynamic_animator_1").c_str());
}
