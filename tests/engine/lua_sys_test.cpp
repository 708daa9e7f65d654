// The script table "sys": the live sys.info, the modal message box and its callbacks, reading game data and the
// player's files, exporting into the documents folder, the desktop or the user folder, and the socket library.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineFolders.h"
#include "LuaFixture.h"
#include "base/hfbase.h"
#include "engine/Session.h"
#include "engine/lua/bindings/lua_sys.h"
#include "host/sys/Files.h"
#include "host/sys/MessageBox.h"
#include "host/sys/UrlOpener.h"
#include "tests/base/LogCapture.h"
#include "tests/host/sys/NamedPipe.h"

namespace tarn::test
{
namespace
{

// Runs the sys functions from Lua against real files in temporary game and user folders, and looks
// at what was returned, raised, logged or left on disk. SetUp writes and loads the configuration
// before it starts the script state, then puts a hook in place of the message box, so no window
// waits for a click. The hook records each request and gives back the answer the test has chosen
// beforehand. Flags, hooks and environment variables are global to the process, so the tests put
// them back when done.
class SysTest : public LuaFixture
{
protected:
    void SetUp() override
    {
        // The title is also the folder name under which the tests look for the user folder, so it
        // must stay equal to the name passed in userFile and to the literal paths below.
        folders.writeGame("cfg/tarn.cfg", "title: Sys Test\n");
        ASSERT_TRUE(tarn::loadConfig(false));
        // The line ends in CR LF on purpose: sys.readFile gives it back with a plain newline,
        // while sys.exportFile must copy both bytes.
        data.write("data/readme.txt", "from the game\r\n");
        start();
        // LuaFixture's start points the game data at its own folder: the files live there.
        previousHook = host::sys::setMessageBoxHook([this](const host::sys::BoxRequest& request) {
            requests.push_back(request);
            // The flag has to be read in here, while the box is up, because the pause has ended by
            // the time sys.messageBox returns.
            pausedWhileShown = tarn::paused;
            return answer;
        });
    }

    void TearDown() override
    {
        // The hook captures this, so it must be gone before the fixture is destroyed.
        host::sys::setMessageBoxHook(previousHook);
        // One test leaves the game paused when it ends, and the flag would carry over into the
        // next one.
        tarn::paused = false;
        LuaFixture::TearDown();
    }

    // The name is appended as it stands, so this relies on userFolder returning a path that ends
    // in a separator.
    std::string userFile(const std::string& name) { return folders.userFolder("Sys Test") + name; }

    EngineFolders folders;
    host::sys::MessageBoxHook previousHook;
    std::vector<host::sys::BoxRequest> requests;
    // The button the next box reports as pressed; it has to be set before the script opens the
    // box.
    host::sys::BoxAnswer answer = host::sys::BoxAnswer::Ok;
    bool pausedWhileShown = false;
};

TEST_F(SysTest, InfoIsReadLiveAndCannotBeWritten)
{
    // Only the types are checked for these, since the values depend on the machine.
    for (const char* key : {"name", "arch", "locale", "localeVariant", "appId", "inputMode", "platform"})
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(run(stratum::String("return type(sys.info.") + key + ")"), "string");
    }
    for (const char* key : {"osVersion", "cpuCores", "ram", "maxTextureSize", "displayDpi"})
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(run(stratum::String("return type(sys.info.") + key + ")"), "number");
    }
    EXPECT_EQ(run("return sys.info.platform"), "linux");
    EXPECT_EQ(run("return sys.info.inputMode"), "unknown");
    // Lua compares tables by identity, so a ~= b shows that every read builds a new table and a
    // script that changes one does not affect later reads. The expected text is four results
    // joined: true, number, number and 0.
    EXPECT_EQ(run("local a, b = sys.info.displayResolution, sys.info.displayResolution "
                  "return tostring(a ~= b) .. type(a.x) .. type(a.y) .. sys.info.windowResolution.x"),
              "truenumbernumber0");
    EXPECT_EQ(run("return sys.info.cpuCores >= 1 and sys.info.ram > 0"), "true");
    // An unknown key is an error, not the nil that a plain table would give.
    EXPECT_EQ(errorOf("return sys.info.foo"), "Invalid sys.info param: foo");
    EXPECT_EQ(errorOf("sys.info.platform = 'x'"), "Setting properties to sys.info is not allowed!");
    // The table itself stays empty and its metatable answers the reads. A value stored in it would
    // be found first and would no longer be live.
    EXPECT_EQ(run("return rawget(sys, '_info_index') == nil and next(sys.info) == nil"), "true");
}

