// Tests of the numeric helpers, the random generator, the environment lookup and CRC-32.
#include "base/hutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "base/hrand.h"
#include "host/sys/Environment.h"

TEST(HutilTest, FloorCeilAndRoundGoThroughTruncation)
{
    struct Case
    {
        float x;
        float floor;
        int ceil;
        int round;
    };
    // Whole negative numbers must stay as they are, which plain truncation minus one would get
    // wrong. Halves round upwards, as floor(x + 0.5) does: -2.5 gives -2 and 2.5 gives 3, while
    // -0.7 gives floor(-0.2) = -1.
    const Case cases[] = {
        {-0.5f, -1.0f, 0, 0},  {2.0f, 2.0f, 2, 2}, {-2.0f, -2.0f, -2, -2}, {0.2f, 0.0f, 1, 0},
        {-0.7f, -1.0f, 0, -1}, {3.0f, 3.0f, 3, 3}, {0.5f, 0.0f, 1, 1},     {-2.5f, -3.0f, -2, -2},
        {1.49f, 1.0f, 2, 1},   {2.5f, 2.0f, 3, 3}, {0.0f, 0.0f, 0, 0},     {-1.5f, -2.0f, -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(stratum::floorFloat(c.x), c.floor);
        EXPECT_EQ(stratum::ceilInt(c.x), c.ceil);
        EXPECT_EQ(stratum::roundInt(c.x), c.round);
    }
}

TEST(HutilTest, ValuesBeyondIntStayDefined)
{
    // Floats of this size have no fraction, so floor returns them unchanged. Converting them to
    // int would be undefined, so the int results stop at the limits and NaN gives 0.
    EXPECT_EQ(stratum::floorFloat(1e10f), 1e10f);
    EXPECT_EQ(stratum::floorFloat(-1e10f), -1e10f);
    EXPECT_EQ(stratum::ceilInt(1e10f), std::numeric_limits<int>::max());
    EXPECT_EQ(stratum::roundInt(-1e10f), std::numeric_limits<int>::min());
    EXPECT_EQ(stratum::roundInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(HutilTest, FloatModFollowsTheSignOfTheDividend)
{
    // -7 is -2 * 3 - 1, so the result is -1; a modulo that followed the divisor would give 2.
    EXPECT_EQ(stratum::floatMod(-7.0f, 3.0f), -1.0f);
    EXPECT_EQ(stratum::floatMod(7.0f, -3.0f), 1.0f);
    EXPECT_EQ(stratum::floatMod(5.5f, 2.0f), 1.5f);
}

TEST(HutilTest, MaxPrefersTheSecondUnlessTheFirstIsGreater)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(stratum::max(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(stratum::max(3.0f, 2.0f), 3.0f);
    // Comparisons with NaN are false, so the second argument wins: a NaN is dropped in first place
    // and kept in second.
    EXPECT_EQ(stratum::max(nan, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(stratum::max(1.0f, nan)));
}

TEST(HutilTest, GetEnvReturnsTheValueAsUtf8)
{
    const char* name = "TARN_HUTIL_TEST_VARIABLE";
    // Two-byte letters and a four-byte symbol outside the Basic Multilingual Plane.
    const char* value = "gr\xC3\xBC\xC3\x9F"
                        "e \xF0\x9F\x8E\xB2";
    // The variable is removed first, so a value from the surrounding environment cannot disturb
    // the check that an unset name reads as empty.
    host::sys::unsetEnvironmentVariable(name);
    EXPECT_EQ(stratum::getEnv(name), stratum::String(""));
    host::sys::setEnvironmentVariable(name, value);
    EXPECT_EQ(stratum::getEnv(name), stratum::String(value));
    // The environment belongs to the whole process, so the variable must not stay behind for other
    // tests.
    host::sys::unsetEnvironmentVariable(name);
}

TEST(HutilTest, Crc32KnownAnswers)
{
    struct Case
    {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The length leaves out the terminating zero, which would change the checksum.
        EXPECT_EQ(stratum::crc32(reinterpret_cast<const unsigned char*>(c.text),
                                 static_cast<unsigned int>(std::strlen(c.text))),
                  c.crc);
    }

    // The texts above are plain ASCII, so byte values from 0x80 up are covered only here.
    std::vector<unsigned char> everyByte(256);
    for (int i = 0; i < 256; ++i)
    {
        everyByte[i] = static_cast<unsigned char>(i);
    }
    EXPECT_EQ(stratum::crc32(everyByte.data(), 256), 0x29058C73u);
    // Zeros show that the register does not start at zero, since the checksum would then stay the
    // same for any number of them.
    const std::vector<unsigned char> zeros(32, 0);
    EXPECT_EQ(stratum::crc32(zeros.data(), 32), 0x190A55ADu);
}

// A seed gives one fixed sequence on every machine (effects and shuffles look alike everywhere); a new seed starts
// it over, and every value of the range comes up.
TEST(HutilTest, RandomGeneratorGivesOneFixedSequencePerSeed)
{
    // The generator's state is shared by all callers, so it must be seeded before a sequence can
    // be expected.
    stratum::seedRand15(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724};
    for (int value : expected)
    {
        EXPECT_EQ(stratum::rand15(), value);
    }
    stratum::seedRand15(1);
    EXPECT_EQ(stratum::rand15(), 41);
    int highest = 0;
    // With 32768 possible values, 100000 draws should meet the top one about three times. As the
    // seed fixes the sequence, the result is the same on each run.
    for (int i = 0; i < 100000; ++i)
    {
        const int value = stratum::rand15();
        ASSERT_GE(value, 0);
        highest = std::max(highest, value);
    }
    EXPECT_EQ(highest, 32767);
}
