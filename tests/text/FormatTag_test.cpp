// Tag grammar: plain text, recorded tags and their byte positions, closing rules, warnings.
#include <gtest/gtest.h>

#include "tests/base/LogCapture.h"
#include "text/FormatTag.h"

using tarn::test::LogCapture;

using scrib::FormatTag;

namespace
{

struct TagCase
{
    const char* text;
    const char* plain;
    std::vector<FormatTag> tags;
};

bool sameTags(const harray<FormatTag>& actual, const std::vector<FormatTag>& expected)
{
    if (actual.size() != static_cast<int>(expected.size()))
    {
        return false;
    }
    for (int i = 0; i < actual.size(); ++i)
    {
        if (actual[i].type != expected[i].type || actual[i].data != expected[i].data ||
            actual[i].start != expected[i].start || actual[i].count != expected[i].count)
        {
            return false;
        }
    }
    return true;
}

std::string describe(const harray<FormatTag>& tags)
{
    std::string result;
    for (const FormatTag& tag : tags)
    {
        result += stratum::format("{%d '%s' %d %d} ", tag.type, tag.data.c_str(), tag.start, tag.count);
    }
    return result;
}

} // namespace

TEST(FormatTag, ParsesTheGrammar)
{
    const std::vector<TagCase> cases = {
        {"plain", "plain", {}},
        {"a[]b", "a[b", {}},
        {"a[c:red]b[/c]c", "abc", {{FormatTag::Color, "red", 1, 7}, {FormatTag::Close, "", 2, 4}}},
        {"[cred]", "", {{FormatTag::Color, "ed", 0, 6}}},
        {"[q]x", "[q]x", {}},
        {"x[c:red", "x[c:red", {}},
        {"[-][c:red][/-]", "[c:red]", {{FormatTag::IgnoreFormatting, "", 0, 3}, {FormatTag::Close, "", 7, 4}}},
        // A run without its closing goes to the end of the text.
        {"[-]a[/c]b", "a[/c]b", {{FormatTag::IgnoreFormatting, "", 0, 3}}},
        {"[f:debug:0.5]a", "a", {{FormatTag::Font, "debug:0.5", 0, 13}}},
        {"[x:2]ab", "ab", {{FormatTag::Scale, "2", 0, 5}}},
        {"[n][s][b]",
         "",
         {{FormatTag::NoEffect, "", 0, 3}, {FormatTag::Shadow, "", 0, 3}, {FormatTag::Border, "", 0, 3}}},
        {"[s:red]a[/s]", "a", {{FormatTag::Shadow, "red", 0, 7}, {FormatTag::Close, "", 1, 4}}},
        // Escapes shift later tags back by the bytes they drop.
        {"[][]a[c:red]b", "[[ab", {{FormatTag::Color, "red", 3, 7}}},
        // A multi-byte character before a tag counts by its bytes.
        {"\xC3\xA9[c:red]x", "\xC3\xA9x", {{FormatTag::Color, "red", 2, 7}}},
        // The letter after '/' closes only the innermost open tag; anything after it is ignored.
        {"[c:red][x:2]a[/xyz][/c]",
         "a",
         {{FormatTag::Color, "red", 0, 7},
          {FormatTag::Scale, "2", 0, 5},
          {FormatTag::Close, "", 1, 6},
          {FormatTag::Close, "", 1, 4}}},
        // Tags never closed stay in force; they are simply recorded.
        {"[c:red]a[s]b", "ab", {{FormatTag::Color, "red", 0, 7}, {FormatTag::Shadow, "", 1, 3}}},
    };
    for (const TagCase& item : cases)
    {
        harray<FormatTag> tags;
        const stratum::String plain = scrib::parseFormatTags(item.text, tags);
        EXPECT_EQ(std::string(item.plain), std::string(plain)) << item.text;
        EXPECT_TRUE(sameTags(tags, item.tags)) << item.text << " gave " << describe(tags);
    }
}

TEST(FormatTag, UnmatchedClosingStaysAndWarns)
{
    LogCapture log;
    harray<FormatTag> tags;
    const stratum::String plain = scrib::parseFormatTags("a[x:2]b[/c]c", tags);
    EXPECT_EQ(std::string("ab[/c]c"), std::string(plain));
    ASSERT_EQ(1, tags.size());
    EXPECT_EQ(FormatTag::Scale, tags[0].type);
    const auto warnings = log.texts(LogCapture::Warning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(std::string("Closing tag that was not opened ('[/c]' in 'a[x:2]b[/c]c')!"), std::string(warnings[0]));
    EXPECT_EQ(std::string("scrib"), std::string(log.entries()[0].tag));
}

// Each unmatched closing tag quoted the whole text in its own warning: 20,000 of them took 35 s to draw once. One
// warning per text, with the count and the text's start.
TEST(FormatTag, ManyUnmatchedClosingTagsGiveOneShortWarning)
{
    LogCapture log;
    harray<FormatTag> tags;
    std::string text = "[b]x[/b]";
    for (int i = 0; i < 40000; ++i)
    {
        text += "[/b]";
    }
    const stratum::String plain = scrib::parseFormatTags(text, tags);
    EXPECT_EQ(plain.size(), 1u + 40000u * 4u);
    EXPECT_EQ(2, tags.size());
    const auto warnings = log.texts(LogCapture::Warning);
    ASSERT_EQ(1u, warnings.size());
    const std::string excerpt = text.substr(0, scrib::kMaxWarningExcerpt) + "...";
    EXPECT_EQ("40000 closing tags that were not opened (the first '[/b]') in '" + excerpt + "'!",
              std::string(warnings[0]));
}

TEST(FormatTag, ClosingInsideIgnoredRunIsText)
{
    LogCapture log;
    harray<FormatTag> tags;
    const stratum::String plain = scrib::parseFormatTags("[c:red][-][/c][/-][/c]", tags);
    EXPECT_EQ(std::string("[/c]"), std::string(plain));
    ASSERT_EQ(4, tags.size());
    EXPECT_EQ(FormatTag::Close, tags[3].type);
    EXPECT_EQ(4, tags[3].start);
    EXPECT_TRUE(log.empty());
}

TEST(FormatTag, AppendsToExistingList)
{
    harray<FormatTag> tags;
    tags.add(FormatTag(FormatTag::Font, "base"));
    scrib::parseFormatTags("[c:red]a", tags);
    ASSERT_EQ(2, tags.size());
    EXPECT_EQ(FormatTag::Font, tags[0].type);
    EXPECT_EQ(FormatTag::Color, tags[1].type);
}
