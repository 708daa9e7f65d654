// Tests for stratum::String, format/vformat and the UTF-8/16/32 conversions.
#include "base/hstring.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/hthread.h"
#include "tests/base/CommaLocale.h"

using stratum::String;
using stratum::UnicodeString;

namespace
{
// Copies the parts into standard strings so that they can be compared with a braced list and
// printed by a failing expectation.
std::vector<std::string> plain(const harray<String>& parts)
{
    return std::vector<std::string>(parts.begin(), parts.end());
}

// Builds a String with a zero byte inside, which a plain literal cannot give: withZero("ab", "cd")
// holds five bytes, a, b, zero, c, d. The zero goes in by push_back because += '\0' adds nothing
// to a String.
String withZero(const char* before, const char* after)
{
    String s = before;
    s.push_back('\0');
    s.append(after);
    return s;
}

// Passes only when the action throws std::out_of_range with exactly this message. An exception of
// another type is not caught here and fails the calling test.
void expectOutOfRange(const std::function<void()>& action)
{
    try
    {
        action();
        // FAIL returns from this helper alone, so the calling test goes on with its next check.
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ("invalid string position", e.what());
    }
}
} // namespace

TEST(StringConstruction, NumbersAndCharacters)
{
    EXPECT_EQ("-3", std::string(String(-3)));
    EXPECT_EQ("1.500000", std::string(String(1.5f)));
    // A zero character on its own makes a String of one byte, while the += operator ignores the
    // same character.
    EXPECT_EQ(1u, String('\0').size());
    EXPECT_EQ("x", std::string(String('x')));
    EXPECT_EQ("ab", std::string(String("abcd", 2)));
    EXPECT_TRUE(String().empty());

    String s;
    // The result of the assignment expression is what gets converted, so these lines also check
    // that operator= hands back the String with its new value.
    EXPECT_EQ("42", std::string(s = 42));
    EXPECT_EQ("-0.250000", std::string(s = -0.25f));
    EXPECT_EQ("a", std::string(s = 'a')); // a character is text, not its code
    EXPECT_EQ("text", std::string(s = "text"));
}

TEST(StringConstruction, AssignmentOfStringStopsAtZero)
{
    const String source = withZero("ab", "cd");
    const String copy(source);
    EXPECT_EQ(5u, copy.size()); // copy construction keeps everything
    String assigned;
    assigned = source;
    EXPECT_EQ("ab", std::string(assigned));
    String moved;
    // The right side is a temporary here, so an assignment that merely took over its contents
    // would keep all four bytes. The text must still end before the zero.
    moved = withZero("xy", "z");
    EXPECT_EQ("xy", std::string(moved));
}

TEST(StringConcatenation, ZeroCharacterAndStringOperands)
{
    String s = "ab";
    // The two operators differ on a zero character: += leaves the size at 2, while + gives a
    // String of 3 bytes.
    s += '\0';
    EXPECT_EQ(2u, s.size());
    EXPECT_EQ(3u, (s + '\0').size());
    // With a String on the right, += reads up to its zero byte, so only the c is added and ab
    // becomes abc.
    s += withZero("c", "d");
    EXPECT_EQ("abc", std::string(s));
    EXPECT_EQ(5u, (String("ab") + withZero("c", "d")).size()); // + takes the whole other String
    EXPECT_EQ("pre-ab", std::string("pre-" + String("ab")));
    EXPECT_EQ("abcd", std::string(String("ab") + "cd"));
    String self = "ha";
    // Source and target are the same object, so the append must not lose or re-read its source
    // while the target grows.
    self += self;
    EXPECT_EQ("haha", std::string(self));
}

TEST(StringComparison, ZeroTerminatedAndUnsignedOrder)
{
    // Equality looks no further than the first zero byte: a, b, zero, x equals ab.
    EXPECT_TRUE(withZero("ab", "x") == String("ab"));
    EXPECT_TRUE(withZero("ab", "x") == "ab");
    EXPECT_TRUE(String("ab") != "abc");
    EXPECT_TRUE(String("abc") != String("ab"));
    // The cast selects the comparison with a C string. A null pointer compares as unequal and is
    // not read.
    EXPECT_FALSE(String("ab") == static_cast<const char*>(nullptr));
    // The order goes by byte value, not by alphabet: B is 0x42 and a is 0x61.
    EXPECT_TRUE(String("B") < String("a"));
    EXPECT_TRUE(String("a") < String("aa"));
    // As a signed char 0xC3 would be -61 and sort before z, which is 0x7A.
    EXPECT_TRUE(String("z") < String("\xC3\xA4")); // bytes compare unsigned
    // Up to the zero byte both sides are the same text, so neither is less than the other.
    EXPECT_FALSE(withZero("a", "b") < String("a"));
    EXPECT_TRUE(withZero("ab", "x") == std::string("ab"));
    EXPECT_TRUE(std::string("ab") == withZero("ab", "x"));
    EXPECT_TRUE(String("ab") != std::string("abc"));
}