TEST_F(SysTest, MessageBoxButtonsAnswersAndCallbacks)
{
    // events is the Lua source of the table that maps button names to script code. The code sets
    // the global ran, and the ran field here is the value expected in it after the answer.
    struct Case
    {
        const char* events;
        host::sys::BoxButtons buttons;
        host::sys::BoxAnswer answer;
        const char* ran;
    };
    // The set of buttons follows from the keys of the event table alone; the script does not name
    // it separately. The answer then selects which entry's code runs.
    for (const Case& c : {
             Case{"{ ok = 'ran = \"ok\"' }", host::sys::BoxButtons::Ok, host::sys::BoxAnswer::Ok, "ok"},
             Case{"{ ok = 'ran = \"ok\"', cancel = 'ran = \"cancel\"' }", host::sys::BoxButtons::OkCancel,
                  host::sys::BoxAnswer::Cancel, "cancel"},
             Case{"{ yes = 'ran = \"yes\"', no = 'ran = \"no\"' }", host::sys::BoxButtons::YesNo,
                  host::sys::BoxAnswer::No, "no"},
             Case{"{ yes = 'ran = \"yes\"', no = 'ran = \"no\"', cancel = 'ran = \"cancel\"' }",
                  host::sys::BoxButtons::YesNoCancel, host::sys::BoxAnswer::Yes, "yes"},
             // "ok" next to yes and no gets no button; "yes" without "no" none either.
             Case{"{ yes = 'ran = \"yes\"', no = 'ran = \"no\"', ok = 'ran = \"ok\"' }", host::sys::BoxButtons::YesNo,
                  host::sys::BoxAnswer::Yes, "yes"},
             Case{"{ ok = 'ran = \"ok\"', yes = 'ran = \"yes\"' }", host::sys::BoxButtons::Ok,
                  host::sys::BoxAnswer::Ok, "ok"},
         })
    {
        SCOPED_TRACE(c.events);
        // Cleared for each case, so that the size check below counts the boxes of this case only.
        requests.clear();
        answer = c.answer;
        // ran keeps its value between runs, so without this reset a callback that did not run
        // could pass on an earlier case's value.
        run("ran = nil count = 0");
        EXPECT_EQ(errorOf(stratum::String("sys.messageBox('Title', 'Text', ") + c.events + ")"), "(no error)");
        // An assertion that ends the test, since the next lines read requests[0].
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].title, "Title");
        EXPECT_EQ(requests[0].text, "Text");
        EXPECT_EQ(requests[0].buttons, c.buttons);
        EXPECT_EQ(run("return ran"), c.ran);
        // The game was paused while the box was up, and is not after.
        EXPECT_TRUE(pausedWhileShown);
        EXPECT_FALSE(tarn::paused);
    }
    // Callbacks run once: a later box starts with none of the earlier ones.
    answer = host::sys::BoxAnswer::Cancel;
    // The box below has no cancel entry but is answered with Cancel. If the table of the second
    // case above were still held, ran would become "cancel" instead of staying nil.
    run("ran = nil");
    EXPECT_EQ(errorOf("sys.messageBox('T', 'x', { ok = 'ran = 1' })"), "(no error)");
    EXPECT_EQ(run("return ran"), "nil");
    // A game paused before the box stays paused.
    tarn::paused = true;
    EXPECT_EQ(errorOf("sys.messageBox('T', 'x', { ok = '' })"), "(no error)");
    EXPECT_TRUE(tarn::paused);
}

