/*
 * Checks how a reader turns lines into a map of texts: a key line, a "{" line, the lines of text,
 * and a "}" line that stores them joined by newlines. The table cases pass lines directly through
 * read() and compare the whole resulting map. The later tests write real files into a temporary
 * folder and go through readFolder(), which covers state kept between files, the size bound and a
 * folder that does not exist.
 */
#include "ui/TextEntryReader.h"

#include "base/hexception.h"
#include "base/hfbase.h"
#include "tests/ui/ResourceFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace
{

using Texts = stratum::Map<stratum::String, stratum::String>;

// The reader fills the map it was constructed with, so the result is taken from texts and not from
// the reader.
Texts read(const harray<stratum::String>& lines)
{
    Texts texts;
    lumenui::TextEntryReader reader(texts);
    reader.readLines(lines);
    return texts;
}

struct EntryCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    harray<stratum::String> lines;
    std::map<std::string, std::string> expected;
};

class TextEntryLines : public testing::TestWithParam<EntryCase>
{
};

TEST_P(TextEntryLines, GiveTheseTexts)
{
    Texts texts = read(GetParam().lines);
    std::map<std::string, std::string> actual;
    for (const auto& [key, text] : texts)
    {
        actual[key] = text;
    }
    // Comparing whole maps also fails on a key that should not have been stored.
    EXPECT_EQ(actual, GetParam().expected);
}

// Only a line that is exactly "{" opens a block and only exactly "}" closes one; " {" outside a
// block is taken as a key, and "} " inside one is text. A comment or blank line outside a block
// empties the current key, and a block under an empty key stores nothing. The key outlives its
// block, so a second block straight after replaces the first text.
INSTANTIATE_TEST_SUITE_P(
    Entries, TextEntryLines,
    testing::Values(
        EntryCase{"MultiLine", {"title", "{", "Hello", "World", "}"}, {{"title", "Hello\nWorld"}}},
        EntryCase{"EmptyBlock", {"empty", "{", "}"}, {{"empty", ""}}},
        EntryCase{"CommentBeforeKey", {"# comment", "greeting", "{", "Hi", "}"}, {{"greeting", "Hi"}}},
        EntryCase{"CommentEmptiesKey", {"greeting", "# note", "{", "Hi", "}"}, {}},
        EntryCase{"BlankLineEmptiesKey", {"greeting", "", "{", "Hi", "}"}, {}},
        EntryCase{"SecondBlockOverwrites", {"a", "{", "one", "}", "{", "two", "}"}, {{"a", "two"}}},
        EntryCase{"KeyTrimmedBeforeComment", {"  name  # the player's name", "{", "Ann", "}"}, {{"name", "Ann"}}},
        EntryCase{"HashInValueIsText", {"k", "{", "# not a comment", "}"}, {{"k", "# not a comment"}}},
        EntryCase{"OpenBraceInValueIsText", {"k", "{", "{", "}"}, {{"k", "{"}}},
        EntryCase{"CloseBraceAsKey", {"}", "{", "x", "}"}, {{"}", "x"}}},
        EntryCase{"LaterKeyOverwrites", {"k", "{", "1", "}", "k", "{", "2", "}"}, {{"k", "2"}}},
        EntryCase{"IndentedBraceIsKey", {"k", " {", "x", "}"}, {}},
        EntryCase{"CloseBraceWithATrailingBlankRunsOnOverTheNextEntry",
                  {"a", "{", "one", "} ", "b", "{", "two", "}"},
                  {{"a", "one\n} \nb\n{\ntwo"}}},
        EntryCase{"ByteOrderMarkDropped", {"\xEF\xBB\xBFkey", "{", "v", "}"}, {{"key", "v"}}},
        EntryCase{"NonAsciiFirstKeyKept", {"\xC3\xA9t\xC3\xA9", "{", "summer", "}"}, {{"\xC3\xA9t\xC3\xA9", "summer"}}}),
    [](const testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

TEST(TextEntryReader, StateCarriesAcrossFilesOfAFolder)
{
    tarn::test::ResourceFolder temp;
    // Listing order is by name: "a" ends inside a block that "b" closes; "c" overrides a key of "a".
    temp.write("texts/a.txt", "first\n{\nline one");
    temp.write("texts/b.txt", "line two\n}\nsecond\r\n{\r\nx\r\n}\r\n");
    temp.write("texts/c.txt", "\xEF\xBB\xBFsecond\n{\ny\n}\n");
    Texts texts;
    lumenui::TextEntryReader reader(texts);
    reader.readFolder("texts");
    // Two entries means that "second" from b.txt, with its carriage return, and from c.txt, behind
    // a byte order mark, came out as the same key.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts["first"], "line one\nline two");
    EXPECT_EQ(texts["second"], "y");
}

// A texts file past the bound on whole reads (sparse: it costs no disk) fails the load, naming the file and its size,
// before any of it is read.
TEST(TextEntryReader, AFilePastTheBoundFailsTheLoadWithItsNameAndSize)
{
    tarn::test::ResourceFolder temp;
    temp.write("texts/a.txt", "first\n{\nx\n}\n");
    // The bound is 67108864 bytes, so this is the smallest size that is refused and the one the
    // message must state.
    std::filesystem::resize_file(temp.path("texts/a.txt"), stratum::kMaxWholeFileBytes + 1);
    Texts texts;
    lumenui::TextEntryReader reader(texts);
    try
    {
        reader.readFolder("texts");
        ADD_FAILURE() << "read past the bound";
    }
    catch (const stratum::_FileTooLargeException& e)
    {
        EXPECT_TRUE(e.getMessage().contains("texts/a.txt' is not read: it holds 67108865 bytes")) << e.getMessage();
    }
    // The file starts with a complete entry, so an empty map shows that not even its beginning was
    // parsed.
    EXPECT_TRUE(texts.empty());
}

// An exception from readFolder() would fail this test too, so a missing folder has to be passed
// over quietly.
TEST(TextEntryReader, MissingFolderGivesNoTexts)
{
    tarn::test::ResourceFolder temp;
    Texts texts;
    lumenui::TextEntryReader reader(texts);
    reader.readFolder("missing");
    EXPECT_TRUE(texts.empty());
}

} // namespace
