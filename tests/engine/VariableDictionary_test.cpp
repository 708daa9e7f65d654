// Game variables: values, defaults and listeners, and the checksummed diff file.
#include "engine/VariableDictionary.h"

#include <gtest/gtest.h>

#include "base/hexception.h"
#include "base/hutil.h"
#include "engine/GenericException.h"
#include "tests/DocPage.h"
#include "tests/base/LogCapture.h"
#include "tests/engine/EngineFolders.h"

using tarn::test::LogCapture;
using tarn::test::TempFolder;

namespace
{

// Formats the checksum as the diff header holds it: uppercase hex without leading zeros.
stratum::String crcOf(const std::string& body)
{
    return stratum::format("%X", stratum::crc32(reinterpret_cast<const unsigned char*>(body.data()),
                                                static_cast<unsigned int>(body.size())));
}

class Variables : public ::testing::Test
{
protected:
    // The tests rely on these defaults and on there being three variables: items is empty, score
    // is 0 and zone is north.
    void SetUp() override
    {
        dictionary.create("items", "", true);
        dictionary.create("score", "0", true);
        dictionary.create("zone", "north", true);
    }
    std::string path(const std::string& name = "vars.diff") const { return folder.path(name); }

    TempFolder folder;
    VariableDictionary dictionary;
};

TEST_F(Variables, DiffFileHoldsChangedVariablesInNameOrderUnderTheirChecksum)
{
    // Set before items, so the expected name order cannot come from the order of the calls. The
    // value contains the separator itself, so loading has to split the line at the first one and
    // keep the rest.
    dictionary.get("zone").setValue("south: the cellar", true);
    dictionary.get("items").setValue("key,lamp", true);
    const std::string body = "items: key,lamp\nzone: south: the cellar\n";
    // The checksum covers the lines below the header, not the header. score is absent because it
    // still has its default.
    EXPECT_EQ(dictionary.makeDiff(), "crc: " + crcOf(body) + "\n" + body);

    dictionary.saveDiff(path());
    EXPECT_EQ(folder.read("vars.diff"), dictionary.makeDiff());

    VariableDictionary fresh;
    fresh.create("items", "", true);
    fresh.create("score", "0", true);
    fresh.create("zone", "north", true);
    // score is not in the file, so the 12 can only go away through the reset that comes with
    // loading.
    fresh.get("score").setValue("12", true);
    ASSERT_TRUE(fresh.loadDiff(path(), true, true, true, false));
    EXPECT_EQ(fresh.get("items").getValue(), "key,lamp");
    EXPECT_EQ(fresh.get("zone").getValue(), "south: the cellar");
    EXPECT_EQ(fresh.get("score").getValue(), "0") << "reset must restore the default";
    // Ties the documentation to this behaviour: rewording that sentence in authoring.md fails the
    // test.
    EXPECT_NE(tarn::test::docsPage("authoring.md")
                  .find("A save holds only the variables whose values differ from their defaults, and a start reads "
                        "them over the defaults the game's `vars.create` lines give"),
              std::string::npos);
}

TEST_F(Variables, AnAllDefaultDictionaryWritesTheHeaderAlone)
{
    // With no changed variables there are no bytes to sum, and the checksum is 0.
    EXPECT_EQ(dictionary.makeDiff(), "crc: 0\n");
    dictionary.saveDiff(path());
    // Changed after saving, so loading the header-only file has to bring score back to 0.
    dictionary.get("score").setValue("3", true);
    ASSERT_TRUE(dictionary.loadDiff(path(), true, true, true, false));
    for (const auto& entry : dictionary.variables)
        EXPECT_TRUE(entry.second.isDefault()) << entry.first;
}

TEST_F(Variables, ChecksumHeaderTable)
{
    const std::string body = "score: 7\n";
    // The word ignore skips the comparison, and CRLF line ends match a checksum made over LF ones.
    // The header is otherwise matched strictly: a missing space, other letter case or a leading
    // zero refuses the file, as do a changed or added line, a missing header and an empty file.
    const struct
    {
        std::string file;
        bool loads;
    } cases[] = {
        {"crc: " + crcOf(body) + "\n" + body, true},
        {"crc: ignore\n" + body, true},
        {"crc: " + crcOf(body) + "\r\nscore: 7\r\n", true},
        {"crc: " + crcOf(body) + "\nscore: 8\n", false},
        {"crc: " + crcOf(body) + "\n" + body + "zone: x\n", false},
        {"crc:" + crcOf(body) + "\n" + body, false},
        {"CRC: " + crcOf(body) + "\n" + body, false},
        {"crc: 0" + crcOf(body) + "\n" + body, false},
        {body, false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        folder.write("case.diff", c.file);
        dictionary.reset(true);
        // Moves zone off its default to tell the outcomes apart. An accepted file does not name
        // zone, so reset returns it to north; a refused one must leave east.
        dictionary.get("zone").setValue("east", true);
        EXPECT_EQ(dictionary.loadDiff(path("case.diff"), true, true, true, false), c.loads) << c.file;
        EXPECT_EQ(dictionary.get("score").getValue(), c.loads ? "7" : "0") << c.file;
        EXPECT_EQ(dictionary.get("zone").getValue(), c.loads ? "north" : "east")
            << "a refused file must change nothing, even with reset: " << c.file;
    }
}

TEST_F(Variables, LinesWithoutSeparatorOrCommentedOutAreSkippedAndUnknownNamesAdded)
{
    // Only score: 5 and newcomer: 1 count, which gives the 2 in the log. With these flags the file
    // loads without a crc header, which the table above refuses.
    folder.write("plain.diff", "# zone: west\nscore 9\nscore: 5\n\nnewcomer: 1\n");
    LogCapture log;
    ASSERT_TRUE(dictionary.loadDiff(path("plain.diff"), false, false, false, false));
    EXPECT_EQ(dictionary.get("zone").getValue(), "north");
    EXPECT_EQ(dictionary.get("score").getValue(), "5");
    EXPECT_EQ(dictionary.get("newcomer").getValue(), "1");
    // A variable added by loading is found under its key, but its name field stays "unnamed".
    EXPECT_EQ(dictionary.get("newcomer").name, "unnamed");
    EXPECT_EQ(log.lines(), (harray<stratum::String>{"[tarn] loading variables diff from " + path("plain.diff"),
                                                     "[tarn] loaded 2 variables from diff file"}));
}

TEST_F(Variables, MissingDiffFileIsAnErrorThatChangesNothing)
{
    // A non-default value shows that the reset does not happen before the file is found missing.
    // Unlike a wrong checksum, which returns false, a missing file throws.
    dictionary.get("score").setValue("4", true);
    try
    {
        dictionary.loadDiff(path("absent.diff"), true, true, true, false);
        FAIL() << "no exception";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_TRUE(e.getMessage().contains("Unable to load variable diff, file '" + path("absent.diff") +
                                            "' not found!"));
    }
    EXPECT_EQ(dictionary.get("score").getValue(), "4");
}

TEST_F(Variables, DiffFromTheGameData)
{
    stratum::String previous = stratum::Resource::getWorkingDirectory();
    folder.write("data/start.diff", "crc: ignore\nzone: harbour\n");
    stratum::Resource::setWorkingDirectory(folder.path());
    const bool loaded = dictionary.loadDiff("data/start.diff", false, true, true, true);
    // The working directory is static state shared with other tests, so it is put back before the
    // checks.
    stratum::Resource::setWorkingDirectory(previous);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(dictionary.get("zone").getValue(), "harbour");
}

TEST_F(Variables, ValuesWithLineBreaksAreRefusedAndNeverSaved)
{
    dictionary.get("zone").setValue("south", true);
    dictionary.saveDiff(path());
    const std::string saved = folder.read("vars.diff");

    // A diff file holds one variable per line, so the first value would read back as a second
    // entry, score: 999. A refused value leaves the old one in place.
    for (const char* value : {"x\nscore: 999", "x\r", "\n"})
    {
        EXPECT_THROW(dictionary.get("zone").setValue(value, false), stratum::_Exception) << value;
        EXPECT_EQ(dictionary.get("zone").getValue(), "south");
    }
    // Names must also stay free of the separator: "a: b" would read back as variable a with value
    // b.
    for (const char* name : {"a\nb", "a: b", "c\r"})
        EXPECT_THROW(dictionary.create(name, "", true), stratum::_Exception) << name;
    EXPECT_THROW(dictionary.create("fine", "two\nlines", true), stratum::_Exception);
    // None of the refused calls may leave an entry behind, so the three from SetUp remain.
    EXPECT_EQ(dictionary.variables.size(), 3u);

    // A value placed past setValue still never reaches the file.
    dictionary.get("items").value = "lamp\nscore: 999";
    EXPECT_THROW(dictionary.saveDiff(path()), stratum::_Exception);
    // saveDiff has to fail before it touches the file, so the earlier save survives.
    EXPECT_EQ(folder.read("vars.diff"), saved);
}

// Returning false from a listener stops the change.
bool vetoSouth(VariableDictionary::Variable&, const stratum::String& newValue, const stratum::String&)
{
    return newValue != "south";
}

// The listeners here are plain functions without captured state, so the record lives in a static
// that outlasts a test and must be cleared before use.
harray<stratum::String>& seenChanges()
{
    static harray<stratum::String> seen;
    return seen;
}

bool recordChange(VariableDictionary::Variable& variable, const stratum::String& newValue,
                  const stratum::String& currentValue)
{
    seenChanges().add(variable.name + ":" + currentValue + "->" + newValue);
    return true;
}

TEST_F(Variables, ListenersSeeChangesInOrderAndMayVetoThem)
{
    seenChanges().clear();
    VariableDictionary::Variable& zone = dictionary.get("zone");
    // Listeners run in the order added. The veto comes first, so the recorder does not see the
    // refused change to south.
    zone.listeners.add(vetoSouth);
    zone.listeners.add(recordChange);
    LogCapture log;

    zone.setValue("north", false);
    EXPECT_TRUE(log.lines().empty()) << "an unchanged value logs nothing";
    // The log line is written even though the change is refused and zone stays north.
    zone.setValue("south", false);
    EXPECT_EQ(zone.getValue(), "north");
    zone.setValue("east", false);
    EXPECT_EQ(zone.getValue(), "east");
    EXPECT_EQ(seenChanges(), harray<stratum::String>{"zone:north->east"});
    EXPECT_EQ(log.lines(), (harray<stratum::String>{"[tarn] $zone: 'south' (was 'north')",
                                                     "[tarn] $zone: 'east' (was 'north')"}));

    zone.listeners.remove(vetoSouth);
    zone.setValue("south", true);
    EXPECT_EQ(zone.getValue(), "south");
    // Removing a listener that is no longer in the list throws.
    EXPECT_THROW(zone.listeners.remove(vetoSouth), stratum::_ContainerElementNotFoundException);
}

TEST_F(Variables, CreateLockResetAndIncrement)
{
    LogCapture log;
    dictionary.create("visits", "0", false);
    EXPECT_EQ(log.lines(), harray<stratum::String>{"[tarn] Created user variable 'visits'"});
    EXPECT_THROW(dictionary.create("visits", "1", false), stratum::_Exception);
    dictionary.get("visits").increment();
    dictionary.get("visits").increment();
    EXPECT_EQ(dictionary.get("visits").getValue(), "2");
    dictionary.get("zone").setValue("x", true);

    // lock turns the current values into the defaults: visits 2 and zone x, which is what the
    // later reset returns to instead of 0 and north.
    dictionary.lock();
    for (const auto& entry : dictionary.variables)
        EXPECT_TRUE(entry.second.isDefault()) << entry.first;
    try
    {
        dictionary.create("late", "", true);
        FAIL() << "created while locked";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_TRUE(e.getMessage().contains("Unable to create new variable, dictionary locked. You can only create "
                                            "variables on system init."));
    }

    dictionary.get("visits").setValue("9", true);
    dictionary.get("zone").setValue("y", true);
    log.clear();
    dictionary.reset(false);
    EXPECT_EQ(log.lines(), harray<stratum::String>{"[tarn] resetting vars"});
    EXPECT_EQ(dictionary.get("visits").getValue(), "2");
    EXPECT_EQ(dictionary.get("zone").getValue(), "x");

    // Text that is no number, including the empty one, counts as 0 and becomes 1. The largest
    // 32-bit signed value stays as it is instead of wrapping round.
    const struct
    {
        const char* before;
        const char* after;
    } increments[] = {{"41", "42"}, {"-1", "0"}, {"", "1"}, {"abc", "1"}, {"2147483647", "2147483647"}};
    for (const auto& c : increments)
    {
        dictionary.get("visits").setValue(c.before, true);
        dictionary.get("visits").increment();
        EXPECT_EQ(dictionary.get("visits").getValue(), c.after) << c.before;
    }
}

TEST_F(Variables, UnknownNamesRaiseTheTypedException)
{
    try
    {
        dictionary.get("nowhere");
        FAIL() << "no exception";
    }
    catch (const _UnknownVariableException& e)
    {
        EXPECT_TRUE(e.getMessage().contains("State variable 'nowhere' does not exist"));
        // The trailing space is part of the type text.
        EXPECT_EQ(e.getType(), "UnknownVariableException ");
        // Copying to _GenericException drops the derived type, yet type text and message must
        // survive the copy.
        const _GenericException copy = e;
        EXPECT_EQ(copy.getType(), e.getType());
        EXPECT_EQ(copy.getMessage(), e.getMessage());
    }
}

TEST_F(Variables, CopyGameVariablesTakesTheGameValuesAndKeepsExtraEntries)
{
    // tarn::variables is global, so the test starts from an empty dictionary and leaves an empty
    // one, without vetoSouth, for the next.
    tarn::variables = VariableDictionary();
    tarn::variables.create("zone", "north", true);
    tarn::variables.create("profile_name", "", true);
    tarn::variables.get("zone").setValue("west", true);
    tarn::variables.get("zone").listeners.add(vetoSouth);
    dictionary.locked = true;

    // The copy takes value, default and name but not the listeners, and it clears the lock.
    // profile_name is added, while score, unknown to the game variables, stays.
    dictionary.copyGameVariables();
    EXPECT_FALSE(dictionary.locked);
    EXPECT_EQ(dictionary.get("zone").getValue(), "west");
    EXPECT_EQ(dictionary.get("zone").defaultValue, "north");
    EXPECT_TRUE(dictionary.get("zone").listeners.empty());
    EXPECT_EQ(dictionary.get("profile_name").name, "profile_name");
    EXPECT_EQ(dictionary.get("score").getValue(), "0");
    tarn::variables = VariableDictionary();
}

} // namespace
