// Tests for harray: negative indexes, range checks with their exceptions, search, removal and joining.
#include "base/hcontainer.h"
#include "base/hexception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using stratum::String;

namespace
{
// Runs action, expects the given container exception, and returns its message.
template <typename E> std::string messageOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const E& e)
    {
        return e.getMessage();
    }
    catch (const stratum::_Exception& e)
    {
        // Another library exception becomes text, so the caller's EXPECT_EQ fails and shows which
        // type arrived instead of the test being aborted.
        return "wrong exception type: " + std::string(e.getType());
    }
    return "no exception";
}

// The location is the container header; the line varies with the header, so only its shape is fixed.
std::string withoutLine(const std::string& message)
{
    const std::size_t colon = message.find(':');
    const std::size_t close = message.find(']');
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The last condition asks for at least one character between the colon and the bracket.
    if (message.rfind("[hcontainer:", 0) != 0 || close == std::string::npos || close <= colon + 1)
    {
        return "unexpected location in: " + message;
    }
    // Skips the bracket and the space after it: in "[hcontainer:12] index" the bracket is at 14
    // and the text starts at 16.
    return message.substr(close + 2);
}

harray<int> abc()
{
    return harray<int>{10, 20, 30};
}
} // namespace

TEST(HArray, NegativeAndOutOfRangeIndexes)
{
    harray<int> a = abc();
    struct Case
    {
        int index;
        int value;
    };
    for (const Case& c : {Case{0, 10}, Case{2, 30}, Case{-1, 30}, Case{-3, 10}})
    {
        EXPECT_EQ(c.value, a.at(c.index)) << c.index;
        EXPECT_EQ(c.value, a[c.index]) << c.index;
        // as_const selects the const overload, which must resolve negative indexes the same way.
        EXPECT_EQ(c.value, std::as_const(a)[c.index]) << c.index;
    }
    struct Bad
    {
        int index;
        const char* text;
    };
    // The message quotes the index after the size has been added to a negative one: with three
    // elements -4 becomes -1 and -100 becomes -97, while 3 is quoted as it is.
    for (const Bad& b :
         {Bad{-4, "index '-1' out of range"}, Bad{3, "index '3' out of range"}, Bad{-100, "index '-97' out of range"}})
    {
        EXPECT_EQ(b.text, withoutLine(messageOf<stratum::_ContainerIndexException>([&] { (void)a.at(b.index); })));
        EXPECT_EQ(b.text, withoutLine(messageOf<stratum::_ContainerIndexException>([&] { (void)a[b.index]; })));
    }
    // Indexing yields a reference, so a negative index can also be assigned through; -1 is slot 2
    // here.
    a[-1] = 31;
    EXPECT_EQ(31, a.at(2));
}

TEST(HArray, EmptyArrayAccess)
{
    harray<int> empty;
    const std::string index0 = "index '0' out of range";
    EXPECT_EQ(index0, withoutLine(messageOf<stratum::_ContainerIndexException>([&] { (void)empty.first(); })));
    EXPECT_EQ(index0, withoutLine(messageOf<stratum::_ContainerIndexException>([&] { empty.removeFirst(); })));
    // The last element is reported as index 0 too, not as the -1 that a negative index would
    // resolve to with size 0.
    EXPECT_EQ(index0, withoutLine(messageOf<stratum::_ContainerIndexException>([&] { empty.removeLast(); })));
    EXPECT_EQ("'random()' cannot be used on a container with size = 0",
              withoutLine(messageOf<stratum::_ContainerEmptyException>([&] { (void)empty.random(); })));
    EXPECT_EQ(10, abc().first());
}