TEST(StringSearch, PrefixSuffixContains)
{
    struct Case
    {
        const char* text;
        const char* probe;
        bool starts, ends, contains;
    };
    // The empty probe is a prefix, a suffix and a part of each text, the empty text included. A
    // probe longer than the text, such as hello! against hello, must give false for all three.
    const Case cases[] = {
        {"hello", "", true, true, true},      {"hello", "he", true, false, true},
        {"hello", "lo", false, true, true},   {"hello", "hello!", false, false, false},
        {"hello", "ell", false, false, true}, {"", "", true, true, true},
        {"lo", "hello", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.probe);
        EXPECT_EQ(c.starts, String(c.text).startsWith(c.probe));
        EXPECT_EQ(c.ends, String(c.text).endsWith(c.probe));
        EXPECT_EQ(c.contains, String(c.text).contains(c.probe));
        EXPECT_EQ(c.contains, String(c.text).contains(String(c.probe)));
    }
}

TEST(StringNumbers, NumberAndHexTests)
{
    // isNumber checks the form only: an optional leading minus, digits and at most one point. It
    // does not ask for a digit, so "-" and "." pass, and it refuses signs, blanks and exponents
    // that toFloat can read.
    const std::map<std::string, bool> numbers = {{"-", true},      {".", true},   {"12", true},   {"-1.5", true},
                                                 {"1.2.3", false}, {"+1", false}, {"1e5", false}, {"", false},
                                                 {"--1", false},   {" 1", false}};
    for (const auto& [text, expected] : numbers)
    {
        EXPECT_EQ(expected, String(text).isNumber()) << text;
    }
    // Both letter cases count as hex digits, but the 0x prefix does not, and an empty text is not
    // hex.
    const std::map<std::string, bool> hex = {
        {"0x1F", false}, {"1f", true}, {"ABCdef09", true}, {"", false}, {"g", false}};
    for (const auto& [text, expected] : hex)
    {
        EXPECT_EQ(expected, String(text).isHex()) << text;
    }
}

