/*
 * Runs text keys through FormattedTextKey::evaluate and compares both the resulting text and the
 * exact log lines. The evaluator gets its texts through two callbacks, one that returns the text
 * of a key and one that tells whether the key exists, so no real text store is needed. A table of
 * keys covers plain keys, formatted keys and the malformed ones. Two further tests push the number
 * of arguments and their total length to the limits and just past them, counting lookups to show
 * how early a key is refused.
 */
#include "ui/FormattedTextKey.h"

#include "tests/base/LogCapture.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

// "a" and "pair" hold placeholders themselves. %f fills these from the arguments that follow,
// whereas %s inserts the text untouched: "{%f}a b" gives "Level Forest", but "{%s}a" gives "Level
// %s".
const std::map<std::string, std::string> texts = {
    {"a", "Level %s"}, {"b", "Forest"}, {"x", "X"}, {"y", "Y"}, {"z", "Z"}, {"pair", "%s-%s"}};

// A missing key yields an error text instead of a failure, and that text becomes the result of the
// evaluation. The warning about the key depends on the second callback.
lumenui::FormattedTextKey makeEvaluator()
{
    return lumenui::FormattedTextKey(
        [](const stratum::String& key) -> stratum::String
        {
            auto found = texts.find(key);
            return found != texts.end() ? stratum::String(found->second) : "ERROR: Text '" + key + "' not found!";
        },
        [](const stratum::String& key) { return texts.count(key) > 0; });
}

struct KeyCase
{
    // Becomes the last part of the test's name, so it must be unique and consist of letters and
    // digits.
    const char* name;
    const char* key;
    const char* expected;
    // The log lines, in order, as "[tag] text"; empty when nothing may be logged.
    std::vector<std::string> log;
};

class FormattedKeys : public testing::TestWithParam<KeyCase>
{
};

TEST_P(FormattedKeys, EvaluateAndLog)
{
    // Must exist before the evaluation, or its log lines would be missed.
    tarn::test::LogCapture recorder;
    EXPECT_EQ(makeEvaluator().evaluate(GetParam().key), GetParam().expected);
    const harray<stratum::String> lines = recorder.lines();
    std::vector<std::string> logged(lines.begin(), lines.end());
    // The whole list is compared, so an additional line fails the case just as a missing one does.
    EXPECT_EQ(logged, GetParam().log);
}

