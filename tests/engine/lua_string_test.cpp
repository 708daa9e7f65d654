// The engine's additions to the table "string": tests, replacing, trimming, splitting, reversing, shuffling and the
// UTF-8 functions, on empty, multi-byte and malformed texts.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "LuaFixture.h"
#include "base/hrand.h"

namespace tarn::test
{
namespace
{

// Each case is a short Lua chunk run in a state that SetUp starts, and what comes back is compared
// as text with the expected string. Most checks are tables of such cases handed to expectResults
// or expectErrors; the shuffle test calls run directly because it needs the random seed set
// between calls. Snippets put brackets round results that may be empty or have spaces at their
// ends, so that a failure shows them.
class StringTest : public LuaFixture
{
protected:
    void SetUp() override { start(); }

    // For expectErrors, result holds the complete error message instead of a returned value.
    struct Case
    {
        const char* code;
        const char* result;
    };

    // The expected text is a C string, so it ends at its first zero byte. EXPECT_EQ lets the loop
    // go on after a mismatch, and the trace names the snippet that failed.
    void expectResults(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.code);
            EXPECT_EQ(std::string(run(c.code)), c.result);
        }
    }

    // A snippet that raises nothing fails here too, because errorOf then gives "(no error)".
    void expectErrors(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.code);
            EXPECT_EQ(std::string(errorOf(c.code)), c.result);
        }
    }
};

// é is the two bytes C3 A9.
TEST_F(StringTest, TestsReplaceAndTrim)
{
    // Matches are taken from the left without overlap: 'aaa' with 'aa' to 'b' gives "ba". The
    // search text is literal, so '.' replaces dots only, and an empty one changes nothing. Without
    // a second argument trim takes spaces but leaves a tab. The zero byte in 'a\0b' hides the 'b'
    // after it.
    expectResults({
        {"return string.starts_with('abc', '')", "true"},
        {"return string.starts_with('abc', 'ab')", "true"},
        {"return ('abc'):starts_with('b')", "false"},
        {"return string.ends_with('abc', 'xabc')", "false"},
        {"return string.ends_with('abc', 'bc')", "true"},
        {"return string.ends_with('', '')", "true"},
        {"return string.contains('abc', '')", "true"},
        {"return string.contains('abc', 'bd')", "false"},
        {"return string.contains('a\\0b', 'b')", "false"},
        {"return string.replace('aaa', 'aa', 'b')", "ba"},
        {"return string.replace('abc', '', 'x')", "abc"},
        {"return string.replace('a.b.c', '.', '::')", "a::b::c"},
        {"return '[' .. string.trim('  hi ') .. ']'", "[hi]"},
        {"return string.trim('xxhixx', 'x')", "hi"},
        {"return '[' .. string.trim('\\thi') .. ']'", "[\thi]"},
        {"return '[' .. string.ltrim('  hi  ') .. ']'", "[hi  ]"},
        {"return '[' .. string.rtrim('  hi  ') .. ']'", "[  hi]"},
        {"return '[' .. string.trim('') .. ']'", "[]"},
        {"return '[' .. string.trim('xxx', 'x') .. ']'", "[]"},
    });
}

TEST_F(StringTest, CheckMessages)
{
    // Arguments are not converted: the number 12 is refused as a string and '1' as a number. A nil
    // gets a different message from a number in the same place. Messages are compared whole,
    // including the function name they print, which is string.split for split_string.
    expectErrors({
        {"string.starts_with(12, 'a')",
         "Error calling string.starts_with(string, string), passed argument 1 as a number, expected string"},
        {"string.starts_with(nil, 'a')", "string function expects 2 string arguments, got nil and string"},
        {"string.contains('a')", "Error calling string.contains(string, string) with 1 arguments, function expects 2 "
                                 "arguments)"},
        {"string.trim('a', 'xy')", "optional argument to string.trim must be a single character string"},
        {"string.rtrim('a', '')", "optional argument to string.rtrim must be a single character string"},
        {"string.ltrim()", "Error calling string.ltrim(string, [string]) with 0 arguments, function expects 1 to 2 "
                           "arguments)"},
        {"string.split_string('a,b', ',', 1, 2)",
         "Error calling string.split(string, string, [number]) with 4 arguments, function expects 2 to 3 "
         "arguments)"},
        {"string.split_string(nil, ',')", "string function expects 2 string arguments, got nil and string"},
        {"string.split_string('abc', '')", "string.split_string(): the delimiter must not be empty"},
        {"string.utf8_size()", "Error calling string.utf8size(string) with 0 arguments, function expects 1 "
                               "arguments)"},
        {"string.utf8_substr('abc', '1')",
         "Error calling string.utf8_substr(string, number, [number]), passed argument 2 as a string, expected "
         "number"},
    });
}