// Floats turn into text and back exactly as printf's "%f" and sscanf's "%f" do, on the edges (ties of the sixth
// decimal, negative values rounding to zero, the limits of the short ways) and on a spread of random values.
TEST(StringNumbers, FloatTextMatchesTheCLibrary)
{
    // The longest finite float has 39 digits before the point; with sign, point and six decimals
    // that is 47 characters, well within the buffer.
    const auto printed = [](float f)
    {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "%f", f);
        return std::string(buffer);
    };
    // Text that sscanf cannot convert counts as zero, which is also what toFloat has to return for
    // it.
    const auto scanned = [](const std::string& text)
    {
        float value = 0.0f;
        return std::sscanf(text.c_str(), "%f", &value) == 1 ? value : 0.0f;
    };
    // Comparing the bytes tells -0 from 0, which == would call equal.
    const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; };
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-7f, -1e-7f, 5e-7f, -5e-7f, 0.0000005f,
                                 0.1f, 0.2f, 0.3f, 1.0f / 3.0f, 2.5e-6f, 123456789.0f, 999999999.0f, 1e9f, 1.0e9f + 64.0f,
                                 -1e9f, 3.4e38f, -3.4e38f, 1e-45f, std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(), 0.0000015f, 0.0000025f, 1.0000005f};
    // The fixed seed brings the same values back on each run with the same library, so a failure
    // can be repeated.
    std::mt19937 random(46);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 20000; ++i)
    {
        std::uint32_t raw = bits(random);
        float f;
        // Taking random bits as a float spreads the values over all exponents, and lets
        // infinities, NaNs and denormals come up.
        std::memcpy(&f, &raw, sizeof(f));
        values.push_back(f);
        // Values of the sizes scenes use, with few or many decimals.
        values.push_back(static_cast<float>(static_cast<int>(raw % 4000000) - 2000000) / 1000.0f);
        // Multiples of 1e-7 below 0.01 have a digit after the sixth decimal, so printing must
        // round. A remainder of 25 gives about 0.0000025, next to a tie.
        values.push_back(static_cast<float>(raw % 100000) * 1e-7f);
    }
    for (float f : values)
    {
        const std::string text = printed(f);
        // ASSERT ends the test at the first difference; with some 60000 values, one wrong rounding
        // rule could otherwise flood the output.
        ASSERT_EQ(text, std::string(String(f))) << "bits of " << text;
        String assigned;
        assigned = f;
        ASSERT_EQ(text, std::string(assigned));
        // Infinities and NaN are left out of the way back, since a NaN's text does not carry its
        // bits. The list below reads "inf" and "nan" instead.
        if (std::isfinite(f))
        {
            ASSERT_TRUE(same(scanned(text), String(text).toFloat())) << text;
        }
    }
    // These texts cover partial reads (3px gives 3, and 1,5 gives 1), hex (0x10 gives 16),
    // overflow (1e40) and underflow (1e-50). The 39-digit number lies halfway between the largest
    // float and 2^128, and 16777217 is 2^24 + 1, halfway between two floats, so both test how ties
    // round.
    const char* const texts[] = {"12.5",  "-3",     "0.1",    "-0",  "-0.0", ".5",    "5.",     "-.5",  "007",
                                 "1e2",   " 4",     "+4",     "0x10", "3px", "px",    "",       "-",    ".",
                                 "1.2.3", "1,5",    "nan",    "inf",  "-inf", "1e40",  "-1e40", "1e-50",
                                 "0.00000000000000000000000000000000000000000001",
                                 "340282356779733661637539395458142568448", "16777217", "0.30000001192092896"};
    for (const char* text : texts)
    {
        const float expected = scanned(text);
        const float got = String(text).toFloat();
        // Two NaNs may differ in their bits and still be right, so they are accepted apart from
        // the byte comparison.
        EXPECT_TRUE(same(expected, got) || (std::isnan(expected) && std::isnan(got)))
            << "'" << text << "': " << expected << " against " << got;
    }
}

// floatTextValue gives, without text, the float that String(f) reads back as, bit for bit (the sign of zero too),
// or declines where only the text can tell: on the edges of the six decimals and on a spread of random values.
TEST(StringNumbers, FloatTextValueIsWhatTheTextReadsBack)
{
    const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; };
    // Near 10^9 floats are 64 apart, so 999999936 is the last one below the limit where an answer
    // is required, and 1e9 is the first that may be declined.
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-7f, -1e-7f, 4e-7f, -4e-7f, 5e-7f, -5e-7f,
                                 0.0000015f, 0.0000025f, -0.0000025f, 1.0000005f, 2.5e-6f, 0.1f, 0.3f, 1.0f / 3.0f,
                                 -2.0f / 3.0f, 1234.5678f, 131071.99f, 262144.03f, 8388607.5f, 16777217.0f,
                                 123456789.0f, 999999936.0f, -999999936.0f, 1e9f, -1e9f, 3.4e38f, 1e-45f,
                                 std::numeric_limits<float>::min(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(46);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 100000; ++i)
    {
        const std::uint32_t raw = bits(random);
        float f;
        std::memcpy(&f, &raw, sizeof(f));
        values.push_back(f);
        values.push_back(static_cast<float>(static_cast<int>(raw % 4000000) - 2000000) / 1000.0f);
        // Steps of 1e-7 between -0.1 and 0.1 put the rounding of the sixth decimal to the test for
        // both signs.
        values.push_back(static_cast<float>(static_cast<int>(raw % 2000001) - 1000000) * 1e-7f);
        // The whole part is below 10^9 as an integer but can round up to 1e9 as a float, so a few
        // of these values may be declined.
        values.push_back(static_cast<float>(raw % 1000000000u) + static_cast<float>(raw % 1000) * 1e-3f);
    }
    // Each round adds four values. The last three are nearly all below 10^9, which gives close to
    // 300000 answers, and about 61 percent of the random bit patterns add some 61000 more, so the
    // threshold checked at the end has room.
    int answered = 0;
    for (float f : values)
    {
        float value = 0.0f;
        // A true result means that value was filled in; false means the function declined. The
        // check on a declined value is written as "not less than" so that NaN, for which each such
        // comparison is false, passes along with the infinities and large values.
        if (stratum::floatTextValue(f, value))
        {
            ASSERT_TRUE(same(String(f).toFloat(), value)) << std::string(String(f)) << " read as " << value;
            ++answered;
        }
        else
        {
            // Only the sizes the short way leaves to printf may be declined.
            ASSERT_FALSE(std::fabs(f) < 1e9f) << std::string(String(f));
        }
    }
    // Most random bit patterns are below 10^9 in size; all the scene-sized ones are.
    EXPECT_GT(answered, 300000);
}