// In "{%f %s}pair x y z", %f takes "pair", whose "%s-%s" uses up x and y to make "X-Y"; %s is left
// with z, giving "X-Y Z". Words are looked up as keys, while text in braces is taken literally.
// When formatting fails the key comes back unchanged, with one line for the reason and, if the
// format could be read at all, a second for the context. A brace in a key that does not start with
// one gives the "Malformed" text instead.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormattedKeys,
    testing::Values(
        KeyCase{"PlainKey", "b", "Forest", {}},
        KeyCase{"MissingPlainKey", "nope", "ERROR: Text 'nope' not found!",
                {"[lumenui] WARNING: Text key 'nope' does not exist!"}},
        KeyCase{"EmptyKey", "", "ERROR: Text '' not found!", {"[lumenui] WARNING: Text key '' does not exist!"}},
        KeyCase{"FormatArgumentExpands", "{%f}a b", "Level Forest", {}},
        KeyCase{"LiteralGroupAndKeyText", "{%s: %s}a {7 of 9}", "Level %s: 7 of 9", {}},
        KeyCase{"DoublePercentCollapses", "{100%%}", "100%", {}},
        KeyCase{"DoublePercentInArgumentCollapses", "{%s}{50%%}", "50%", {}},
        KeyCase{"FormatArgumentTakesFollowingArguments", "{%f %s}pair x y z", "X-Y Z", {}},
        KeyCase{"ExtraArgumentsIgnored", "{%s}{one} {two}", "one", {}},
        KeyCase{"ArgumentsTrimmed", "{<%s>}   {v}   ", "<v>", {}},
        KeyCase{"NonAsciiFormat", "{\xC3\xA9%s}{\xC3\xBC}", "\xC3\xA9\xC3\xBC", {}},
        KeyCase{"NoClosingBrace", "{%s", "{%s", {"[lumenui] ERROR: Could not parse formatted key '{%s'."}},
        KeyCase{"UnsupportedPlaceholder", "{%d}b", "{%d}b",
                {"[lumenui] ERROR: Unsupported formatting '%d'!",
                 "[lumenui] - while preprocessing format: '%d' with args 'b'."}},
        KeyCase{"NotEnoughArguments", "{%s %s}b", "{%s %s}b",
                {"[lumenui] ERROR: Not enough args!", "[lumenui] - while preprocessing format: '%s %s' with args 'b'."}},
        KeyCase{"FormatArgumentLacksArguments", "{%f}pair x", "{%f}pair x",
                {"[lumenui] ERROR: Not enough args!", "[lumenui] - while preprocessing format: '%f' with args 'pair x'."}},
        KeyCase{"BadPlaceholderInFormatArgument", "{%f}{%d}", "{%f}{%d}",
                {"[lumenui] ERROR: Unsupported formatting '%d'!",
                 "[lumenui] - while preprocessing format: '%f' with args '{%d}'."}},
        KeyCase{"TrailingPercent", "{%}", "{%}",
                {"[lumenui] ERROR: Last character is '%'!", "[lumenui] - while preprocessing format: '%' with args ''."}},
        KeyCase{"NotEnoughAfterExpansion", "{%f}a", "{%f}a",
                {"[lumenui] ERROR: Not enough args!", "[lumenui] - while preprocessing format: '%f' with args 'a'."}},
        KeyCase{"PlaceholderInsideArgumentText", "{%s}a", "Level %s", {}},
        KeyCase{"UnclosedGroup", "{%s}{lit", "{%s}{lit",
                {"[lumenui] ERROR: '{' without '}' or '}' without '{'.",
                 "[lumenui] - while processing args: '%s' with args '{lit'."}},
        KeyCase{"CloseBeforeOpen", "{%s}}x{", "{%s}}x{",
                {"[lumenui] ERROR: '}' before '{'.", "[lumenui] - while processing args: '%s' with args '}x{'."}},
        KeyCase{"BraceNotFirst", "ab{x}", "Malformed formatted text key 'ab{x}'!",
                {"[lumenui] ERROR: Malformed formatted text key 'ab{x}'!"}},
        KeyCase{"LoneClosingBrace", "ab}", "Malformed formatted text key 'ab}'!",
                {"[lumenui] ERROR: Malformed formatted text key 'ab}'!"}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// A key takes at most FormattedTextKey::MAX_ARGUMENTS arguments, words and groups alike; one more is refused with
// the key given back, before any of its texts is looked up.
TEST(FormattedKeyBound, ArgumentsPastTheBoundAreRefused)
{
    const int bound = lumenui::FormattedTextKey::MAX_ARGUMENTS;
    // Pins the value, because the message expected below spells the number out.
    ASSERT_EQ(bound, 100000);
    std::string words;
    std::string groups;
    for (int i = 0; i < bound; ++i)
    {
        words += "b ";
        groups += "{g}";
    }
    // Each list is tried exactly at the bound and with one argument more. In the mixed keys, bound
    // characters of "b " are 50000 words and 3 * bound / 2 characters of "{g}" are 50000 groups,
    // 100000 together.
    struct Case
    {
        std::string key;
        bool refused;
    } cases[] = {
        {"{%s %s}" + words, false},
        {"{%s %s}" + words + "x", true},
        {"{%s %s}" + groups, false},
        {"{%s %s}" + groups + "{h}", true},
        {"{%s %s}" + words.substr(0, bound) + groups.substr(0, 3 * bound / 2), false},
        {"{%s %s}" + words.substr(0, bound) + groups.substr(0, 3 * bound / 2) + "x", true},
    };
    for (const Case& c : cases)
    {
        int lookups = 0;
        const lumenui::FormattedTextKey evaluator(
            [&lookups](const stratum::String& key) -> stratum::String
            {
                ++lookups;
                return key == "b" ? "Forest" : "?";
            },
            [](const stratum::String&) { return true; });
        tarn::test::LogCapture recorder;
        const stratum::String result = evaluator.evaluate(c.key.c_str());
        const harray<stratum::String> lines = recorder.lines();
        if (c.refused)
        {
            EXPECT_EQ(result, c.key.c_str());
            EXPECT_EQ(lookups, 0);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0], "[lumenui] ERROR: A formatted text key takes at most 100000 arguments!");
        }
        else
        {
            // "{%s %s}" fills indices 0 to 6, so index 7 is where the first argument starts. A
            // brace there means literal groups; otherwise the first two arguments are the word b.
            // The remaining arguments are ignored.
            EXPECT_EQ(result, c.key[7] == '{' ? "g g" : "Forest Forest");
            EXPECT_TRUE(lines.empty());
        }
    }
}

// A word naming a long text is copied each time it stands: the arguments' characters together are bounded, so a
// short key cannot build gigabytes; the lookups stop at the first argument past the bound.
TEST(FormattedKeyBound, ArgumentsOfMoreCharactersThanTheBoundAreRefused)
{
    const int bound = lumenui::FormattedTextKey::MAX_ARGUMENT_CHARACTERS;
    // Four of these just fit within the bound and a fifth goes past it.
    const std::string quarter(bound / 4, 'a');
    // 50000 copies stay below the limit on the number of arguments, so that only the character
    // limit can refuse the key.
    for (const int copies : {4, 5, 50000})
    {
        SCOPED_TRACE(copies);
        std::string key = "{";
        std::string words;
        for (int i = 0; i < copies; ++i)
        {
            key += "%s";
            words += " long";
        }
        key += "}" + words;
        int lookups = 0;
        const lumenui::FormattedTextKey evaluator(
            [&](const stratum::String&) -> stratum::String
            {
                ++lookups;
                return quarter.c_str();
            },
            [](const stratum::String&) { return true; });
        tarn::test::LogCapture recorder;
        const stratum::String result = evaluator.evaluate(key.c_str());
        if (copies == 4)
        {
            EXPECT_EQ(result.size(), quarter.size() * 4);
            EXPECT_TRUE(recorder.lines().empty());
        }
        else
        {
            EXPECT_EQ(result, key.c_str());
            // The fifth text has to be fetched before its length can count, and then the work
            // stops: five lookups, for 5 copies as for 50000.
            EXPECT_EQ(lookups, 5);
            ASSERT_FALSE(recorder.lines().empty());
            EXPECT_EQ(recorder.lines()[0], stratum::format("[lumenui] ERROR: The arguments of a formatted text key "
                                                           "hold more than %d characters!",
                                                           bound));
        }
    }
}

} // namespace
