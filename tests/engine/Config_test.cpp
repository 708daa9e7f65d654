// Settings: the line grammar, the three-file merge with conditional and player-adjustable keys, the title
// check, read failures and the player's settings file.
#include "engine/Config.h"

#include <gtest/gtest.h>

#include "base/hexception.h"
#include "base/hfile.h"
#include "host/sys/Files.h"
#include "host/sys/MessageBox.h"
#include "platform/lumen.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "tests/DocPage.h"
#include "tests/base/LogCapture.h"
#include "tests/engine/EngineFolders.h"

#include <algorithm>
#include <cstdio>

using tarn::test::EngineFolders;
using Settings = stratum::Map<stratum::String, stratum::String>;

namespace
{

// The tail of the parser's message, from the quote that closes the offending line. Tests put the
// line in front of it, so a match also proves that the line was quoted in full.
const char* const badLineMessage =
    "', statements must be in format <key>: <value>. empty lines and #/-- comment lines are ignored.";

// A section name is put before its keys with a dot, and "[]" returns to keys without a prefix. A
// statement is split at the first ": ", so "k: a: b" gives the value "a: b". Just that one blank
// is consumed: "k:  padded " keeps " padded ", blanks included. Of two statements for one key the
// later wins.
TEST(ConfigText, LineGrammar)
{
    const struct
    {
        const char* text;
        Settings expected;
    } cases[] = {
        {"[a]\nx: 1", {{"a.x", "1"}}},
        {"[[a]]\nx: 1", {{"a.x", "1"}}},
        {"[a]\n[]\nx: 1", {{"x", "1"}}},
        {"[lumen]\nvsync: 1\n[audio]\nrate: 2", {{"lumen.vsync", "1"}, {"audio.rate", "2"}}},
        {"k: a: b", {{"k", "a: b"}}},
        {"k: ", {{"k", ""}}},
        {"k:  padded ", {{"k", " padded "}}},
        {"# comment\n-- comment\n\nk: v\n", {{"k", "v"}}},
        {"k: 1\nk: 2", {{"k", "2"}}},
        {"key with blanks: v", {{"key with blanks", "v"}}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tarn::parseConfigText(c.text), c.expected) << c.text;
    }
}

TEST(ConfigText, BadLinesAreNamedInTheError)
{
    // The separator is a colon followed by a blank, so "k:v" and "k :v" both fail. A comment sign
    // counts at the very start of a line alone, and a section needs its closing bracket.
    for (const char* line : {"k:v", " # not a comment", "just words", "[open", "k :v"})
    {
        try
        {
            // The bad line stands between two good ones, so the message must pick out the right
            // line and not the first or last.
            tarn::parseConfigText(stratum::String("a: 1\n") + line + "\nb: 2");
            // ADD_FAILURE() records the failure without throwing, so the handler below does not
            // swallow it.
            ADD_FAILURE() << "accepted: " << line;
        }
        catch (const stratum::_Exception& e)
        {
            EXPECT_TRUE(e.getMessage().contains(stratum::String("invalid cfg line '") + line + badLineMessage))
                << e.getMessage();
        }
    }
}

// A UTF-8 byte order mark is read as the start of the first line. A first line that is a statement without it is
// refused, since the mark would hide its key (usually the title); one the mark makes invalid is refused as any
// invalid line, the mark noted after it; a comment holding ": " is a statement of a key no setting has, and the file
// loads.
TEST(ConfigText, AByteOrderMarkIsReadAsTheStartOfTheFirstLine)
{
    // The mark is kept as ordinary bytes in front of the first line, so "[lumen: x]" after it is
    // no section: the text splits at ": " into a key ending in "[lumen" and the value "x]", and
    // the vsync that follows has no prefix.
    const std::string mark = "\xEF\xBB\xBF";
    // The path in the note is the first argument of parseConfigFileText(), which is given the text
    // and reads no file itself.
    const std::string note = "cfg/tarn.cfg starts with a byte order mark (the bytes EF BB BF); save it as UTF-8 "
                             "without one";
    const struct
    {
        std::string text;
        std::string refusal; // the end of the message; "" when the file loads
        Settings statements;
    } cases[] = {
        {mark + "# The garden: the tutorial game.\ntitle: Game\n",
         "",
         {{mark + "# The garden", "the tutorial game."}, {"title", "Game"}}},
        {mark + "-- A garden: another.\ntitle: Game", "", {{mark + "-- A garden", "another."}, {"title", "Game"}}},
        {mark + "[lumen: x]\nvsync: 1", "", {{mark + "[lumen", "x]"}, {"vsync", "1"}}},
        {mark + "title: Game\nwidth: 800\n", "] " + note, {}},
        {mark + "title: Game", "] " + note, {}},
        {mark + "# The garden\ntitle: Game\n",
         "invalid cfg line '" + mark + "# The garden" + badLineMessage + " " + note,
         {}},
        {mark + "[lumen]\nvsync: 1\n", "invalid cfg line '" + mark + "[lumen]" + badLineMessage + " " + note, {}},
        {mark + "\ntitle: Game\n", "invalid cfg line '" + mark + badLineMessage + " " + note, {}},
        {mark, "invalid cfg line '" + mark + badLineMessage + " " + note, {}},
        // Only the first line is the mark's: a later bad line is refused as in any file.
        {mark + "# The garden: a game.\nbroken\n", "invalid cfg line 'broken" + std::string(badLineMessage), {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        try
        {
            const Settings statements = tarn::parseConfigFileText("cfg/tarn.cfg", c.text);
            EXPECT_TRUE(c.refusal.empty()) << "accepted";
            EXPECT_EQ(statements, c.statements);
        }
        catch (const stratum::_Exception& e)
        {
            const std::string message = e.getMessage();
            EXPECT_FALSE(c.refusal.empty()) << message;
            // Compares the end of the message alone, whatever stands before it. The min() keeps
            // the start position from wrapping below zero when the message is shorter than the
            // expected text.
            EXPECT_EQ(message.substr(message.size() - std::min(message.size(), c.refusal.size())), c.refusal);
        }
    }
}

// As the player's file is read, a line that is no statement is passed over: the first few are kept, in order, for the
// reports and every one is counted, so many bad lines cost a count, not a copy each.
TEST(ConfigText, SkippedLinesPastTheFirstFewAreOnlyCounted)
{
    // Far more lines than are kept, so that keeping them all would be plainly different from
    // counting them.
    const int manyLines = 300000;
    std::string many = "a: 1\n";
    for (int i = 0; i < manyLines; ++i)
    {
        // The lines to be kept are numbered, which makes a wrong order or a wrong choice visible;
        // the rest are as short as possible. kMaxPlayerSettingsReports is 5, as the case of seven
        // lines shows: "1" to "5" are kept and the count is 7.
        many += i < tarn::kMaxPlayerSettingsReports ? std::string(stratum::format("bad %d\n", i)) : std::string("x\n");
    }
    // A section and a statement after all the bad lines prove that parsing goes on to the end once
    // the list is full.
    many += "[s]\nb: 2";
    // Blank lines and comments are neither kept nor counted: in the third case just "k" and "k :v"
    // are, which gives 2.
    const struct
    {
        std::string text;
        Settings statements;
        harray<stratum::String> kept;
        int count;
    } cases[] = {
        {"", {}, {}, 0},
        {"k", {}, {"k"}, 1},
        {"a: 1\nk\n\n# c\nb: 2\nk :v", {{"a", "1"}, {"b", "2"}}, {"k", "k :v"}, 2},
        {"1\n2\n3\n4\n5\n6\n7", {}, {"1", "2", "3", "4", "5"}, 7},
        {many, {{"a", "1"}, {"s.b", "2"}}, {"bad 0", "bad 1", "bad 2", "bad 3", "bad 4"}, manyLines},
    };
    for (const auto& c : cases)
    {
        // Shortened because the largest text runs to some 600,000 bytes.
        SCOPED_TRACE(c.text.substr(0, 40));
        harray<stratum::String> kept;
        // Starts at a value no count can have, so a parser that leaves it unset is noticed, also
        // for the empty text where 0 is expected.
        int count = -1;
        EXPECT_EQ(tarn::parseConfigText(c.text, &kept, &count), c.statements);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(count, c.count);
        harray<stratum::String> keptWithoutCount;
        // Passing a list is what makes the parser skip bad lines instead of throwing; the count
        // may be left out.
        EXPECT_EQ(tarn::parseConfigText(c.text, &keptWithoutCount), c.statements);
        EXPECT_EQ(keptWithoutCount, c.kept);
    }
}

// Gives each test its own game and user folders. A test writes the game's cfg/tarn.cfg, if needed
// its ".local" override and the player's file, then calls loadConfig() and checks the global
// tarn::config and what is on disk afterwards.
class ConfigLoad : public ::testing::Test
{
protected:
    // A fault a test stopped before reaching is not left for the next.
    void TearDown() override { host::sys::clearFileFaults(); }

    EngineFolders folders;
    // The player's file lies in a folder named after the game's title, so the title here must
    // match the one in the game file for the loader to find it.
    std::string userFile(const std::string& title = "Game") const { return folders.userFolder(title) + "tarn.cfg"; }
    // Creates the folder first, as no load may have made it yet. Binary mode keeps line ends and
    // stray bytes exactly as the test gives them.
    void writeUserFile(const std::string& text, const std::string& title = "Game") const
    {
        std::filesystem::create_directories(folders.userFolder(title));
        std::ofstream(userFile(title), std::ios::binary) << text;
    }
    // A file that does not exist reads as "", the same as an empty one.
    std::string readUserFile(const std::string& title = "Game") const
    {
        std::ifstream in(userFile(title), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ConfigLoad, MergesGamePlayerAndLocalFilesThenConditionalAndPlayerKeys)
{
    // The conditional width applies because target is "pc", so 800 becomes 1024; the one for
    // "tablet" does not. "cfg." before a name declares a setting the player may keep, along with
    // its default. "cfgVersion" has no dot after "cfg" and is an ordinary key.
    folders.writeGame("cfg/tarn.cfg", "title: Game\n"
                                      "target: pc\n"
                                      "width: 800\n"
                                      "height: 500\n"
                                      "layers: game\n"
                                      "target/pc.width: 1024\n"
                                      "target/tablet.height: 2000\n"
                                      "target/pc.music_volume: 5\n"
                                      "cfg.music_volume: 80\n"
                                      "cfg.fx_volume: 70\n"
                                      "cfg.layers: game\n"
                                      "cfgVersion: 3\n"
                                      "[lumen]\n"
                                      "vsync: 1\n");
    // height is not declared under "cfg.", so the player's 400 has no effect, while the declared
    // fx_volume and layers are taken.
    writeUserFile("fx_volume: 30\nlayers: player\nheight: 400\n");
    folders.writeGame("cfg/tarn.cfg.local", "height: 600\n");

    ASSERT_TRUE(tarn::loadConfig(false));

    // The height comes from the local file: 500, then 600. music_volume ends at its declared
    // default 80 and not at the conditional 5. The "target/" keys are gone from the result, while
    // the "cfg." declarations stay in it.
    const Settings expected = {
        {"title", "Game"},          {"target", "pc"},          {"width", "1024"},       {"height", "600"},
        {"layers", "player"},       {"cfg.music_volume", "80"}, {"cfg.fx_volume", "70"}, {"music_volume", "80"},
        {"fx_volume", "30"},        {"cfgVersion", "3"},        {"lumen.vsync", "1"},    {"cfg.layers", "game"},
    };
    EXPECT_EQ(tarn::config, expected);
    EXPECT_EQ(readUserFile(), "fx_volume: 30\nlayers: player\nheight: 400\n") << "the loader rewrote the player file";
}

TEST_F(ConfigLoad, AConditionalKeyWhoseConditionFailsIsOnlyRemoved)
{
    // No plain width is given, so the result also shows that a failed condition does not create
    // the setting.
    folders.writeGame("cfg/tarn.cfg", "title: Game\ntarget: tablet\ntarget/pc.width: 1024\n");
    ASSERT_TRUE(tarn::loadConfig(false));
    EXPECT_EQ(tarn::config, (Settings{{"title", "Game"}, {"target", "tablet"}}));
}

TEST_F(ConfigLoad, AMissingPlayerFileIsWrittenOnceAndLaterLoadsLeaveIt)
{
    folders.writeGame("cfg/tarn.cfg", "title: Game\ncfg.music_volume: 80\ncfg.fx_volume: 70\nfx_volume: 50\n");
    ASSERT_TRUE(tarn::loadConfig(false));
    // Just the declared settings are written, without their prefix and in key order. fx_volume has
    // a value of its own, 50, which goes before the declared 70; music_volume has none and takes
    // its default of 80.
    EXPECT_EQ(readUserFile(), "fx_volume: 50\nmusic_volume: 80\n");
    EXPECT_TRUE(stratum::File::exists(folders.userFolder("Game") + "game.log"));

    // Stands for a player's file from before the game declared voice_volume. The new setting gets
    // its default in memory, and the file on disk stays as it was.
    writeUserFile("music_volume: 10\n");
    folders.writeGame("cfg/tarn.cfg", "title: Game\ncfg.music_volume: 80\ncfg.voice_volume: 90\n");
    ASSERT_TRUE(tarn::loadConfig(false));
    EXPECT_EQ(tarn::getConfigValue("music_volume"), "10");
    EXPECT_EQ(tarn::getConfigValue("voice_volume"), "90");
    EXPECT_EQ(readUserFile(), "music_volume: 10\n");
    // What the authoring guide tells of an update.
    EXPECT_NE(tarn::test::docsPage("authoring.md")
                  .find("The player's settings file holds every declared setting from the first start on (with the "
                        "defaults of then), and its values are read over the game's"),
              std::string::npos);
}

// A player's file that could not be opened or read at the load is no damaged file: the settings then hold the game's
// values, and a save would write them over the player's (the chosen profile among them), so nothing is written until
// a load reads it. A file past the whole-read bound is damaged: it goes aside and a save writes a new one.
TEST_F(ConfigLoad, ThePlayersFileIsNeverWrittenOverWhenItCouldNotBeRead)
{
    folders.writeGame("cfg/tarn.cfg", "title: Game\ncfg.profile: \ncfg.music_volume: 80\n");
    const std::string players = "music_volume: 10\nprofile: A\n";
    // Opening and reading fail at different points of the load, and both must lead to the same
    // refusal to save.
    for (host::sys::FileCall call : {host::sys::FileCall::Open, host::sys::FileCall::Read})
    {
        // Written anew in each round, because the save at the end of the round before changed it.
        writeUserFile(players);
        tarn::test::LogCapture log;
        // The fault is spent by the first load that meets it, which is why the second load below
        // reads the file without anything being cleared.
        host::sys::injectFileFault(call, userFile(), EIO);
        ASSERT_TRUE(tarn::loadConfig(false)) << "the start goes on";
        // The player's "A" was not read, so the game's empty value is in force. Saving now would
        // lose the player's profile.
        EXPECT_EQ(tarn::getConfigValue("profile"), "");
        EXPECT_TRUE(log.contains("cannot be read and are skipped")) << "reported";
        EXPECT_TRUE(log.contains("Input/output error")) << "with its cause";
        try
        {
            tarn::saveUserConfig();
            ADD_FAILURE() << "the game's values were saved over the player's";
        }
        catch (const stratum::_Exception& e)
        {
            EXPECT_TRUE(e.getMessage().contains("could not be read at the last load")) << e.getMessage();
        }
        EXPECT_EQ(readUserFile(), players);

        ASSERT_TRUE(tarn::loadConfig(false));
        EXPECT_EQ(tarn::getConfigValue("profile"), "A");
        tarn::setConfigValue("music_volume", "20");
        // Goes through because the load just before it read the file. The text then holds the new
        // volume beside the player's own profile.
        tarn::saveUserConfig();
        EXPECT_EQ(readUserFile(), "music_volume: 20\nprofile: A\n") << "a load that reads it lets saves through";
    }

    writeUserFile(players);
    // One byte past the largest size that is read whole. The file grows by zero bytes, so its
    // start is still the player's valid text, and the size alone makes it damaged.
    std::filesystem::resize_file(userFile(), std::uintmax_t(stratum::kMaxWholeFileBytes) + 1);
    ASSERT_TRUE(tarn::loadConfig(false));
    tarn::saveUserConfig();
    // Nothing was taken from the damaged file, so the save writes the game's defaults: 80 and an
    // empty profile.
    EXPECT_EQ(readUserFile(), "music_volume: 80\nprofile: \n");
    EXPECT_EQ(std::filesystem::file_size(userFile() + ".damaged"), std::uintmax_t(stratum::kMaxWholeFileBytes) + 1)
        << "the damaged file was moved aside before the save";
}

// The title names the user folder: a missing or empty one would share the maker's folder with the maker's other
// games. A file whose lines end in CR alone reads as one line, which the refusal says.
TEST_F(ConfigLoad, TheTitleIsRequiredAndHoldsOnlyLettersDigitsBlanksDashesAndUnderscores)
{
    // A setting found in no other file. Its presence after a load shows that merging went on past
    // the title check, its absence that the load stopped there.
    folders.writeGame("cfg/tarn.cfg.local", "extra: 1\n");
    const char* const invalid =
        "Invalid 'title' property in cfg file, only alphanumeric characters and ' ', '-' are allowed";
    const char* const missing = "Missing 'title' property in cfg file, the game's user folder is named after it";
    const char* const oneLine = " ('cfg/tarn.cfg' ends its lines in CR alone, so it reads as one line)";
    // Line ends in CR LF are accepted. With CR alone the whole text is one line: if it starts with
    // "#" everything is a comment and the title is missing, and if it starts with "title: " the
    // rest of the file becomes part of the title, whose CR and colon are invalid.
    const struct
    {
        const char* file;
        const char* refusal; // null: accepted
        bool crAlone;        // the refusal ends with oneLine
    } cases[] = {
        {"title: My Game-2_b\n", nullptr, false},
        {"title: Game\r\nwidth: 800\r\n", nullptr, false},
        {"title: Game/..\n", invalid, false},
        {"title: a.b\n", invalid, false},
        {"title: caf\xc3\xa9\n", invalid, false},
        {"title: quote'd\n", invalid, false},
        {"title: tab\tbed\n", invalid, false},
        {"title: \n", missing, false},
        {"width: 800\n", missing, false},
        {"", missing, false},
        {"# The garden\rtitle: Game\rwidth: 800\r", missing, true},
        {"title: Game\rwidth: 800\r", invalid, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        folders.writeGame("cfg/tarn.cfg", c.file);
        // Cleared for each case, since an accepted title before it leaves its folder in this
        // global and the check for an unresolved folder would then fail.
        tarn::userFolder = "";
        if (c.refusal == nullptr)
        {
            EXPECT_TRUE(tarn::loadConfig(false));
            EXPECT_EQ(tarn::getConfigValue("extra"), "1");
            continue;
        }
        try
        {
            tarn::loadConfig(false);
            ADD_FAILURE() << "accepted";
        }
        catch (const stratum::_Exception& e)
        {
            const std::string refusal = std::string(c.refusal) + (c.crAlone ? oneLine : "");
            const std::string message = e.getMessage();
            EXPECT_EQ(message.substr(message.size() - std::min(message.size(), refusal.size())), refusal);
            EXPECT_FALSE(tarn::config.hasKey("extra")) << "only the game file may be loaded";
            EXPECT_EQ(tarn::userFolder, "") << "no user folder is resolved";
        }
    }
}

// With false as its argument loadConfig() reports a failure through the log and its result. With
// true it shows a message box and ends the process, as a later test checks.
TEST_F(ConfigLoad, ReadFailuresAreLoggedAndGiveFalse)
{
    const struct
    {
        const char* game;
        const char* player;  // null: no player file
        const char* logged;
    } cases[] = {
        {nullptr, nullptr, "cfg/tarn.cfg"},
        {"title: Game\nbroken\n", nullptr, "invalid cfg line 'broken'"},
        {"\xEF\xBB\xBFtitle: Game\n", nullptr, "cfg/tarn.cfg starts with a byte order mark"},
    };
    for (const auto& c : cases)
    {
        // Files of the case before must not linger: a null entry means that the file does not
        // exist at all. Removing a file that is absent is no error.
        std::filesystem::remove(folders.gamePath("cfg/tarn.cfg"));
        std::filesystem::remove(userFile());
        if (c.game)
            folders.writeGame("cfg/tarn.cfg", c.game);
        if (c.player)
            writeUserFile(c.player);
        tarn::test::LogCapture log;
        EXPECT_FALSE(tarn::loadConfig(false)) << c.logged;
        bool found = false;
        // The prefix and the text have to be in one and the same line; finding them in separate
        // lines would not do.
        for (const stratum::String& line : log.lines())
            found = found || (line.startsWith("[tarn] ") && line.contains(c.logged));
        EXPECT_TRUE(found) << c.logged;
    }
}

// The player's file is read line by line: a bad line is skipped and reported, the rest is taken. A setting it gave
// falls back to the game's own value, or goes when the game has none; one the developer's override gave stays.
TEST_F(ConfigLoad, ThePlayersFileSkipsBadLinesAndItsSettingsFallBackToTheGames)
{
    folders.writeGame("cfg/tarn.cfg", "title: Game\nscene: lake.shore\nwidth: 800\ncfg.scene: lake.shore\ncfg.width: 800\n");
    // The override gives width a value and declares one more setting, "extra", with an empty
    // default. The player may therefore set "extra" although the game's main file does not know
    // it.
    folders.writeGame("cfg/tarn.cfg.local", "width: 1024\ncfg.extra: \n");
    writeUserFile("scene: gone.away\nwidth 640\nwidth: 300\nextra: 1\n");
    tarn::test::LogCapture log;
    // Errors are to be shown here, so a load that took the player's bad line for a failure would
    // end the test process.
    ASSERT_TRUE(tarn::loadConfig(true));
    // The player's scene replaces the game's, but the player's width of 300 loses to the
    // override's 1024. "width 640" has no colon and contributes nothing.
    EXPECT_EQ(tarn::config, (Settings{{"title", "Game"},
                                      {"scene", "gone.away"},
                                      {"width", "1024"},
                                      {"extra", "1"},
                                      {"cfg.scene", "lake.shore"},
                                      {"cfg.width", "800"},
                                      {"cfg.extra", ""}}));
    const std::string skipped = "The player's settings '" + userFile() +
                                "' hold the line 'width 640', which is no '<key>: <value>' statement; it is skipped.";
    // Taking the reports empties the list, so the later check sees those of the fallbacks alone.
    EXPECT_EQ(tarn::takePlayerSettingsReports(), harray<stratum::String>({skipped}));
    EXPECT_TRUE(tarn::takePlayerSettingsReports().empty()) << "taken once";

    // Gives true when the player's value was in force and has been replaced. The second call finds
    // the game's own value already there, changes nothing and gives false.
    EXPECT_TRUE(tarn::fallBackToGameSetting("scene", "no such scene"));
    EXPECT_EQ(tarn::getConfigValue("scene"), "lake.shore");
    EXPECT_FALSE(tarn::fallBackToGameSetting("scene", "again")) << "the game's own value is no player's setting";
    EXPECT_TRUE(tarn::fallBackToGameSetting("extra", "unusable"));
    // Neither game file gives a plain value for "extra", just an empty declared default, so the
    // key is removed instead of being set to "".
    EXPECT_FALSE(tarn::config.hasKey("extra"));
    EXPECT_FALSE(tarn::fallBackToGameSetting("width", "unusable")) << "the developer's override gave it";
    EXPECT_EQ(tarn::getConfigValue("width"), "1024");
    // Two reports for four calls: the ones that gave false add none. The reason passed in stands
    // in the parentheses, and a missing game value is worded as "default (none)".
    EXPECT_EQ(tarn::takePlayerSettingsReports(),
              harray<stratum::String>({"The player's setting 'scene: gone.away' cannot be used (no such scene); the "
                                       "game's own 'lake.shore' is used.",
                                       "The player's setting 'extra: 1' cannot be used (unusable); the game's own "
                                       "default (none) is used."}));
    EXPECT_EQ(readUserFile(), "scene: gone.away\nwidth 640\nwidth: 300\nextra: 1\n") << "the player's file is kept";
    bool warned = false;
    for (const stratum::String& line : log.lines())
    {
        // Compares the whole line, so the log must carry the same text as the report, behind the
        // warning prefix.
        warned = warned || line == "[tarn] WARNING: " + skipped;
    }
    EXPECT_TRUE(warned);
}

// The player's file gives only the settings the game declares under "[cfg]", and a value the engine would use only
// when it can: a finite number in its range, a switch of 0 or 1, a locale name. Anything else is reported and the
// game's own value (or its declared default) stays.
TEST_F(ConfigLoad, ThePlayersFileGivesOnlyDeclaredSettingsAndValuesTheEngineCanUse)
{
    // Keys in the "[cfg]" section become "cfg.width" and so on, the same declarations as with a
    // written prefix. The plain values above the section are what a refused player's value falls
    // back to.
    folders.writeGame("cfg/tarn.cfg", "title: Game\nwidth: 800\nheight: 600\nlocale: de\n[cfg]\nwidth: 800\n"
                                      "height: 600\nfullscreen: 0\nmusic_volume: 50\nlocale: de\n"
                                      "windowModeResolutionFactor: 0.85\nnumConcurrentMessageBoxes: 1\nname: anon\n"
                                      "texture_extensions: .png\n");
    // 255 bytes is the longest name allowed. The case with one "a" more has 256 and is refused,
    // and its report quotes 80 bytes and counts the other 176.
    const std::string longestLocale(255, 'a');
    // A damaged file: no texts folder has such a name, and every lookup would build its paths with all of it.
    const std::string hugeLocale(20 << 20, 'a');
    // Widths show the edges: 0 and 0.0 mean the display's size, 1 and 8192 are the limits, and 0.5
    // lies between 0 and 1 and is refused. Accepted values stay as written, so "0.0" is not turned
    // into "0". "name" has no rule of its own and takes any text. A "[cfg]" section in the
    // player's file gives "cfg.width", which is itself not a declared setting.
    const struct
    {
        std::string line; // the player's file
        const char* key;
        std::string value;  // after the load
        const char* report; // "" for none
    } cases[] = {
        {"width: 1024", "width", "1024", ""},
        {"width: 8192", "width", "8192", ""},
        {"width: nan", "width", "800",
         "The player's setting 'width: nan' cannot be used (neither 0 (the display's size) nor a number from 1 to "
         "8192)"},
        {"width: 0", "width", "0", ""},
        {"width: 0.0", "width", "0.0", ""},
        {"width: 1", "width", "1", ""},
        {"width: 0.5", "width", "800", "'width: 0.5' cannot be used"},
        {"width: 1e-9", "width", "800", "'width: 1e-9' cannot be used"},
        {"height: 0.99", "height", "600", "'height: 0.99' cannot be used"},
        {"width: 1e10", "width", "800", "'width: 1e10' cannot be used"},
        {"width: 100000", "width", "800", "'width: 100000' cannot be used"},
        {"width: -640", "width", "800", "'width: -640' cannot be used"},
        {"width: inf", "width", "800", "'width: inf' cannot be used"},
        {"width: 640px", "width", "800", "'width: 640px' cannot be used"},
        {"width: ", "width", "800", "'width: ' cannot be used"},
        {"height: 8193", "height", "600", "'height: 8193' cannot be used"},
        {"fullscreen: 1", "fullscreen", "1", ""},
        {"fullscreen: 2", "fullscreen", "0", "'fullscreen: 2' cannot be used (neither 0 nor 1); the game's own '0'"},
        {"music_volume: 0", "music_volume", "0", ""},
        {"music_volume: 101", "music_volume", "50", "'music_volume: 101' cannot be used"},
        {"windowModeResolutionFactor: 1e30", "windowModeResolutionFactor", "0.85", "cannot be used"},
        {"numConcurrentMessageBoxes: 0", "numConcurrentMessageBoxes", "1", "cannot be used"},
        {"texture_extensions: .png:0.5,.jpg", "texture_extensions", ".png:0.5,.jpg", ""},
        {"texture_extensions: .png:nan,.jpg", "texture_extensions", ".png",
         "cannot be used (a scale that is no number"},
        {"locale: pt-BR_2", "locale", "pt-BR_2", ""},
        {"locale: ", "locale", "", ""},
        {"locale: sr@latin", "locale", "sr@latin", ""},
        {"locale: zh.Hans", "locale", "zh.Hans", ""},
        {"locale: en US", "locale", "en US", ""},
        {"locale: " + longestLocale, "locale", longestLocale, ""},
        {"locale: " + longestLocale + "a", "locale", "de",
         "(176 more bytes)' cannot be used (no locale name: a locale names a folder, at most 255 bytes"},
        {"locale: " + hugeLocale, "locale", "de",
         "(20971440 more bytes)' cannot be used (no locale name: a locale names a folder, at most 255 bytes, without "
         "'/', '\\', '..' or a NUL byte); the game's own 'de' is used."},
        {"locale: ../../etc", "locale", "de",
         "'locale: ../../etc' cannot be used (no locale name: a locale names a folder, at most 255 bytes, without "
         "'/', '\\', '..' or a NUL byte)"},
        {"locale: ..", "locale", "de", "'locale: ..' cannot be used (no locale name"},
        {"locale: a\\b", "locale", "de", "cannot be used (no locale name"},
        {"name: 1e10 or anything", "name", "1e10 or anything", ""},
        {"debug_mode: 1", "debug_mode", "", "give 'debug_mode', which the game does not let the player keep"},
        {"title: Other", "title", "Game", "give 'title', which the game does not let the player keep"},
        {"[cfg]\nwidth: 5", "width", "800", "give 'cfg.width', which the game does not let the player keep"},
    };
    for (const auto& c : cases)
    {
        // Quoted in part, as the reports do: a line may be megabytes long.
        SCOPED_TRACE(tarn::settingExcerpt(c.line));
        writeUserFile(c.line + "\n");
        ASSERT_TRUE(tarn::loadConfig(false));
        const stratum::String value = tarn::getConfigValue(c.key);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both values in full on a
        // failure, and one of them may be 20 MiB long.
        EXPECT_TRUE(value == c.value) << tarn::settingExcerpt(value);
        const harray<stratum::String> reports = tarn::takePlayerSettingsReports();
        // An empty expectation means that there must be no report at all, not one with any text.
        if (*c.report == '\0')
        {
            EXPECT_EQ(reports, harray<stratum::String>());
            continue;
        }
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(c.report)) << reports[0];
        EXPECT_TRUE(readUserFile() == c.line + "\n") << "the player's file is left as it is";
    }
}

// A height of 0 goes only with a width of 0 (the display's size): beside another width it would make a window of no
// pixels, so the player's height falls back, then the player's width.
TEST_F(ConfigLoad, APlayersWindowWidthNeedsAHeightBesideIt)
{
    // The three games differ in what a refused height falls back to: a usable 600, a 0, or no
    // height at all.
    const std::string sized = "title: Game\nwidth: 800\nheight: 600\n[cfg]\nwidth: 800\nheight: 600\n";
    const std::string display = "title: Game\nwidth: 0\nheight: 0\n[cfg]\nwidth: 0\nheight: 0\n";
    const std::string displayWidthOnly = "title: Game\nwidth: 0\n[cfg]\nwidth: 0\n";
    const char* const reason = "cannot be used (a window needs a height from 1 beside a width other than 0)";
    // With the sized game a height of 0 falls back to 600, and a width of 640 can stay. With the
    // display game the height falls back to 0, which still does not fit a width of 800, so the
    // width goes back to 0 as well: two reports, height first. If the player gives no height, the
    // width alone is reported.
    const struct
    {
        std::string game;
        std::string player;
        const char* width; // after the load
        const char* height;
        harray<stratum::String> reports; // each one's start
    } cases[] = {
        {sized, "height: 0", "800", "600", {"'height: 0' "}},
        {sized, "width: 640\nheight: 0", "640", "600", {"'height: 0' "}},
        {sized, "width: 0\nheight: 0", "0", "0", {}},
        {sized, "width: 0", "0", "600", {}},
        {display, "width: 800", "0", "0", {"'width: 800' "}},
        {display, "width: 800\nheight: 0", "0", "0", {"'height: 0' ", "'width: 800' "}},
        {display, "width: 800\nheight: 600", "800", "600", {}},
        {displayWidthOnly, "width: 800", "0", "", {"'width: 800' "}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.game + " / " + c.player);
        folders.writeGame("cfg/tarn.cfg", c.game);
        writeUserFile(c.player + "\n");
        ASSERT_TRUE(tarn::loadConfig(false));
        EXPECT_EQ(tarn::getConfigValue("width"), c.width);
        EXPECT_EQ(tarn::getConfigValue("height"), c.height);
        const harray<stratum::String> reports = tarn::takePlayerSettingsReports();
        // Asserted, not merely expected, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(reports.size(), c.reports.size());
        for (int i = 0; i < reports.size(); ++i)
        {
            EXPECT_TRUE(reports[i].contains("The player's setting " + c.reports[i] + reason)) << reports[i];
        }
        EXPECT_EQ(readUserFile(), c.player + "\n") << "the player's file is left as it is";
    }
}

// A player's file of many bad lines and settings the game does not declare costs a few reports, each of a bounded
// length, however many there are and however long its lines.
TEST_F(ConfigLoad, ReportsOfThePlayersFileAreBoundedInNumberAndLength)
{
    folders.writeGame("cfg/tarn.cfg", "title: Game\ncfg.width: 800\n");
    // One MiB, used as a line that is no statement, as an undeclared key and as an unusable width,
    // so that each kind of report has to shorten its quote.
    const std::string longLine(1 << 20, 'x');
    std::string text = longLine + "\n" + longLine + ": 1\n";
    for (int i = 0; i < 10000; ++i)
    {
        // Each round adds one line of either kind. With the long ones there are 10,001 of each;
        // five are reported singly, and one closing report counts the other 9,996.
        text += stratum::format("bad line %d\nundeclared%d: 1\n", i, i);
    }
    writeUserFile(text + "width: " + longLine + "\n");
    tarn::test::LogCapture log;
    ASSERT_TRUE(tarn::loadConfig(false));
    const harray<stratum::String> reports = tarn::takePlayerSettingsReports();
    // For each of the two kinds five single reports and a closing one, then one for the unusable
    // width: 2 * 6 + 1 = 13.
    ASSERT_EQ(reports.size(), 2 * (tarn::kMaxPlayerSettingsReports + 1) + 1);
    for (const stratum::String& report : reports)
    {
        // The bound allows for the file's path, four quotes of at most 80 bytes and 200 bytes of
        // fixed wording.
        EXPECT_LT(report.size(), userFile().size() + 4 * tarn::kMaxQuotedSettingBytes + 200) << report.substr(0, 300);
    }
    // 1,048,576 bytes less the 80 quoted leave 1,048,496.
    EXPECT_TRUE(reports[0].contains("hold the line '" + longLine.substr(0, tarn::kMaxQuotedSettingBytes) +
                                    "... (1048496 more bytes)', which is no"))
        << reports[0].substr(0, 300);
    EXPECT_TRUE(reports.contains("The player's settings '" + userFile() +
                                 "' hold 9996 more lines that are no '<key>: <value>' statement; they are skipped."));
    EXPECT_TRUE(reports.contains("The player's settings '" + userFile() +
                                 "' give 9996 more settings the game does not let the player keep; they are skipped."));
    EXPECT_EQ(tarn::getConfigValue("width"), "800");
    int warnings = 0;
    for (const stratum::String& line : log.lines())
    {
        warnings += line.contains("WARNING") ? 1 : 0;
    }
    // Each report is logged as one warning, so the log is bounded along with the list.
    EXPECT_EQ(warnings, reports.size());
}

TEST_F(ConfigLoad, ReadFailureWithErrorsShownEndsTheProcessAfterTheBox)
{
    folders.writeGame("cfg/tarn.cfg", "title: Game\nbroken\n");
    // The statement runs in a child process, so neither the exit nor the hook touches the tests
    // that follow. The hook replaces the real box and prints its title and text to stderr, where
    // the pattern is looked for. The exit with code 1 comes after the hook has answered.
    EXPECT_EXIT(
        {
            host::sys::setMessageBoxHook(
                [](const host::sys::BoxRequest& request)
                {
                    std::fprintf(stderr, "box '%s' says %s\n", request.title.c_str(), request.text.c_str());
                    return host::sys::BoxAnswer::Ok;
                });
            tarn::loadConfig(true);
        },
        ::testing::ExitedWithCode(1), "box 'TARN ERROR' says .*invalid cfg line 'broken'");
}

TEST_F(ConfigLoad, PlayerKeyWithoutATargetIsAnOrdinarySetting)
{
    // "cfg" alone and "cfgVersion" both lack the dot that makes a declaration, so neither gives
    // the player a setting.
    folders.writeGame("cfg/tarn.cfg", "title: Game\ncfg: 1\ncfgVersion: 2\n");
    ASSERT_TRUE(tarn::loadConfig(false));
    EXPECT_EQ(tarn::getConfigValue("cfg"), "1");
    EXPECT_EQ(tarn::getConfigValue("cfgVersion"), "2");
    // No setting is declared, so there is nothing to write for the player.
    EXPECT_EQ(readUserFile(), "");
}

// The file holds one statement to a line, so the value "a\nfx_volume: 100" would come back from
// the next load as two settings.
TEST_F(ConfigLoad, SettingsWithLineBreaksAreRefusedAndNeverWritten)
{
    folders.writeGame("cfg/tarn.cfg", "title: Game\ncfg.name: anon\n");
    ASSERT_TRUE(tarn::loadConfig(false));
    const std::string saved = readUserFile();
    ASSERT_EQ(saved, "name: anon\n");

    // A CR is refused like an LF, and so is a value that is nothing but a line break. After the
    // throw the old value must still be in place.
    for (const char* value : {"a\nfx_volume: 100", "a\r", "\n"})
    {
        EXPECT_THROW(tarn::setConfigValue("name", value), stratum::_Exception);
        EXPECT_EQ(tarn::getConfigValue("name"), "anon");
    }
    // The key is checked as well as the value, and the refused key must not be left in the map.
    EXPECT_THROW(tarn::setConfigValue("cfg.x\ny", "1"), stratum::_Exception);
    EXPECT_FALSE(tarn::config.hasKey("cfg.x\ny"));

    // Assigning to the map goes round the check in setConfigValue(), so the writer has to check
    // for itself, and before it touches the file: the saved text must be intact after the throw.
    tarn::config["name"] = "slipped\nfx_volume: 100";
    EXPECT_THROW(tarn::saveUserConfig(), stratum::_Exception);
    EXPECT_EQ(readUserFile(), saved);

    // A ": " inside the value is harmless, since reading splits at the first one: the key is
    // "name" and the value "Ann: the first".
    tarn::setConfigValue("name", "Ann: the first");
    tarn::saveUserConfig();
    EXPECT_EQ(readUserFile(), "name: Ann: the first\n");
}

TEST_F(ConfigLoad, WriterCreatesAMissingNamedSettingEmptyAndReadingDoesNot)
{
    // Filled by hand, without a load. "cfg.a" and "cfg.b" name what is to be written, but the
    // values come from the plain keys: a gives "x" and not its default 2. b has no plain key, so
    // it is written empty, not as 1, and is added to the map.
    tarn::config = {{"cfg.b", "1"}, {"cfg.a", "2"}, {"a", "x"}};
    const std::string path = folders.folder.path("out.cfg");
    tarn::writeUserConfig(path);
    EXPECT_EQ(folders.folder.read("out.cfg"), "a: x\nb: \n");
    EXPECT_TRUE(tarn::config.hasKey("b"));

    // Asking for a missing setting gives "" and must not add it, as indexing the map would.
    EXPECT_EQ(tarn::getConfigValue("nothing"), "");
    EXPECT_FALSE(tarn::config.hasKey("nothing"));
    // The writer does not create folders; a path in one that does not exist makes it throw.
    EXPECT_THROW(tarn::writeUserConfig(folders.folder.path("no/such/folder/out.cfg")), stratum::_Exception);
}

} // namespace

namespace
{

TEST(TextureExtensions, ScalesFollowTheirExtensionsAndEntriesAreTakenAsWritten)
{
    // The extensions are global state shared with the other tests, so the old list is kept here.
    // The new values are read into locals and the old ones restored before the first check, so a
    // failing expectation cannot leave them changed.
    const harray<stratum::String> previous = lumen::getTextureExtensions();
    // Entries are split at commas and not trimmed, so the third keeps its leading blank and
    // becomes " .jpt". Its scale "x" is no number, yet the extension is still listed.
    tarn::setTextureExtensions(".png:0.5,.jpg, .jpt:x");
    const harray<stratum::String> now = lumen::getTextureExtensions();
    const float png = lumenui::getTextureExtensionScale("a.png");
    const float jpg = lumenui::getTextureExtensionScale("a.jpg");
    lumenui::setTextureExtensionScales(previous, harray<float>());
    EXPECT_EQ(now, (harray<stratum::String>{".png", ".jpg", " .jpt"}));
    EXPECT_FLOAT_EQ(png, 0.5f);
    // An extension written without a scale counts as 1.
    EXPECT_FLOAT_EQ(jpg, 1.0f);
}

} // namespace
