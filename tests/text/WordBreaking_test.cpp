// Closing punctuation and ideograph classification at the edges of their sets.
#include <gtest/gtest.h>

#include "text/WordBreaking.h"

TEST(WordBreaking, ClosingPunctuation)
{
    for (unsigned int code : {0x2015u, 0x3002u, 0x300Bu, 0x4E00u, 0xFF0Cu, 0xFF63u})
    {
        EXPECT_TRUE(scrib::isClosingPunctuation(code)) << std::hex << code;
    }
    // 0xFF64 directly follows the accepted 0xFF63, and the ASCII full stop and comma are refused
    // although 0x3002 and 0xFF0C are accepted.
    for (unsigned int code : {0x2014u, 0x300Au, 0xFF08u, 0xFF64u, unsigned('.'), unsigned(',')})
    {
        EXPECT_FALSE(scrib::isClosingPunctuation(code)) << std::hex << code;
    }
}

TEST(WordBreaking, Ideographs)
{
    for (unsigned int code : {0x3040u, 0x30FFu, 0x3400u, 0x4DFFu, 0x4E2Du, 0x9FFFu, 0xF900u, 0x20000u, 0x2FA1Fu})
    {
        EXPECT_TRUE(scrib::isIdeograph(code)) << std::hex << code;
    }
    // Five of these touch an accepted edge, such as 0x303F below 0x3040; 0x2A6E0 lies between two
    // accepted codes, so the supplementary ideographs are not one range.
    for (unsigned int code : {0x303Fu, 0x3100u, 0x33FFu, 0xA000u, 0xFB00u, 0x2A6E0u, 0x2FA20u, unsigned('a')})
    {
        EXPECT_FALSE(scrib::isIdeograph(code)) << std::hex << code;
    }
}