// toInt and parseHex read the forms datasets write without the C library; every text reads as "%d" / "%X" would.
TEST(StringNumbers, IntAndHexTextMatchTheCLibrary)
{
    // Besides plain numbers the list holds values just past the int range, nine hex digits where
    // 32 bits hold eight, and texts with trailing characters. For the overflowing ones the
    // expected value is whatever sscanf gives on this platform.
    const std::vector<std::string> texts = {"", "-", "0", "-0", "7", "-7", "0012", "123456789", "-123456789",
                                            "1234567890", "2147483647", "-2147483648", "2147483648", "99999999999",
                                            " 12", "+5", "12abc", "1e3", "3.7", "--1", "ff", "FF", "00ff00",
                                            "DeadBeef", "ffffffff", "123456789", "fffffffff", "0x1f", "g1", "a"};
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        int integer = 0;
        // Where sscanf converts nothing, as for "-" or "ff", the expected integer is zero.
        if (std::sscanf(text.c_str(), "%d", &integer) != 1)
        {
            integer = 0;
        }
        EXPECT_EQ(stratum::String(text.c_str()).toInt(), integer);
        unsigned int hex = 0;
        // "%X" alone would also take leading blanks, a sign or 0x. parseHex gives zero unless the
        // whole text is hex digits, so the expectation asks for that first: "0x1f" fails on its x
        // and gives 0, while "12abc" is read in full.
        bool allHex = !text.empty();
        for (char c : text)
        {
            // The cast matters because isxdigit is undefined for negative char values.
            allHex = allHex && std::isxdigit(static_cast<unsigned char>(c));
        }
        if (!allHex || std::sscanf(text.c_str(), "%X", &hex) != 1)
        {
            hex = 0;
        }
        EXPECT_EQ(stratum::String(text.c_str()).parseHex(), hex);
    }
}

// A script's os.setlocale gives the process a comma for the decimal point; the engine's numbers keep the full stop
// on every thread, in what they write and in what they read.
TEST(StringNumbers, FollowTheCLocaleWhateverTheProcessLocale)
{
    tarn::test::CommaLocale comma;
    ASSERT_TRUE(comma.ready()) << comma.error();
    // A null result would mean that the locale was not set, and the checks below would then prove
    // nothing about the comma.
    ASSERT_NE(std::setlocale(LC_ALL, comma.kName), nullptr);
    char raw[16];
    // This calls the C library directly to show that the comma is in force on this thread before
    // the engine's functions are compared with it.
    std::snprintf(raw, sizeof(raw), "%.1f", 0.5);
    ASSERT_STREQ(raw, "0,5") << "the C library does not follow the locale the test made";

    EXPECT_EQ(stratum::format("%f|%g", 0.5, 3.25), "0.500000|3.25");
    // 1e10 is beyond 10^9, the size from which the text is left to printf, so this covers the way
    // that a comma could reach.
    EXPECT_EQ(std::string(String(1e10f)), "10000000000.000000");
    struct Case
    {
        const char* text;
        float value;
    };
    // The forms beside the plain decimal one, which the C library reads.
    for (const Case& c : {Case{" 2.5", 2.5f}, Case{"2.5e1", 25.0f}, Case{"-0.75x", -0.75f}, Case{"+1.5", 1.5f}})
    {
        EXPECT_EQ(String(c.text).toFloat(), c.value) << c.text;
        float scanned = 0.0f;
        EXPECT_TRUE(stratum::scanFloat(c.text, scanned) && scanned == c.value) << c.text;
        EXPECT_EQ(String(c.text).toDouble(), static_cast<double>(c.value)) << c.text;
    }
    char* end = nullptr;
    const char* const text = "0.125,4";
    // Reading has to stop at the comma, five characters in. A reader that followed the process
    // locale would stop at the full stop instead and return 0.
    EXPECT_EQ(stratum::parseDouble(text, &end), 0.125);
    EXPECT_EQ(end, text + 5);

    // A worker thread's own C library calls.
    static std::string workerText;
    // workerText is static, so the lambda can use it without a capture.
    stratum::Thread worker(
        [](stratum::Thread*)
        {
            char buffer[16];
            std::snprintf(buffer, sizeof(buffer), "%.1f", 0.5);
            workerText = buffer;
        });
    ASSERT_TRUE(worker.start());
    // The join must come before the read below, since workerText is a plain string written by the
    // worker. Its raw snprintf call gives 0.5 where the same call on this thread gave 0,5.
    worker.join();
    EXPECT_EQ(workerText, "0.5");
}