TEST_F(SysTest, MessageBoxRefusesBadTablesAndShowsNothing)
{
    struct Case
    {
        const char* code;
        const char* error;
    };
    // Each case fails a different check. The 'maybe' case has one event and one title, so the
    // counts agree and only the unknown name is wrong; in the next case the name is good but one
    // title stands against two events.
    for (const Case& c : {
             Case{"sys.messageBox('T', 'x', { yes = '' })",
                  "sys.messageBox(): invalid button configuration, allowed combinations are: yes-no-cancel, yes-no, "
                  "ok-cancel, ok"},
             Case{"sys.messageBox('T', 'x', { ok = '' }, { maybe = 'Maybe' })",
                  "sys.messageBox(): invalid button title given: 'maybe', button not defined in event table."},
             Case{"sys.messageBox('T', 'x', { ok = '', cancel = '' }, { ok = 'Fine' })",
                  "sys.messageBox(): event table and title table must have the same number of elements."},
             Case{"sys.messageBox('T', 'x')", "Error calling sys.messageBox(string, string, table, [table]) with 2 "
                                              "arguments, function expects 3 to 4 arguments)"},
         })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(errorOf(c.code), c.error);
    }
    // Checked after the loop, so it covers all four cases: none got as far as the hook, and none
    // left the game paused.
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(tarn::paused);
    // Titles naming the buttons pass.
    EXPECT_EQ(errorOf("sys.messageBox('T', 'x', { ok = '', cancel = '' }, { ok = 'Fine', cancel = 'Back' })"),
              "(no error)");
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(SysTest, ReadFileReadsGameDataThenTheUserFolderAndNothingElse)
{
    folders.folder.write("home/data/Vostra Games/Sys Test/player/notes.txt", "mine\n");
    folders.folder.write("outside.txt", "secret\n");
    EXPECT_EQ(run("return sys.readFile('data/readme.txt')"), "from the game\n");
    // The game data has no notes.txt, so the lookup goes on to the user folder.
    EXPECT_EQ(run("return sys.readFile('notes.txt')"), "mine\n");
    EXPECT_EQ(errorOf("sys.readFile('missing.txt')"), "sys.readFile(): unable to open file 'missing.txt', file not "
                                                      "found.");
    // Three ways out: an absolute path, steps up from the start, and steps up hidden behind a game
    // data prefix. The message differs from that of a missing file, which shows that the path
    // itself is refused.
    for (const std::string& path : {folders.folder.path("outside.txt"), std::string("../../../../outside.txt"),
                                   std::string("data/../../outside.txt")})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(errorOf("return sys.readFile('" + path + "')"),
                  "sys.readFile(): unable to open file '" + path +
                      "', only game data and files of the user folder can be read.");
    }
    // A folder counts as existing, and upper and lower case are told apart.
    EXPECT_EQ(run("return sys.resourceExists('data/readme.txt') and sys.resourceExists('data') and "
                  "not sys.resourceExists('data/README.txt')"),
              "true");
}

// A named pipe among the files a script reads would hold the frame until a writer came.
TEST_F(SysTest, ReadFileRefusesANamedPipe)
{
    folders.folder.write("home/data/Vostra Games/Sys Test/player/notes.txt", "mine\n");
    tarn::test::makeNamedPipe(folders.folder.path("home/data/Vostra Games/Sys Test/player/pipe.txt"));
    // The refusal has to come without a blocking open: with no writer on the pipe, such an open
    // would hang this test instead of failing it.
    EXPECT_EQ(errorOf("sys.readFile('pipe.txt')"), "sys.readFile(): unable to open file 'pipe.txt', not a regular "
                                                   "file.");
}

