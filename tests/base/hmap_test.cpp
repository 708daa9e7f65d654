// Tests for stratum::Map: byte order of String keys and the key/value helpers.
#include "base/hmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using stratum::Map;
using stratum::String;

TEST(Map, StringKeysInUnsignedByteOrder)
{
    Map<String, int> map;
    for (const char* key : {"\xC3\xA9t\xC3\xA9", "aa", "a", "B", "Z", "0"})
    {
        map[key] = static_cast<int>(map.size());
    }
    const harray<String> keys = map.keys();
    EXPECT_EQ((std::vector<std::string>{"0", "B", "Z", "a", "aa", "\xC3\xA9t\xC3\xA9"}),
              std::vector<std::string>(keys.begin(), keys.end()));
    EXPECT_EQ((std::vector<int>{5, 3, 4, 2, 1, 0}), map.values());
}

TEST(Map, KeyAndValueHelpers)
{
    int first = 1, second = 2, absent = 3;
    Map<String, int*> map;
    map["one"] = &first;
    map["two"] = &second;
    EXPECT_TRUE(map.hasKey("one"));
    EXPECT_FALSE(map.hasKey("three"));
    EXPECT_TRUE(map.hasValue(&second));
    EXPECT_FALSE(map.hasValue(&absent));

    EXPECT_FALSE(map.removeKey("three"));
    EXPECT_EQ(2u, map.size());
    EXPECT_TRUE(map.removeKey("one"));
    EXPECT_FALSE(map.hasKey("one"));
    EXPECT_EQ(1u, map.size());
    EXPECT_TRUE((Map<int, int>().keys().empty()));
}

TEST(Map, MapValuesListsPointersInKeyOrder)
{
    int a = 1, b = 2, c = 3;
    Map<String, int*> map;
    map["b"] = &b;
    map["c"] = &c;
    map["a"] = &a;
    EXPECT_EQ((std::vector<int*>{&a, &b, &c}), stratum::mapValues(map));
    EXPECT_TRUE(stratum::mapValues(Map<String, int*>()).empty());
}

// A hashed map lists its keys and values in the order Map gives the same entries, whatever order they came in.
TEST(HashMap, ListsInKeyOrderLikeMap)
{
    Map<String, int> ordered;
    stratum::HashMap<String, int> hashed;
    int n = 0;
    for (const char* key : {"\xC3\xA9t\xC3\xA9", "aa", "a", "B", "Z", "0", "ImageBox10", "ImageBox9", "ImageBox1"})
    {
        ordered[key] = n;
        hashed[key] = n;
        ++n;
    }
    EXPECT_EQ(ordered.keys(), hashed.keys());
    EXPECT_EQ(ordered.values(), hashed.values());
    EXPECT_TRUE(hashed.hasKey("ImageBox9"));
    EXPECT_TRUE(hashed.removeKey("ImageBox9"));
    EXPECT_FALSE(hashed.removeKey("ImageBox9"));
    EXPECT_FALSE(hashed.hasKey("ImageBox9"));
    EXPECT_EQ(static_cast<size_t>(n - 1), hashed.size());
}

// String keys are equal up to their first zero byte, in both maps: a hashed key must hash that way too.
TEST(HashMap, KeysEqualUpToTheFirstZeroByteAreOneKey)
{
    stratum::HashMap<String, int> hashed;
    hashed[String("door")] = 1;
    const String withTail(std::string("door\0left", 9));
    ASSERT_EQ(9u, withTail.size());
    EXPECT_TRUE(hashed.hasKey(withTail));
    Map<String, int> ordered;
    ordered[String("door")] = 1;
    EXPECT_TRUE(ordered.hasKey(withTail));
}