TEST(StringNumbers, Conversions)
{
    EXPECT_EQ(31u, String("1f").parseHex());
    EXPECT_EQ(0xDEADBEEFu, String("deadBEEF").parseHex());
    // One character that is not a hex digit makes the whole result zero; the leading 0 is not read
    // by itself.
    EXPECT_EQ(0u, String("0x1F").parseHex());
    // toInt keeps the number in front and ignores what follows, unlike parseHex.
    EXPECT_EQ(-12, String("-12abc").toInt());
    EXPECT_EQ(0, String("abc").toInt());
    EXPECT_EQ(0, String("").toInt());
    EXPECT_FLOAT_EQ(2.5f, String("2.5").toFloat());
    EXPECT_FLOAT_EQ(0.0f, String("x").toFloat());

    // Only the empty text, "0" and "false" in any letter case are false among these. "no", "00"
    // and a single blank are true, so the text is not read as a number or trimmed first.
    const std::map<std::string, bool> bools = {{"", false},      {"0", false},     {"false", false},
                                               {"FALSE", false}, {"fAlSe", false}, {"no", true},
                                               {"00", true},     {" ", true},      {"1", true}};
    for (const auto& [text, expected] : bools)
    {
        EXPECT_EQ(expected, String(text).toBool()) << "'" << text << "'";
    }
}