// A file past the bound on whole reads (sparse: it costs no disk), among the game's data or the player's files, is a
// script error naming it and its size, found before it is read; an export of it writes nothing.
TEST_F(SysTest, ReadFileAndExportFileRefuseAFilePastTheBoundOnWholeReads)
{
    // name is what the script passes, path is where that file really lies. The first is found as
    // game data, the second in the user folder.
    const struct
    {
        const char* name;
        std::string path;
    } files[] = {
        {"data/big.txt", data.path("data/big.txt")},
        {"big.txt", userFile("big.txt")},
    };
    for (const auto& f : files)
    {
        SCOPED_TRACE(f.name);
        // The parent folder may not be there yet, and the stream below does not create it.
        std::filesystem::create_directories(std::filesystem::path(f.path).parent_path());
        // resize_file works on an existing file only, so a file of one byte is made first.
        std::ofstream(f.path) << "x";
        // One byte over the bound: 67108864 + 1 = 67108865. Both numbers are spelled out in the
        // message below, so a change of kMaxWholeFileBytes needs a change there too.
        std::filesystem::resize_file(f.path, stratum::kMaxWholeFileBytes + 1);
        const stratum::String told = "big.txt' is not read: it holds 67108865 bytes, more than the 67108864 a file "
                                     "read whole may hold.";
        const stratum::String read = errorOf(stratum::String("return sys.readFile('") + f.name + "')");
        EXPECT_TRUE(read.contains(told)) << read;
        // Only game data is exported: the player's file is not looked at.
        const stratum::String exported = errorOf(stratum::String("sys.exportFile('") + f.name + "', 'copy.txt')");
        // The first letter tells the two files apart: 'd' is data/big.txt, which export finds and
        // refuses for its size, while big.txt in the user folder is not found at all.
        EXPECT_TRUE(exported.startsWith("sys.exportFile(): ") &&
                    exported.contains(f.name[0] == 'd' ? told : stratum::String("file not found.")))
            << exported;
        EXPECT_FALSE(std::filesystem::exists(userFile("copy.txt")));
        std::filesystem::remove(f.path);
    }
}

TEST_F(SysTest, ExportFileCopiesExactlyIntoItsFolderOnly)
{
    // Sets the folder that %documents% stands for in the destinations below.
    host::sys::setEnvironmentVariable("XDG_DOCUMENTS_DIR", folders.folder.path("home/Docs"));
    // Besides empty and one byte, the sizes lie just below, at and just above 2048, and at twice
    // that, where a copy made in blocks could lose or repeat bytes.
    for (int size : {0, 1, 2047, 2048, 2049, 4096})
    {
        SCOPED_TRACE(size);
        std::string bytes;
        for (int i = 0; i < size; ++i)
        {
            // Gives zero bytes and newlines but no carriage return: 13 becomes 0, so indexes 0,
            // 13, 251 and 264 are all zero. As 251 does not divide 2048, the pattern is shifted at
            // that point (byte 2048 is 40, not 0), and a repeated or swapped block would show.
            bytes += static_cast<char>(i % 251 == 13 ? 0 : i % 251);
        }
        data.write("data/blob.bin", bytes);
        const tarn::test::LogCapture log;
        EXPECT_EQ(errorOf("sys.exportFile('data/blob.bin', '%documents%/MyGame/save.bin')"), "(no error)");
        EXPECT_EQ(folders.folder.read("home/Docs/MyGame/save.bin"), bytes);
        // The log names the expanded destination, not the text with %documents% in it.
        EXPECT_TRUE(tarn::test::LogCapture::lines().contains("[tarn] Exporting resource file 'data/blob.bin' to '" +
                                                             folders.folder.path("home/Docs/MyGame/save.bin") + "'"))
            << tarn::test::LogCapture::all();
        // A destination without a folder name in percent signs goes to the user folder, and the
        // missing exports folder is made on the way.
        EXPECT_EQ(errorOf("sys.exportFile('data/blob.bin', 'exports/copy.bin')"), "(no error)");
        EXPECT_EQ(folders.folder.read("home/data/Vostra Games/Sys Test/player/exports/copy.bin"), bytes);
    }
    host::sys::unsetEnvironmentVariable("XDG_DOCUMENTS_DIR");
    // An absolute path, steps up from each kind of folder, and an empty name. In
    // '%desktop%/a/../../escaped.bin' the first step up only undoes 'a'; the second one leaves the
    // desktop.
    for (const char* destination : {"/tmp/escaped.bin", "../escaped.bin", "%documents%/../escaped.bin",
                                    "%desktop%/a/../../escaped.bin", ""})
    {
        SCOPED_TRACE(destination);
        EXPECT_EQ(errorOf(stratum::String("sys.exportFile('data/readme.txt', '") + destination + "')"),
                  stratum::String("sys.exportFile(): refusing to write '") + destination +
                      "', only files inside the documents folder, the desktop or the user folder can be written.");
    }
    // A link inside the user folder that leads out of it.
    std::filesystem::create_directory_symlink(folders.folder.path("home"),
                                              userFile("link"));
    // The text of this path stays inside the user folder, so it passes the check on the name; only
    // following the link shows that it leads to home. That is why the message differs from the one
    // above.
    EXPECT_EQ(errorOf("sys.exportFile('data/readme.txt', 'link/escaped.bin')"),
              "sys.exportFile(): refusing to write 'link/escaped.bin', it leads out of its folder.");
    // Where the file would have landed had the link been followed.
    EXPECT_FALSE(folders.folder.exists("home/escaped.bin"));
    EXPECT_TRUE(errorOf("sys.exportFile('data/missing.bin', 'x.bin')").contains("missing.bin"));
}