TEST(HArray, AddConcatenateInsert)
{
    harray<int> a;
    a.add(1).add(2);
    a += 3;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), a);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 10, 20, 30}), a + abc());

    harray<int> b = abc();
    // An index equal to the size is allowed and appends. The array then grows to 0, 10, 20, 30, 40
    // before 14 and 16 go in at index 2.
    b.insertAt(3, 40);
    b.insertAt(0, 0);
    b.insertAt(2, harray<int>{14, 16});
    EXPECT_EQ((std::vector<int>{0, 10, 14, 16, 20, 30, 40}), b);
    // Source and target are the same array, so the elements to insert must survive its growth and
    // shifting. Seven elements become fourteen: the old first 0, then the whole old content from
    // 0, 10, 14 on.
    b.insertAt(1, b);
    EXPECT_EQ(14, b.size());
    EXPECT_EQ((std::vector<int>{0, 0, 10, 14}), std::vector<int>(b.begin(), b.begin() + 4));

    // Insertion does not count from the end: with three elements only 0 to 3 are valid, so -1 is
    // rejected and quoted unchanged.
    for (int index : {-1, 4})
    {
        harray<int> c = abc();
        EXPECT_EQ("index '" + std::to_string(index) + "' out of range",
                  withoutLine(messageOf<stratum::_ContainerIndexException>([&] { c.insertAt(index, 7); })));
        EXPECT_EQ("index '" + std::to_string(index) + "' out of range",
                  withoutLine(messageOf<stratum::_ContainerIndexException>([&] { c.insertAt(index, abc()); })));
        // A rejected insertion must leave the array as it was.
        EXPECT_EQ(abc(), c);
    }
}

TEST(HArray, AddingATemporaryMovesItIn)
{
    // Move-only elements build only when add and += take rvalues.
    harray<std::unique_ptr<int>> owners;
    auto first = std::make_unique<int>(1);
    // The address is taken before the move, because first is null afterwards.
    int* const firstAddress = first.get();
    owners.add(std::move(first)).add(std::make_unique<int>(2));
    owners += std::make_unique<int>(3);
    EXPECT_EQ(nullptr, first);
    ASSERT_EQ(3, owners.size());
    EXPECT_EQ(firstAddress, owners[0].get());
    EXPECT_EQ(3, *owners[2]);

    // A moved vector keeps its buffer: nothing was copied.
    harray<std::vector<int>> lists;
    std::vector<int> big(1000, 7);
    const int* const buffer = big.data();
    lists += std::move(big);
    EXPECT_EQ(buffer, lists[0].data());
}

TEST(HArray, Sub)
{
    const harray<int> a = abc();
    struct Case
    {
        int start, count;
        std::vector<int> expected;
    };
    // A negative start counts from the end, so -2 with count 2 covers indexes 1 and 2. A negative
    // count gives an empty result rather than an error.
    for (const Case& c :
         {Case{0, 2, {10, 20}}, Case{0, 0, {}}, Case{-2, 2, {20, 30}}, Case{1, -5, {}}, Case{2, 1, {30}}})
    {
        EXPECT_EQ(c.expected, a.sub(c.start, c.count)) << c.start << "," << c.count;
    }
    struct Bad
    {
        int start, count;
        const char* text;
    };
    // The range is quoted with its start already resolved, so -4 shows as -1. A start equal to the
    // size fails when an element is requested.
    for (const Bad& b : {Bad{0, 4, "range 'at 0 for 4' out of range"}, Bad{3, 1, "range 'at 3 for 1' out of range"},
                         Bad{-4, 1, "range 'at -1 for 1' out of range"}})
    {
        EXPECT_EQ(b.text,
                  withoutLine(messageOf<stratum::_ContainerRangeException>([&] { (void)a.sub(b.start, b.count); })));
    }
}

TEST(HArray, MappedAndInequality)
{
    const harray<String> words = abc().mapped([](int v) { return String(v); });
    EXPECT_EQ("10|20|30", std::string(words.joined("|")));
    EXPECT_FALSE(abc() != abc());
    EXPECT_TRUE((abc() != harray<int>{10, 20}));
    EXPECT_TRUE((abc() != harray<int>{10, 21, 30}));
}

TEST(HArray, Search)
{
    const harray<String> a{"p", "q", "p", "r"};
    EXPECT_EQ(0, a.indexOf("p"));
    EXPECT_EQ(-1, a.indexOf("x"));
    EXPECT_EQ((std::vector<int>{0, 2}), a.indexesOf("p"));
    EXPECT_TRUE(a.contains("r"));
    EXPECT_FALSE(a.contains("s"));

    // String elements compare up to their first zero byte.
    String zero = "q";
    // The zero byte is appended separately because a string literal converted as a C string would
    // end at it.
    zero.push_back('\0');
    zero += "junk";
    EXPECT_EQ(1, a.indexOf(zero));
}