TEST(StringShape, CaseReverseTrim)
{
    EXPECT_EQ("abc\xC3\x84z", std::string(String("AbC\xC3\x84Z").lowerCase())); // only ASCII letters change
    EXPECT_EQ("ABC\xC3\xA4Z", std::string(String("abc\xC3\xA4z").upperCase()));
    // Reversal goes byte by byte, so the euro sign E2 82 AC comes out as AC 82 E2, which is no
    // longer valid UTF-8. The expected literal is split because b and a are hex digits and would
    // be taken into the \xE2 escape.
    EXPECT_EQ("\xAC\x82\xE2"
              "ba",
              std::string(String("ab\xE2\x82\xAC").reversed()));

    struct Case
    {
        const char* text;
        char ch;
        const char* left;
        const char* right;
        const char* both;
    };
    // A text made only of the trimmed character becomes empty from either side. Trimming '\0'
    // removes nothing.
    const Case cases[] = {
        {"  a b  ", ' ', "a b  ", "  a b", "a b"}, {"    ", ' ', "", "", ""},          {"", ' ', "", "", ""},
        {"xxaxx", 'x', "axx", "xxa", "a"},         {"abc", '\0', "abc", "abc", "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.left, std::string(String(c.text).trimmedLeft(c.ch)));
        EXPECT_EQ(c.right, std::string(String(c.text).trimmedRight(c.ch)));
        EXPECT_EQ(c.both, std::string(String(c.text).trimmed(c.ch)));
    }
}

TEST(StringShape, Replaced)
{
    struct Case
    {
        const char* text;
        const char* what;
        const char* with;
        const char* expected;
    };
    // Matches are taken from the left without overlap, so aaa with aa replaced by b gives ba.
    // Inserted text is not searched again, or replacing a by aa would never end. An empty pattern
    // leaves the text as it is.
    const Case cases[] = {
        {"aaa", "aa", "b", "ba"}, {"abd", "", "x", "abd"},  {"a.b.c", ".", "::", "a::b::c"},
        {"abab", "ab", "", ""},   {"xyz", "q", "r", "xyz"}, {"aa", "a", "aa", "aaaa"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const String text = c.text;
        // The four calls cover each mix of C string and String arguments, which must agree.
        EXPECT_EQ(c.expected, std::string(text.replaced(c.what, c.with)));
        EXPECT_EQ(c.expected, std::string(text.replaced(String(c.what), c.with)));
        EXPECT_EQ(c.expected, std::string(text.replaced(c.what, String(c.with))));
        EXPECT_EQ(c.expected, std::string(text.replaced(String(c.what), String(c.with))));
    }
}

TEST(StringSubstrings, SubstringSliceCharAt)
{
    const String s = "abcdef";
    EXPECT_EQ("cd", std::string(s.substring(2, 2)));
    // A count of -1 means up to the end.
    EXPECT_EQ("cdef", std::string(s.substring(2, -1)));
    // A start equal to the size is still valid and gives an empty text; one position further
    // throws.
    EXPECT_EQ("", std::string(s.substring(6, 3)));
    EXPECT_EQ("ab", std::string(withZero("ab", "cd").substring(0, -1))); // read up to the first zero byte
    expectOutOfRange([&] { (void)s.substring(7, 1); });
    expectOutOfRange([&] { (void)s.substring(-1, 1); });

    struct Case
    {
        int start, count;
        const char* expected;
    };
    // The rows agree with this rule: a negative count becomes size + 1 + count, measured from the
    // start and cut at the end of the text. For abcdef, -2 becomes 5, giving abcde from 0 but all
    // four remaining characters from 2. Where the sum is still negative, as for -10, the slice
    // runs to the end.
    const Case slices[] = {{0, -1, "abcdef"}, {0, -2, "abcde"}, {2, -2, "cdef"}, {1, 2, "bc"}, {0, -10, "abcdef"}};
    for (const Case& c : slices)
    {
        EXPECT_EQ(c.expected, std::string(s.slice(c.start, c.count))) << c.start << "," << c.count;
    }
    expectOutOfRange([&] { (void)s.slice(9, -1); });

    EXPECT_EQ("f", std::string(s.charAt(5)));
    // charAt(size) throws, unlike substring, which accepts that position.
    expectOutOfRange([&] { (void)s.charAt(6); });
}

TEST(StringUtf8, LengthSubstringCodePoint)
{
    const String s = "a\xE2\x82\xAC"
                     "b"; // a, euro sign, b
    // The text has five bytes but three characters, because the euro sign takes three bytes.
    EXPECT_EQ(3, s.utf8Length());
    EXPECT_EQ("\xE2\x82\xAC", std::string(s.utf8Substring(1, 1)));
    EXPECT_EQ("\xE2\x82\xAC"
              "b",
              std::string(s.utf8Substring(1, 10)));
    // A character position past the end gives an empty text, where the byte-based substring would
    // throw.
    EXPECT_EQ("", std::string(s.utf8Substring(5, 1)));
    int length = 0;
    // codePointAt takes a byte offset, not a character index: the euro sign is at 1 and the b at
    // 4. The length pointer receives the bytes used and may be null.
    EXPECT_EQ(0x20ACu, s.codePointAt(1, &length));
    EXPECT_EQ(3, length);
    EXPECT_EQ(0x62u, s.codePointAt(4, nullptr));

    // A sequence cut short by the end of the text is one character and reads nothing beyond the text.
    const String cut = "a\xE2\x82";
    EXPECT_EQ(2, cut.utf8Length());
    // The missing third byte counts as zero bits: E2 gives 0x2000 and 82 gives 0x02 << 6 = 0x80,
    // together 0x2080. The reported length covers only the two bytes that exist.
    EXPECT_EQ(0x2080u, cut.codePointAt(1, &length));
    EXPECT_EQ(2, length);
    EXPECT_EQ(2u, cut.toUtf32().size());
}

namespace
{
// n is the largest number of cuts, not of parts, and a negative n sets no limit. The expected
// parts stand in text order for both directions.
struct SplitCase
{
    const char* text;
    const char* delimiter;
    int n;
    bool removeEmpty;
    std::vector<std::string> expected;
};
} // namespace

TEST(StringSplit, FromTheLeft)
{
    // With n = 1, a,b,d is cut once and the rest stays whole as b,d. An empty text gives one empty
    // part, or none when empty parts are removed. An empty delimiter makes no cut.
    const SplitCase cases[] = {
        {"a,,b", ",", -1, false, {"a", "", "b"}},
        {"a,,b", ",", -1, true, {"a", "b"}},
        {"a,b,d", ",", 1, false, {"a", "b,d"}},
        {"", ",", -1, false, {""}},
        {"", ",", -1, true, {}},
        {"abd", ",", 0, false, {"abd"}},
        {"a,b,", ",", -1, false, {"a", "b", ""}},
        {"a::b::c", "::", -1, false, {"a", "b", "c"}},
        {"abc", "", -1, false, {"abc"}},
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + c.delimiter + " n=" + std::to_string(c.n));
        EXPECT_EQ(c.expected, plain(String(c.text).split(c.delimiter, c.n, c.removeEmpty)));
        EXPECT_EQ(c.expected, plain(String(c.text).split(String(c.delimiter), c.n, c.removeEmpty)));
        // The overload for a single character can stand in only for delimiters of length one, so
        // the rows with "" and "::" skip it.
        if (std::string(c.delimiter).size() == 1)
        {
            EXPECT_EQ(c.expected, plain(String(c.text).split(c.delimiter[0], c.n, c.removeEmpty)));
        }
    }
}

TEST(StringSplit, FromTheRight)
{
    // The cuts are counted from the end: with n = 2, a/b/e/d keeps a/b together. In aaa the last
    // aa starts at position 1, which leaves a before it and nothing after it; a search from the
    // left would give an empty part first.
    const SplitCase cases[] = {
        {"a.b.d", ".", 1, false, {"a.b", "d"}},
        {"a/b/e/d", "/", 2, false, {"a/b", "e", "d"}},
        {".abd", ".", 1, false, {"", "abd"}},
        {"", ".", 1, false, {""}},
        {"", ".", -1, true, {}},
        {"a.b.d", ".", 0, false, {"a.b.d"}},
        {"a.b.d", ".", -1, false, {"a", "b", "d"}},
        {"a.b.d", ".", 5, false, {"a", "b", "d"}},
        {"a..b.", ".", -1, true, {"a", "b"}},
        {"aaa", "aa", 1, false, {"a", ""}}, // occurrences found backwards may overlap
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + c.delimiter + " n=" + std::to_string(c.n));
        EXPECT_EQ(c.expected, plain(String(c.text).rsplit(c.delimiter, c.n, c.removeEmpty)));
        if (std::string(c.delimiter).size() == 1)
        {
            EXPECT_EQ(c.expected, plain(String(c.text).rsplit(c.delimiter[0], c.n, c.removeEmpty)));
        }
    }
}