// Only a game-data file is exported: not the player's settings or any other file of the user folder, and no file
// outside the game's data; nothing is made or replaced for a refused export.
TEST_F(SysTest, ExportFileCopiesGameDataOnly)
{
    host::sys::setEnvironmentVariable("XDG_DOCUMENTS_DIR", folders.folder.path("home/Docs"));
    folders.folder.write("outside.txt", "secret\n");
    folders.folder.write("home/data/Vostra Games/Sys Test/player/notes.txt", "mine\n");
    folders.folder.write("home/data/Vostra Games/Sys Test/player/tarn.cfg", "locale: de\n");
    // The link itself lies in the user folder and its target outside. It is refused like the plain
    // files beside it, because that folder is not searched for export sources.
    std::filesystem::create_symlink(folders.folder.path("outside.txt"), userFile("linked.txt"));
    const std::string outside = folders.folder.path("outside.txt");
    // Two kinds of refusal: names that stay inside are looked up in the game data only and so are
    // "not found", although the files exist in the user folder, while paths that lead out are
    // turned away as such.
    const struct
    {
        std::string source;
        const char* refusal;
    } cases[] = {
        {"tarn.cfg", "file not found."},
        {"notes.txt", "file not found."},
        {"linked.txt", "file not found."},
        {"../../../../../../../../outside.txt", "only game data can be exported."},
        {outside, "only game data can be exported."},
        {"data/../../outside.txt", "only game data can be exported."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(errorOf("sys.exportFile('" + c.source + "', '%documents%/copies/x.txt')"),
                  "sys.exportFile(): unable to open file '" + c.source + "', " + c.refusal);
        // The folder for the copy is missing too, so the source is checked before anything is made
        // at the destination.
        EXPECT_FALSE(folders.folder.exists("home/Docs/copies"));
    }
    // The same destination works with a game data file, so the refusals above were due to their
    // sources.
    EXPECT_EQ(errorOf("sys.exportFile('data/readme.txt', '%documents%/copies/x.txt')"), "(no error)");
    EXPECT_EQ(folders.folder.read("home/Docs/copies/x.txt"), "from the game\r\n");
    // The variable belongs to the whole process and would otherwise reach the tests that run after
    // this one.
    host::sys::unsetEnvironmentVariable("XDG_DOCUMENTS_DIR");
}

TEST_F(SysTest, ExportFileLeavesThePlayersOwnFilesAlone)
{
    run("profile.create('Player')");
    // Creating the profile writes this file at once; the assertion makes sure there is a real save
    // to protect.
    const std::string save = userFile("Player/vars.diff");
    ASSERT_TRUE(std::filesystem::exists(save));
    // This folder holds nothing but a backup, and that is enough to have it treated as a profile:
    // exporting to Old/vars.diff is refused below.
    folders.folder.write("home/data/Vostra Games/Sys Test/player/Old/vars.diff.backup", "old backup\n");
    folders.folder.write("home/data/Vostra Games/Sys Test/player/kudosys/Player.ach", "achievements\n");
    // Kept for comparison after the loop, since the contents are written by the game and not by
    // this test.
    const std::string before = folders.folder.read("home/data/Vostra Games/Sys Test/player/Player/vars.diff");
    // The documents folder may be the home folder, which holds the user folder: the route does not matter.
    host::sys::setEnvironmentVariable("XDG_DOCUMENTS_DIR", folders.folder.path("home"));
    // The list mixes existing files with new names, such as Player/./new.txt and
    // kudosys/Other.ach, so it is the place that is protected and not just the files in it. The
    // '.' steps and the %documents% paths reach the same places by another spelling, which a
    // comparison of the raw text would miss.
    for (const char* destination :
         {"Player/vars.diff", "Player/vars.diff.backup", "Player/./new.txt", "Old/vars.diff", "tarn.cfg", "game.log",
          "game.log.hlog/0.log", "kudosys/Player.ach", "kudosys/Other.ach",
          "%documents%/data/Vostra Games/Sys Test/player/Player/vars.diff",
          "%documents%/data/Vostra Games/Sys Test/player/kudosys/Player.ach",
          "%documents%/data/Vostra Games/Sys Test/./player/tarn.cfg"})
    {
        SCOPED_TRACE(destination);
        EXPECT_EQ(errorOf(stratum::String("sys.exportFile('data/readme.txt', '") + destination + "')"),
                  stratum::String("sys.exportFile(): refusing to write '") + destination +
                      "', the game keeps the player's own files there.");
    }
    // The error text alone does not prove that nothing was written: existing files must keep their
    // contents, and the new names must not appear.
    EXPECT_EQ(folders.folder.read("home/data/Vostra Games/Sys Test/player/Player/vars.diff"), before);
    EXPECT_FALSE(std::filesystem::exists(userFile("Player/vars.diff.backup")));
    EXPECT_FALSE(std::filesystem::exists(userFile("Player/new.txt")));
    EXPECT_FALSE(std::filesystem::exists(userFile("Old/vars.diff")));
    EXPECT_EQ(folders.folder.read("home/data/Vostra Games/Sys Test/player/kudosys/Player.ach"), "achievements\n");
    EXPECT_FALSE(std::filesystem::exists(userFile("kudosys/Other.ach")));
    // A folder of the player's own that holds no profile takes exports, by either route.
    EXPECT_EQ(errorOf("sys.exportFile('data/readme.txt', 'exports/readme.txt')"), "(no error)");
    EXPECT_EQ(errorOf("sys.exportFile('data/readme.txt', '%documents%/data/Vostra Games/Sys Test/player/x.txt')"),
              "(no error)");
    EXPECT_EQ(folders.folder.read("home/data/Vostra Games/Sys Test/player/x.txt"), "from the game\r\n");
    host::sys::unsetEnvironmentVariable("XDG_DOCUMENTS_DIR");
}

// A write that fails part-way is a script error and leaves the old file, and no part of the new one.
TEST_F(SysTest, ExportFileThatFailsToWriteSaysSoAndKeepsWhatWasThere)
{
    folders.folder.write("home/data/Vostra Games/Sys Test/player/exports/readme.txt", "the old copy\n");
    // Makes the replacement of a file fail with the "no space left" error, without needing a full
    // disk.
    host::sys::setReplaceFault(ENOSPC, 0, 4);
    const stratum::String error = errorOf("sys.exportFile('data/readme.txt', 'exports/readme.txt')");
    // Switched off before any check, so that no later write meets the fault.
    host::sys::setReplaceFault(0);
    EXPECT_TRUE(error.startsWith("sys.exportFile(): unable to write '")) << error;
    // The system's own text for the error has to reach the script.
    EXPECT_TRUE(error.contains(std::strerror(ENOSPC))) << error;
    EXPECT_EQ(folders.folder.read("home/data/Vostra Games/Sys Test/player/exports/readme.txt"), "the old copy\n");
    // The listing is compared as a whole, so a temporary file left next to the old copy would fail
    // the test as well.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(userFile("exports")))
    {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"readme.txt"});
}