TEST(HArray, RandomReachesEveryIndex)
{
    EXPECT_EQ(7, harray<int>{7}.random());
    const harray<int> a = abc();
    harray<int> seen;
    // The loop ends once all three values have turned up. The limit of 2000 draws only keeps a
    // generator that misses one from looping forever.
    for (int i = 0; i < 2000 && seen.size() < 3; ++i)
    {
        const int value = a.random();
        ASSERT_TRUE(a.contains(value));
        if (!seen.contains(value))
        {
            seen.add(value);
        }
    }
    EXPECT_EQ(3, seen.size());
}

TEST(HArray, Removal)
{
    harray<int> a = abc();
    EXPECT_EQ(30, a.removeAt(-1));
    EXPECT_EQ((std::vector<int>{10, 20}), a);
    a = abc();
    EXPECT_EQ("index '5' out of range",
              withoutLine(messageOf<stratum::_ContainerIndexException>([&] { a.removeAt(5); })));
    // A failed removal changes nothing, so the next two calls still find 10 at the front and 30 at
    // the back.
    EXPECT_EQ(abc(), a);
    EXPECT_EQ(10, a.removeFirst());
    EXPECT_EQ(30, a.removeLast());
    EXPECT_EQ((std::vector<int>{20}), a);

    harray<String> s{"a", "b", "a", "c"};
    s.remove("a");
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c"}), std::vector<std::string>(s.begin(), s.end()));
    EXPECT_EQ("element not found in container ",
              withoutLine(messageOf<stratum::_ContainerElementNotFoundException>([&] { s.remove("x"); })));
    EXPECT_EQ(3, s.size());
}

TEST(HArray, WithoutLeavesTheSourceAndDropsOnlyTheFirstOccurrence)
{
    // All three ints hold 0, so the results below are right only if the elements are compared as
    // addresses, not by what they point to.
    int p = 0, q = 0, r = 0;
    const harray<int*> pointers{&p, &q, &p};
    EXPECT_EQ((std::vector<int*>{&q, &p}), pointers.without(&p));
    EXPECT_EQ((std::vector<int*>{&p, &p}), pointers.without(&q));
    EXPECT_EQ((std::vector<int*>{&p, &q, &p}), pointers);
    EXPECT_EQ("element not found in container ",
              withoutLine(messageOf<stratum::_ContainerElementNotFoundException>([&] { pointers.without(&r); })));
    EXPECT_EQ(3, pointers.size());
}

TEST(HArray, RemoveAllAndDuplicates)
{
    harray<int> a{1, 2, 1, 3, 1};
    EXPECT_EQ(0, a.removeAll(9));
    // Passing a[0] hands over a reference into the array. If it were still read after 2 had moved
    // into that slot, the later 1s would no longer match.
    EXPECT_EQ(3, a.removeAll(a[0])); // the element may live in the array itself
    EXPECT_EQ((std::vector<int>{2, 3}), a);

    int p = 0, q = 0, r = 0;
    harray<int*> pointers{&p, &q, &p, &r, &q};
    // The first occurrence of each pointer stays in its place, so the order is p, q, r.
    EXPECT_EQ((std::vector<int*>{&p, &q, &r}), pointers.withoutDuplicates());
    EXPECT_EQ(5, pointers.size());
    pointers.removeDuplicates();
    EXPECT_EQ((std::vector<int*>{&p, &q, &r}), pointers);
}

TEST(HArray, Joined)
{
    struct Case
    {
        harray<String> parts;
        const char* expected;
    };
    // Separators stand only between parts: none for zero or one part, but one for two empty parts.
    const Case cases[] = {{{"a", "b", "d"}, "a, b, d"}, {{}, ""}, {{"solo"}, "solo"}, {{"", ""}, ", "}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, std::string(c.parts.joined(", ")));
    }
}