// The limit counts cuts, not elements: with 1, 'a,b,,d' becomes "a" and "b,,d", and with 0 it
// stays whole. A fraction is cut off, so 2.9 makes two cuts and three elements. A delimiter at the
// end adds an empty element, and an empty text gives one empty element, not none.
TEST_F(StringTest, SplitKeepsEmptyElementsUpToTheLimit)
{
    // The elements joined by "|", then "/" and their count.
    expectResults({
        {"local p = string.split_string('a,b,,d', ',') return table.concat(p, '|') .. '/' .. #p", "a|b||d/4"},
        {"local p = string.split_string('a,b,,d', ',', 1) return table.concat(p, '|') .. '/' .. #p", "a|b,,d/2"},
        {"local p = string.split_string('a,b,,d', ',', 0) return table.concat(p, '|') .. '/' .. #p", "a,b,,d/1"},
        {"local p = string.split_string('a,b,,d', ',', 2.9) return table.concat(p, '|') .. '/' .. #p", "a|b|,d/3"},
        {"local p = string.split_string('abc', ',') return table.concat(p, '|') .. '/' .. #p", "abc/1"},
        {"local p = string.split_string('', ',') return table.concat(p, '|') .. '/' .. #p", "/1"},
        {"local p = ('a::b::'):split_string('::') return table.concat(p, '|') .. '/' .. #p", "a|b|/3"},
    });
}

TEST_F(StringTest, ReversalAndUtf8Functions)
{
    // Positions count characters from 0, so start 1 with length 1 in 'aéb' is 'é'. A negative
    // start does not count from the end: it acts as 0 and leaves the length as given, so -2 with
    // length 2 gives 'aé'. Snippets that yield broken UTF-8 compare inside Lua and return only
    // true.
    expectResults({
        {"return string.reverse('abc')", "cba"},
        {"return string.reverse('a\\195\\169b') == 'b\\169\\195a'", "true"},
        {"return string.utf8_reverse('a\\195\\169b') == 'b\\195\\169a'", "true"},
        {"return string.utf8_reverse('')", ""},
        {"return string.utf8_size('a\\195\\169b')", "3"},
        {"return string.utf8_size('')", "0"},
        {"return string.utf8_substr('a\\195\\169b', 1, 1) == '\\195\\169'", "true"},
        {"return '[' .. string.utf8_substr('a\\195\\169b', 3) .. ']'", "[]"},
        {"return string.utf8_substr('a\\195\\169b', -2) == 'a\\195\\169b'", "true"},
        {"return string.utf8_substr('a\\195\\169b', -2, 2)", "a\xC3\xA9"},
        {"return '[' .. string.utf8_substr('abc', 1, 0) .. ']'", "[]"},
        {"return string.utf8_substr('abc', 1, 99)", "bc"},
        // Lead bytes that announce more bytes than are left end the text; nothing past its end is read.
        {"return string.utf8_size('a\\240')", "2"},
        {"return string.utf8_size('\\226\\130')", "1"},
        {"return string.utf8_reverse('a\\226\\130') == '\\226\\130a'", "true"},
        {"return string.utf8_substr('\\240\\159', 0, 5) == '\\240\\159'", "true"},
        {"return #string.utf8_randomize('x\\240\\159')", "3"},
        // Texts end at their first zero byte.
        {"return string.utf8_size('ab\\0cd')", "2"},
    });
}

// The shuffles keep the bytes (characters) and only move them; a fixed seed gives a fixed order.
TEST_F(StringTest, ShufflesKeepWhatTheyMove)
{
    // The same seed is set again before the second call; without that the generator would go on
    // from where the first shuffle left it.
    stratum::seedRand15(11);
    const std::string bytes = run("return string.randomize('hello world')");
    // Sorting undoes the shuffle, so equality means that no byte was lost, added or changed. The
    // space sorts before the letters.
    std::string sorted = bytes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, " dehllloorw");
    stratum::seedRand15(11);
    EXPECT_EQ(std::string(run("return string.randomize('hello world')")), bytes);

    // Each shuffled text is cut into characters, sorted and joined into a key of t. Fifty shuffles
    // that keep 'é' and the three-byte '€' whole all give the same key, hence the count of 1; a
    // shuffle of single bytes would break them up and add other keys.
    EXPECT_EQ(run("local t = {} "
                  "for i = 1, 50 do "
                  "  local s = string.utf8_randomize('a\\195\\169b\\226\\130\\172') "
                  "  local parts = {} "
                  "  for j = 0, string.utf8_size(s) - 1 do parts[#parts + 1] = string.utf8_substr(s, j, 1) end "
                  "  table.sort(parts) t[table.concat(parts, '|')] = true "
                  "end "
                  "local n = 0 for k in pairs(t) do n = n + 1 end return n .. ' ' .. next(t)"),
              "1 a|b|\xC3\xA9|\xE2\x82\xAC");
    EXPECT_EQ(run("return string.randomize('')"), "");
}

} // namespace
} // namespace tarn::test