TEST_F(SysTest, SmallFunctionsAndTheirChecks)
{
    struct Case
    {
        const char* code;
        const char* error;
    };
    // Two styles of message appear: the engine's "Error calling ..." and the "bad argument #1"
    // form of Lua's own argument checks. Both are compared to the last character.
    for (const Case& c : {
             Case{"sys.getTextureExtensions()", "Error calling sys.getTextureExtensions(string) with 0 arguments, "
                                                "function expects 1 arguments)"},
             Case{"sys.setFullscreen('yes')", "Error calling sys.setFullscreen(boolean), passed argument 1 as a "
                                              "string, expected boolean"},
             Case{"sys.listdir()", "Error calling sys.listdir(string) with 0 arguments, function expects 1 "
                                   "arguments)"},
             Case{"sys.setTextureIdleUnloadTime('soon')",
                  "bad argument #1 to 'setTextureIdleUnloadTime' (number expected, got string)"},
             Case{"sys.readFile({})", "bad argument #1 to 'readFile' (string expected, got table)"},
             Case{"sys.exportFile('a')",
                  "Error calling exportFile(string, string) with 1 arguments, function expects 2 arguments."},
         })
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(errorOf(c.code), c.error);
    }
    // select('#') counts the returned values, so 0 means that nothing at all comes back, which is
    // not the same as a nil.
    EXPECT_EQ(run("return select('#', sys.getTextureExtensions('png'))"), "0");
    EXPECT_EQ(run("return sys.isFullscreen() or sys.isWindowFocused()"), "false");
    EXPECT_EQ(errorOf("sys.setFullscreen(false)"), "(no error)");
    // b.txt is written before the folder a, yet a is listed first. x.txt does not appear, because
    // only direct entries are listed, folders among them.
    data.write("data/list/b.txt", "");
    data.write("data/list/a/x.txt", "");
    EXPECT_EQ(run("return table.concat(sys.listdir('data/list'), ',')"), "a,b.txt");
}

