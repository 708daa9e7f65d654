// The script table "vars": variables as fields with the number rule, the functions beside them, the lock, the
// overlay's record of reads and the refusal of values the variables file cannot hold.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/DebugSceneRecords.h"
#include "engine/Profile.h"
#include "engine/Scene.h"
#include "engine/Session.h"

namespace tarn::test
{
namespace
{

// Runs small scripts against the table vars and compares the results, error texts, stored values
// and log lines with what the C++ dictionary tarn::variables holds. SetUp creates its variables
// before start(), because scripts find the dictionary locked afterwards; one test opens the lock
// by hand. The helpers work on whole-test state: value() reads the dictionary directly, past the
// script layer, and the log counters look at every captured line. The profile and the overlay's
// record are globals that single tests set and TearDown clears.
class VarsTest : public BindingFixture
{
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        tarn::variables.create("score", "10", true);
        // The name matches the function vars.exists on purpose, so that a variable hidden behind a
        // function can be tested.
        tarn::variables.create("exists", "shadowed", true);
        start();
    }

    void TearDown() override
    {
        // The overlay test points this global at a record on its own stack, so it is cleared
        // before the base fixture shuts the engine down.
        tarn::debugSceneRecords = nullptr;
        // A profile left behind would break the check that revertToProfile fails without one.
        tarn::currentProfile.reset();
        BindingFixture::TearDown();
    }

    stratum::String value(const char* name) { return tarn::variables.get(name).getValue(); }

    // How many log lines start with the text.
    static int linesStarting(const stratum::String& text)
    {
        int count = 0;
        for (const stratum::String& line : LogCapture::lines())
        {
            count += line.startsWith(text) ? 1 : 0;
        }
        return count;
    }

    // The script error without the source position an engine exception's message starts with.
    stratum::String failureText(const stratum::String& code)
    {
        const stratum::String text = failureOf(code);
        // For "[a.cpp:7] text" the search finds index 8 and the text from index 10 on is kept.
        // Without a match the cast gives -1, so the message comes back whole, as does the empty
        // text of a script that succeeded.
        const int end = static_cast<int>(text.find("] "));
        return text.startsWith("[") && end > 0 ? text.substring(end + 2, -1) : text;
    }