TEST(StringSplit, OnceIntoTwo)
{
    String left = "untouched", right = "untouched";
    // split cuts at the first delimiter and rsplit at the last, so any others stay inside the
    // right or the left part.
    EXPECT_TRUE(String("x=1=2").split("=", left, right));
    EXPECT_EQ("x", std::string(left));
    EXPECT_EQ("1=2", std::string(right));
    EXPECT_TRUE(String("a.b.d").rsplit('.', left, right));
    EXPECT_EQ("a.b", std::string(left));
    EXPECT_EQ("d", std::string(right));
    EXPECT_TRUE(String("k::v::w").rsplit("::", left, right));
    EXPECT_EQ("k::v", std::string(left));
    EXPECT_EQ("w", std::string(right));

    // Fresh values show that a failed split returns false and leaves both outputs unchanged.
    left = "L";
    right = "R";
    EXPECT_FALSE(String("abc").split("=", left, right));
    EXPECT_FALSE(String("abc").split('=', left, right));
    EXPECT_FALSE(String("abc").rsplit(".", left, right));
    EXPECT_EQ("L", std::string(left));
    EXPECT_EQ("R", std::string(right));
}

TEST(StringUnicode, EncodeCodePoints)
{
    struct Case
    {
        unsigned int codePoint;
        const char* bytes;
    };
    // Zero encodes to nothing. Beyond the four-byte range the encoder goes on with longer forms:
    // 0x200000 is the first value needing more than 21 bits and takes five bytes, and 0x4000000
    // needs more than 26 and takes six. 0x80000000 no longer fits into 31 bits and gives an empty
    // text.
    const Case cases[] = {
        {0x0, ""},
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x4000000, "\xFC\x84\x80\x80\x80\x80"},
        {0x80000000u, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bytes, std::string(String::fromCodePoint(c.codePoint))) << std::hex << c.codePoint;
    }
    const unsigned int zeroTerminated[] = {0x48, 0x20AC, 0x1F600, 0};
    EXPECT_EQ("H\xE2\x82\xAC\xF0\x9F\x98\x80", std::string(String::fromUtf32(zeroTerminated)));
    EXPECT_EQ("", std::string(String::fromUtf32(nullptr)));
    // The array carries its own length, so the zero in the middle does not end the text; it only
    // adds no byte.
    EXPECT_EQ("ab", std::string(String::fromCodePoints(harray<unsigned int>{0x61, 0, 0x62})));
}