// Links leave the process through the engine's opener, which passes web and mail links only.
TEST_F(SysTest, OpenUrlHandsOnlyWebAndMailLinksToTheOpener)
{
    // The hook below writes to this local by reference, so the earlier hook has to be back in
    // place before the test returns.
    std::vector<std::string> opened;
    const host::sys::UrlOpenerHook previous =
        host::sys::setUrlOpenerHook([&opened](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    // The space in the first link reaches the opener unchanged. The last one has a web scheme but
    // is still held back: Lua turns the \n into a line break inside the link.
    run("sys.openUrl('https://example.org/a b') sys.openUrl('mailto:me@example.org') "
        "sys.openUrl('file:///etc/passwd') sys.openUrl('https://x\\n--option')");
    host::sys::setUrlOpenerHook(previous);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a b", "mailto:me@example.org"}));
    EXPECT_EQ(errorOf("sys.openUrl({})"), "bad argument #1 to 'openUrl' (string expected, got table)");
}

TEST_F(SysTest, SocketLibraryOpensOnce)
{
    // The library is not loaded at the start; the global appears only after sys.initLuaSocket.
    EXPECT_EQ(run("return type(socket)"), "nil");
    EXPECT_EQ(errorOf("sys.initLuaSocket() sys.initLuaSocket()"), "(no error)");
    EXPECT_EQ(run("return type(socket) .. type(socket.gettime)"), "tablefunction");
    // The second call raises no error, so the log has to show that it did nothing: the line
    // written on opening may appear only once.
    int opened = 0;
    for (const stratum::String& line : LogCapture::lines())
    {
        opened += line == "[tarn] initializing luasocket" ? 1 : 0;
    }
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace tarn::test