    // The count covers the whole test so far, so successive checks expect 1, 2, 3 and not 1 each
    // time. The closing ": " keeps $score from also matching a longer name that begins with it.
    static int changeLines(const stratum::String& name) { return linesStarting("[tarn] $" + name + ": "); }
};

// The rule is narrower than Lua's own tonumber, which would also accept 1e3, 0x10 and a leading
// space. Such values stay strings, so a script gets back exactly the text that was stored.
TEST_F(VarsTest, ValuesReadAsNumbersOnlyWhenTheyArePlainDecimals)
{
    struct Case
    {
        const char* stored;
        // The type is part of the expected text because tostring alone would not tell the number
        // 10 from the string "10".
        const char* read; // type:value
    };
    for (const Case& c : {
             Case{"10", "number:10"},
             Case{"0.5", "number:0.5"},
             Case{"-7", "number:-7"},
             Case{"1e3", "string:1e3"},
             Case{"0x10", "string:0x10"},
             Case{" 5", "string: 5"},
             Case{"", "string:"},
             Case{"open", "string:open"},
         })
    {
        SCOPED_TRACE(c.stored);
        tarn::variables.get("score").setValue(c.stored, true);
        EXPECT_EQ(run("return type(vars.score) .. ':' .. tostring(vars.score)"), c.read);
    }
}

// The cases share one variable and run in order. From the third on, score holds "high", so each
// later case also shows that a refused write leaves the old value; moving a case changes what the
// others must expect.
TEST_F(VarsTest, FieldWritesStoreTheTextAndRefuseWhatTheFileCannotHold)
{
    struct Case
    {
        // Escapes are doubled so that Lua resolves them: the NUL arises inside the script's string
        // and does not end the C++ literal early.
        const char* code;
        // An assignment to a field reaches the handler as table, key and value, which is why a bad
        // value is reported as argument #3 and the function has no name.
        const char* error;
        // What score holds after the case, also where the code touches another name.
        const char* stored;
    };
    for (const Case& c : {
             Case{"vars.score = 11", "", "11"},
             Case{"vars.score = 2.5", "", "2.5"},
             Case{"vars.score = 'high'", "", "high"},
             Case{"vars.score = true", "bad argument #3 to '?' (string expected, got boolean)", "high"},
             Case{"vars.score = nil", "bad argument #3 to '?' (string expected, got nil)", "high"},
             Case{"vars.score = 'a\\nb'",
                  "Unable to set variable 'score', values cannot hold line breaks or NUL bytes.", "high"},
             Case{"vars.score = 'a\\rb'",
                  "Unable to set variable 'score', values cannot hold line breaks or NUL bytes.", "high"},
             Case{"vars.set('score', 'x\\ny')",
                  "Unable to set variable 'score', values cannot hold line breaks or NUL bytes.", "high"},
             Case{"vars.score = 'a\\0b\\0c'",
                  "Unable to set variable 'score', values cannot hold line breaks or "
                  "NUL bytes.",
                  "high"},
             Case{"vars.set('score', 'a\\0')",
                  "Unable to set variable 'score', values cannot hold line breaks or "
                  "NUL bytes.",
                  "high"},
             Case{"vars.profile_dir = 'Other'",
                  "Unable to set variable 'profile_dir', the engine keeps it for the "
                  "current profile; profile.create and profile.change set it.",
                  "high"},
             Case{"vars.missing = 3", "Attempting to set state variable $missing: 3, variable not found.", "high"},
             Case{"return vars.missing", "Attempting to evaluate state variable $missing, variable not found.", "high"},
             Case{"vars.set('missing', 'v')", "Attempting to set state variable $missing: v, variable not found.",
                  "high"},
         })
    {
        SCOPED_TRACE(c.code);
        // The position is stripped because engine exceptions carry one and the argument errors do
        // not.
        EXPECT_EQ(failureText(c.code), c.error);
        EXPECT_EQ(value("score"), c.stored);
    }
    // The saved diff keeps one line per changed variable.
    EXPECT_TRUE(tarn::variables.makeDiff().endsWith("\nscore: high\n")) << tarn::variables.makeDiff();
}

TEST_F(VarsTest, SetIsSilentOnlyWithATrueThirdArgument)
{
    // The number 20 is accepted and stored as the text "20", with no change line in the log.
    EXPECT_EQ(failureOf("vars.set('score', 20, true)"), "");
    EXPECT_EQ(value("score"), "20");
    EXPECT_EQ(changeLines("score"), 0);
    // An explicit nil counts as a missing third argument, so this write is logged.
    EXPECT_EQ(failureOf("vars.set('score', '21', nil)"), "");
    EXPECT_EQ(changeLines("score"), 1);
    EXPECT_EQ(failureOf("vars.set('score', 22)"), "");
    EXPECT_EQ(changeLines("score"), 2);
    // The field form has no place for a silent flag and logs like a plain set.
    EXPECT_EQ(failureOf("vars.score = 23"), "");
    EXPECT_EQ(changeLines("score"), 3);
    EXPECT_EQ(value("score"), "23");
}

// Two layers answer here. The "Error calling" texts come from the check of argument count and
// declared types; a parameter shown as ? passes it with any type, and a wrong value there gets
// "bad argument" instead. As set accepts 0 to 3 arguments, its missing ones are also reported by
// that second layer.
TEST_F(VarsTest, ArgumentChecksGiveTheFramesTexts)
{
    struct Case
    {
        const char* code;
        const char* error;
    };
    for (const Case& c : {
             Case{"vars.create('a')", "Error calling create(string, ?) with 1 arguments, function expects 2 arguments."},
             Case{"vars.create(1, 2)", "Error calling create(string, ?), passed argument 1 as a number, expected string"},
             Case{"vars.create('a', true)", "bad argument #2 to 'create' (string expected, got boolean)"},
             Case{"vars.set('score', 1, true, 4)",
                  "Error calling set(string, ?, boolean) with 4 arguments, function expects 0 to 3 arguments."},
             Case{"vars.set('score', 1, 1)",
                  "Error calling set(string, ?, boolean), passed argument 3 as a number, expected boolean"},
             Case{"vars.set()", "bad argument #1 to 'set' (string expected, got no value)"},
             Case{"vars.set('score')", "bad argument #2 to 'set' (string expected, got no value)"},
             Case{"vars.exists()", "Error calling exists(string) with 0 arguments, function expects 1 argument."},
             Case{"vars.exists({})", "Error calling exists(string), passed argument 1 as a table, expected string"},
         })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(failureOf(c.code), c.error);
    }
}