TEST(StringUnicode, DecodeToUtf32)
{
    const String text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ((UnicodeString{0x41, 0xE9, 0x20AC, 0x1F600}), text.toUtf32());
    EXPECT_EQ(std::string(text), std::string(String::fromUtf32(text.toUtf32().c_str())));
    // A stray continuation byte is taken as a four-byte lead, as the lead byte alone decides the length.
    EXPECT_EQ(1u, String("\x80"
                         "abc")
                      .toUtf32()
                      .size());
}

TEST(StringUnicode, WideKeepsCharactersBeyondTheBasicPlane)
{
    struct Case
    {
        const char* utf8;
        std::u16string wide;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},
        {"x\xF4\x8F\xBF\xBFy", std::u16string{u'x', 0xDBFF, 0xDFFF, u'y'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(c.wide, String(c.utf8).toWide());
        EXPECT_EQ(c.utf8, std::string(String::fromWide(c.wide.c_str())));
    }
    // A lone surrogate has no pair to join and is encoded by itself.
    const std::u16string lone{0xD83D, u'a'};
    // D83D splits into the bits 1101, 100000 and 111101, which give the bytes ED, A0 and BD. The a
    // after it is kept as a character of its own.
    EXPECT_EQ("\xED\xA0\xBD"
              "a",
              std::string(String::fromWide(lone.c_str())));
    EXPECT_EQ("", std::string(String::fromWide(nullptr)));
}

// One "0x" before the digits, whatever the C library's own pointer format adds.
TEST(StringFormat, AddressTextIsHexPaddedToThePointerWidth)
{
    // A pointer takes two hex digits per byte and ABCD fills four of them, so with 8-byte pointers
    // 12 zeros remain.
    const std::string padding(sizeof(void*) * 2 - 4, '0');
    EXPECT_EQ("<0x" + padding + "ABCD>", std::string(stratum::addressText(reinterpret_cast<const void*>(0xabcd))));
    EXPECT_EQ("<0x" + padding + "0000>", std::string(stratum::addressText(nullptr)));
}

TEST(StringFormat, FormatsAndLimits)
{
    EXPECT_EQ("a--7-x-1.50", std::string(stratum::format("%s-%d-%c-%.2f", "a", -7, 'x', 1.5)));
    EXPECT_EQ("", std::string(stratum::format("%s", "")));

    // The buffer grows by doubling: lengths around each limit must all come out whole.
    for (int length : {255, 256, 257, 511, 512, 4096, 32767})
    {
        const std::string text(static_cast<std::size_t>(length), 'q');
        EXPECT_EQ(text, std::string(stratum::format("%s", text.c_str()))) << length;
    }
    // 32767 characters is the longest result that comes out. One more gives an empty text, not a
    // shortened one.
    const std::string tooLong(32768, 'q');
    EXPECT_EQ("", std::string(stratum::format("%s", tooLong.c_str())));
}

// A prefix cut for a report never ends inside a character: the bytes of "é" (2), "€" (3) and "😀" (4) go whole or not
// at all.
TEST(StringUnicode, WholeCharacterPrefixNeverSplitsACharacter)
{
    const struct
    {
        std::string text;
        std::size_t maxBytes;
        std::string kept;
    } cases[] = {
        {"abc", 3, "abc"},          {"abc", 10, "abc"},           {"abcd", 2, "ab"},
        {"a\xC3\xA9", 2, "a"},      {"a\xC3\xA9", 3, "a\xC3\xA9"}, {"\xE2\x82\xAC" "b", 2, ""},
        {"x\xF0\x9F\x98\x80", 4, "x"}, {"x\xF0\x9F\x98\x80y", 5, "x\xF0\x9F\x98\x80"}, {"abc", 0, ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.kept, std::string(stratum::wholeCharacterPrefix(c.text, c.maxBytes))) << c.text << " " << c.maxBytes;
    }
}