TEST_F(VarsTest, CreateIsRefusedForExistingNamesAndOnceTheDictionaryIsLocked)
{
    // The dictionary is locked at this point too, so this text shows that the check for an
    // existing name comes before the lock.
    EXPECT_EQ(failureOf("vars.create('score', 1)"), "Unable to create new var 'score', var already exists.");
    EXPECT_EQ(failureText("vars.create('fresh', 1)"),
              "Unable to create new variable, dictionary locked. You can only create variables on system init.");
    EXPECT_EQ(run("return vars.exists('fresh')"), "false");

    // Opens the dictionary for the rest of the test, so the refusals further down come from the
    // names and values and not from the lock.
    tarn::variables.locked = false;
    EXPECT_EQ(failureOf("vars.create('fresh', 5)"), "");
    // The stored text "5" reads back as a number, and 5 + 1 gives 6; if the variable were missing,
    // the result would be false.
    EXPECT_EQ(run("return vars.exists('fresh') and vars.fresh + 1"), "6");
    EXPECT_EQ(linesStarting("[tarn] Created user variable 'fresh'"), 0);
    // A name the variables file would split is refused by the dictionary.
    for (const char* code : {"vars.create('a: b', 1)", "vars.create('zero', 'a\\0b')"})
    {
        // Only the tail is compared, so one check serves both the name with ': ' and the value
        // with a NUL.
        EXPECT_TRUE(failureText(code).endsWith("', names cannot hold ': ' and neither names nor values line breaks "
                                               "or NUL bytes."))
            << code << ": " << failureText(code);
    }
    EXPECT_EQ(run("return vars.exists('a: b') or vars.exists('zero')"), "false");
}

TEST_F(VarsTest, TableGivesEveryValueAsTextAndReachesShadowedNames)
{
    // score is a string here although vars.score reads as a number: table() skips the number rule.
    // It also shows the variable behind the function exists.
    EXPECT_EQ(run("local t = vars.table() return type(t.score) .. ' ' .. t.score .. ' ' .. t.exists .. ' ' .. "
                  "type(t.items)"),
              "string 10 shadowed string");
    // The serialize hook is the very same function, so a serialized vars holds the same texts.
    EXPECT_EQ(run("return getmetatable(vars).__serialize == vars.table"), "true");
    // A variable named like a function is reached only through set and table.
    EXPECT_EQ(run("return type(vars.exists)"), "function");
    EXPECT_EQ(failureOf("vars.set('exists', 'changed')"), "");
    EXPECT_EQ(value("exists"), "changed");
    EXPECT_EQ(run("return vars.table().exists"), "changed");
}

TEST_F(VarsTest, RevertToProfileRestoresTheProfilesSnapshot)
{
    EXPECT_EQ(failureOf("vars.revertToProfile()"), "Unable to execute profile.revertToProfile(), profile is NULL");
    tarn::currentProfile = std::make_unique<DummyProfile>();
    // sync() runs while score is still 10; the 99 written afterwards is therefore not part of what
    // the revert restores.
    tarn::currentProfile->sync();
    run("vars.score = 99");
    EXPECT_EQ(failureOf("vars.revertToProfile()"), "");
    EXPECT_EQ(value("score"), "10");
}

TEST_F(VarsTest, ReadsInTheRunningScenesScriptAreRecordedForTheOverlay)
{
    DebugSceneRecords records;
    // Reads have to work with no record set as well.
    run("return vars.score");
    tarn::debugSceneRecords = &records;
    // The record is set now, but this code does not run as the active scene's script, so nothing
    // may be noted.
    run("return vars.exists, vars.score");
    EXPECT_TRUE(records.variables.empty());
    ASSERT_TRUE(tarn::activeScene->execute("local a = vars.score + vars.score; local b = vars.items", true));
    // score is read twice but listed once, and the names stand in the order of their first read.
    EXPECT_EQ(records.variables, (harray<stratum::String>{"score", "items"}));
}

} // namespace
} // namespace tarn::test
