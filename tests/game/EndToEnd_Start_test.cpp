// Starting the executable on the sample game: the landing page leads to the first scene and on to the second,
// a second game started meanwhile is turned away (a driven one with exit code 3), failures at start reach the
// player in words with exit code 1, a driven run with a script error on screen exits with code 4, and a clean start
// logs the system it really runs on.
#include <string>

#include <gtest/gtest.h>

#include "tests/DocPage.h"
#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

TEST(EndToEnd, TheLandingPageLeadsToTheFirstSceneWhoseButtonShowsTheSecondAndASecondGameIsTurnedAway)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("first.txt", "3 screenshot " + at +
                                  "landing.png\n"
                                  "4 key 27\n"
                                  "15 screenshot " +
                                  at +
                                  "shore.png\n"
                                  "16 click 700 550\n"
                                  "72 screenshot " +
                                  at +
                                  "box.png\n"
                                  "73 click 400 415\n"
                                  "112 screenshot " +
                                  at +
                                  "island.png\n"
                                  "113 hold " +
                                  at +
                                  "second.done\n"
                                  "114 quit\n");
    folder.write("driven.txt", "3 screenshot " + at +
                                   "driven.png\n"
                                   "4 quit\n");
    const std::string game = leakChecked() + quoted(testpaths::game) + " " + quoted(testpaths::sampleGame);
    const std::string script = inHeadlessFolder(folder) + "{ TARN_TEST_SCRIPT=first.txt " + game +
                               " >first.log 2>&1; echo $? >first.rc; } &\n"
                               "i=0; while [ ! -e shore.png ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n" +
                               game +
                               " >second.log 2>&1; echo $? >second.rc\n"
                               "TARN_TEST_SCRIPT=driven.txt " +
                               game +
                               " >driven.log 2>driven.err; echo $? >driven.rc\n"
                               "touch second.done\n"
                               "wait\n";
    ASSERT_TRUE(runShell(script));

    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_NE(first.find("[scripting] At the lake shore"), std::string::npos) << first;
    EXPECT_NE(first.find("[scripting] The island at dusk"), std::string::npos) << first;
    EXPECT_NE(first.find("[tarn] TARN destroyed"), std::string::npos) << first;
    EXPECT_NE(first.find("[tarn] Switching scene to menu.NimbraStart"), std::string::npos) << first;
    EXPECT_NE(first.find("[nimbra] Creating More-Games Screen."), std::string::npos) << first;
    EXPECT_LT(first.find("[nimbra] Destroying Nimbra."), first.find("[tarn] TARN destroyed")) << first;

    // The landing page: the more-games screen's backdrop, the running game's logo at the top left over the splash
    // picture and the play button, and the thumbnails of the two other games in either order on the right (their
    // pictures above the captions); the first scene's next button is not shown over it.
    const std::string sample = testpaths::sampleGame;
    const std::string moreGames = sample + "/data/nimbra/system/more-games/";
    const std::string catalogue = sample + "/data/nimbra/games/sample/games/";
    const Picture landing(at + "landing.png");
    EXPECT_GT(pixelsLike(landing, Picture(moreGames + "panel.png"), 620, 520, 160, 60), 9000);
    EXPECT_GT(pixelsLike(landing, Picture(catalogue + "tarn_sample/logo.png"), 40, 96, 320, 60, -40, -96), 18000);
    EXPECT_GT(pixelsLike(landing, Picture(moreGames + "play.png"), 40, 474, 80, 100, -40, -474), 7500);
    const Picture heron(catalogue + "heron_hollow/thumbnail.png");
    const Picture lantern(catalogue + "lantern_keep/thumbnail.png");
    const auto tile = [&landing](const Picture& thumbnail, int top)
    { return pixelsLike(landing, thumbnail, 440, top, 320, 110, -440, -top) > 33000; };
    EXPECT_TRUE((tile(heron, 100) && tile(lantern, 296)) || (tile(lantern, 100) && tile(heron, 296)));

    // The island greets with the game's own message box: the note's text in dark ink on parchment and the OK
    // button with its caption.
    const Picture box(at + "box.png");
    EXPECT_GT(pixelsLike(box, Picture(sample + "/data/ui/note.png"), 190, 180, 420, 30, -180, -170), 11000);
    EXPECT_GT(pixelsLike(box, Picture(sample + "/data/ui/button.png"), 330, 374, 140, 8, -330, -374), 1000);
    int ink = 0;
    for (int y = 240; y < 310; ++y)
    {
        for (int x = 210; x < 590; ++x)
        {
            const Rgb c = box.at(x, y);
            ink += c.r < 110 && c.g < 90 && c.b < 70 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 300);
    EXPECT_GT(whitePixelsIn(at + "box.png", 370, 384, 60, 26), 30) << "the button's caption";

    // The shore's painting, then the island's once the box is closed; the button stays where it was clicked.
    const Picture shore(at + "shore.png");
    const Picture shorePainted(sample + "/data/chapters/lake/shore.png");
    EXPECT_GT(pixelsLike(shore, shorePainted, 220, 150, 340, 80), 340 * 80 * 95 / 100);
    // Sunlight glitters on the lake: the shore's particle effect puts sparks over the painted water.
    EXPECT_LT(pixelsLike(shore, shorePainted, 220, 280, 200, 100), 200 * 100 - 200);
    const Picture island(at + "island.png");
    EXPECT_GT(pixelsLike(island, Picture(sample + "/data/chapters/lake/island.png"), 190, 180, 420, 100), 40000);
    EXPECT_GT(pixelsLike(island, Picture(sample + "/data/ui/next.png"), 620, 520, 160, 60, -620, -520), 8600);

    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    EXPECT_NE(second.find("Warning: Cannot launch 'TARN', already running!"), std::string::npos) << second;
    EXPECT_EQ(second.find("Initializing"), std::string::npos) << second;
    // A test script that cannot run must not pass: the driven game turned away fails and says why.
    EXPECT_EQ(folder.read("driven.rc"), "3\n") << folder.read("driven.log");
    EXPECT_NE(
        folder.read("driven.err").find("TARN_TEST_SCRIPT not run: another tarn (of any game) is already running.\n"),
        std::string::npos)
        << folder.read("driven.err");
    EXPECT_FALSE(folder.exists("driven.png"));
}

// Failures at start reach the player in words: the settings check's refusal of the title or of its absence, a
// script that does not compile (in a complete game.log in the user folder, not only in its segments) and a user
// folder that cannot be made or written (its system reason told once, not once per log line; the last run's log kept).
// Each ends with exit code 1, never by a signal.
TEST(EndToEnd, FailuresAtStartAreToldOnceAndEndWithExitCodeOne)
{
    const std::string refused =
        "Invalid 'title' property in cfg file, only alphanumeric characters and ' ', '-' are allowed";
    // As root every folder can be written: the game then runs as nobody, for whom the folder is someone else's.
    const std::string readOnlyUserFolder =
        "u='home/data/Vostra Games/Tarn Sample/player' && mkdir -p \"$u\" && echo 'earlier run' >\"$u/game.log\" && "
        "chmod 555 \"$u\" && export USER=player && if [ \"$(id -u)\" = 0 ]; then chmod 777 run && "
        "runAs='setpriv --reuid=65534 --regid=65534 --clear-groups'; fi";
    struct Case
    {
        const char* name;
        std::string change;  // shell lines run in the folder after the copy
        const char* box;     // how the box the player sees begins
        std::string cause;   // in one log line and in the box
        const char* userLog; // the user folder's game.log afterwards ("" when it has none)
    };
    const Case cases[] = {
        {"title with an apostrophe", "sed -i \"s/^title: .*/title: Bob's Lake/\" game/cfg/tarn.cfg",
         "TARN ERROR: ", refused, ""},
        {"title with a colon", "sed -i 's/^title: .*/title: Lake: Dawn/' game/cfg/tarn.cfg", "TARN ERROR: ", refused,
         ""},
        {"title with bytes that are not UTF-8",
         "LC_ALL=C sed -i \"s/^title: .*/title: Caf$(printf '\\351')/\" game/cfg/tarn.cfg", "TARN ERROR: ", refused,
         ""},
        {"no title", "sed -i '/^title: /d' game/cfg/tarn.cfg",
         "TARN ERROR: ", "Missing 'title' property in cfg file, the game's user folder is named after it", ""},
        {"settings whose lines end in CR alone",
         "tr '\\n' '\\r' <game/cfg/tarn.cfg >cr.cfg && mv cr.cfg game/cfg/tarn.cfg",
         "TARN ERROR: ", refused + " ('cfg/tarn.cfg' ends its lines in CR alone, so it reads as one line)", ""},
        {"title of 300 characters", "sed -i \"s/^title: .*/title: $(printf '%0300d' 0)/\" game/cfg/tarn.cfg",
         "TARN ERROR: ", "' cannot be made! System error: File name too long", ""},
        {"script that does not compile", "printf 'function broken(\\n' >game/data/lib/zz_broken.lua",
         "Scripting Error!: ", "Syntax Error: <data/lib/zz_broken.lua>:2:",
         "Syntax Error: <data/lib/zz_broken.lua>:2:"},
        {"user folder that cannot be made", "printf 'a file' >datafile && export XDG_DATA_HOME=\"$PWD/datafile\"",
         "TARN ERROR: ", "datafile/Vostra Games' cannot be made! System error: Not a directory", ""},
        {"user folder that cannot be written", readOnlyUserFolder,
         "TARN ERROR: ", "game.log.hlog' cannot be made! System error: Permission denied", "earlier run\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        folder.write("steps.txt", "3 key 27\n40 quit\n");
        const std::string script = copiedSampleGame(folder, "true") + "runAs=\n" + c.change + " || exit 6\n" +
                                   "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + "$runAs " + quoted(testpaths::game) +
                                   " game >game.log 2>&1\n"
                                   "echo $? >game.rc\n"
                                   "find home -name game.log -exec cat {} + >user.log\n";
        ASSERT_TRUE(runShell(script));
        const std::string log = folder.read("game.log");
        EXPECT_EQ(folder.read("game.rc"), "1\n") << log;
        EXPECT_EQ(log.find("terminate called"), std::string::npos) << log;
        // The cause is told in one log line and in the box, not line after line.
        EXPECT_NE(log.find(std::string("\n") + c.box), std::string::npos) << log;
        EXPECT_EQ(log.find("[FATAL]"), std::string::npos) << log;
        int told = 0;
        for (std::size_t at = log.find(c.cause); at != std::string::npos; at = log.find(c.cause, at + 1))
        {
            ++told;
        }
        EXPECT_EQ(told, 2) << c.cause << "\n" << log;
        const std::string userLog = folder.read("user.log");
        if (c.userLog[0] == '\0')
        {
            EXPECT_EQ(userLog, "");
        }
        else
        {
            EXPECT_NE(userLog.find(c.userLog), std::string::npos) << userLog;
        }
    }
}

// The landing page lives in the chapter "menu": a game that asks for it (landing_page: 1) without the chapter's file
// does not start, and the player and the log are told which file is missing, with exit code 1.
TEST(EndToEnd, ALandingPageWithoutItsMenuChapterFailsTheStartNamingTheFile)
{
    GameFolder folder;
    folder.write("steps.txt", "3 key 27\n40 quit\n");
    const std::string script = copiedSampleGame(folder, "rm game/data/chapters/menu/menu.datadef") +
                               "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) +
                               " game >game.log 2>&1\necho $? >game.rc\n";
    ASSERT_TRUE(runShell(script));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "1\n") << log;
    EXPECT_EQ(log.find("terminate called"), std::string::npos) << log;
    const std::size_t box = log.find("\nTARN ERROR!: ");
    ASSERT_NE(box, std::string::npos) << log;
    EXPECT_NE(log.find("'data/chapters/menu/menu.datadef' could not be opened! File not found!", box), std::string::npos)
        << log;
    EXPECT_EQ(log.find("activating scene"), std::string::npos) << log;
}

// A clean start logs the machine it runs on: the OS and its release as uname tells them, the OpenGL version,
// renderer and vendor the context reports, and the sound output that really plays, beside the texts that
// scripts and tools know the render system and the sound system by.
TEST(EndToEnd, ACleanStartLogsTheSystemItReallyRunsOn)
{
    GameFolder folder;
    folder.write("steps.txt", "3 key 27\n10 quit\n");
    const std::string script = copiedSampleGame(folder, "true") + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                               quoted(testpaths::game) +
                               " game >game.log 2>&1\necho $? >game.rc\n"
                               "uname -r >release.txt && uname -m >machine.txt\n";
    ASSERT_TRUE(runShell(script));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    const auto firstLine = [&folder](const char* file)
    {
        const std::string text = folder.read(file);
        return text.substr(0, text.find('\n'));
    };
    const std::string release = firstLine("release.txt");
    const std::string machine = firstLine("machine.txt");
    ASSERT_FALSE(release.empty() || machine.empty());
    const std::string bits = std::to_string(sizeof(void*) * 8);
    for (const std::string& line :
         {"[lumen] Initializing LUMEN. (Platform: Linux " + machine + ", " + bits + " bit)\n",
          "[lumen] OS Version: " + release + "\n", "\nname: Linux (OS version: " + release + ")\n",
          std::string("[lumen] Using: OpenGL 3.3 core, SDL 2."), std::string("[vox] Initializing DirectSound.\n"),
          std::string("[vox] Sound output: software mixer at "),
          std::string(" Hz, stereo 16-bit, through SDL audio "
                      "driver dummy\n"),
          std::string("[vox] Audio system created: DirectSound\n")})
    {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("Win32 "), std::string::npos) << log;
    EXPECT_EQ(log.find("Using: DirectX9"), std::string::npos) << log;
    // The driver's own words, none of them empty.
    const std::size_t gl = log.find("[lumen] OpenGL ");
    ASSERT_NE(gl, std::string::npos) << log;
    const std::string glLine = log.substr(gl, log.find('\n', gl) - gl);
    const std::size_t renderer = glLine.find(", renderer: ");
    const std::size_t vendor = glLine.find(", vendor: ");
    ASSERT_TRUE(renderer != std::string::npos && vendor != std::string::npos && renderer < vendor) << glLine;
    EXPECT_GT(renderer, std::string("[lumen] OpenGL ").size()) << glLine;
    EXPECT_GT(vendor, renderer + std::string(", renderer: ").size()) << glLine;
    EXPECT_GT(glLine.size(), vendor + std::string(", vendor: ").size()) << glLine;
    EXPECT_EQ(glLine.find("unknown"), std::string::npos) << glLine;
}

// A driven run in which a script error reached the error screen must not pass: it exits with code 4 at its quit
// and says why on standard error. The same run of the game without the error exits with 0.
TEST(EndToEnd, ADrivenRunWithAScriptErrorOnScreenExitsWithCodeFour)
{
    GameFolder folder;
    folder.write("steps.txt", "4 key 27\n40 quit\n");
    const std::string run = "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) + " game";
    // The shore's file fails at its end, once the scene is entered.
    ASSERT_TRUE(runShell(copiedSampleGame(folder, "true") + run + " >clean.log 2>clean.err; echo $? >clean.rc\n" +
                         "printf '\\nerror(\"broken on purpose\")\\n' >>game/data/chapters/lake/scenes/shore.scene\n" +
                         run + " >broken.log 2>broken.err; echo $? >broken.rc\n"));
    EXPECT_EQ(folder.read("clean.rc"), "0\n") << folder.read("clean.log");
    const std::string log = folder.read("broken.log");
    EXPECT_NE(log.find("Scripting Error: "), std::string::npos) << log;
    EXPECT_NE(log.find("broken on purpose"), std::string::npos) << log;
    EXPECT_EQ(folder.read("broken.rc"), "4\n") << log;
    const std::string err = folder.read("broken.err");
    EXPECT_NE(err.find("TARN_TEST_SCRIPT: exit code 4: 1 script error reached the error screen; the first:\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("broken on purpose"), std::string::npos) << err;
}

// Installed as the README's packaging section says: the game folder read-only under a path with blanks and non-ASCII
// characters, started by a launcher script that passes it as the argument from another working folder. The game
// plays and writes nothing into its folder.
TEST(EndToEnd, ASampleInstalledReadOnlyPlaysFromItsLauncherAndWritesNothingIntoItsFolder)
{
    GameFolder folder;
    const std::string& at = folder.at;
    folder.write("steps.txt", "4 key 27\n40 screenshot " + at + "shore.png\n41 quit\n");
    const std::string installed = at + "usr/share/games/Spiele f\xC3\xBCr alle/tarn sample";
    const std::string script =
        inHeadlessFolder(folder) + "mkdir -p " + quoted(installed) + " usr/games elsewhere && cp -RL " +
        quoted(testpaths::sampleGame) + "/. " + quoted(installed) + " && chmod -R a-w " + quoted(installed) +
        " && printf '#!/bin/sh\\nexec %s %s\\n' " + quoted(quoted(testpaths::game)) + " " + quoted(quoted(installed)) +
        " >usr/games/tarn-sample && chmod +x usr/games/tarn-sample && touch before && sleep 1 || exit 6\n"
        "(cd elsewhere && TARN_TEST_SCRIPT=../steps.txt " +
        leakChecked() +
        " ../usr/games/tarn-sample >../game.log 2>&1; echo $? >../game.rc)\n"
        "find " +
        quoted(installed) +
        " -newer before >written.txt; ls -A elsewhere >>written.txt\n"
        "chmod -R u+w usr\n";
    ASSERT_TRUE(runShell(script));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("[scripting] At the lake shore"), std::string::npos) << log;
    EXPECT_GT(pixelsLike(Picture(at + "shore.png"),
                         Picture(std::string(testpaths::sampleGame) + "/data/chapters/lake/shore.png"), 220, 150, 340,
                         80),
              340 * 80 * 9 / 10);
    EXPECT_EQ(folder.read("written.txt"), "");
    EXPECT_NE(tarn::test::flatPage(std::string(testpaths::tests) + "/../README.md")
                  .find("The game folder is passed as the only argument"),
              std::string::npos);
}

} // namespace

namespace
{

// A game's own modules are found in its folder wherever tarn is started: the sample copied under a path with blanks
// and non-ASCII characters and started from another folder, with a script of data/lib requiring a module of the
// game's and one that lies only in the folder tarn was started from. The first loads; the second is not found.
TEST(EndToEnd, AGamesOwnModulesAreFoundInItsFolderWhereverTarnIsStarted)
{
    GameFolder folder;
    const std::string game = "Spiele f\xC3\xBCr alle/tarn sample";
    folder.write("steps.txt", "4 key 27\n30 quit\n");
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "mkdir -p " + quoted(game) + " && cp -RL " +
                         quoted(testpaths::sampleGame) + "/. " + quoted(game) + " && chmod -R u+w " + quoted(game) +
                         "\n"));
    folder.write(game + "/data/modules/serialize.lua", "return { name = 'the game folder serializer' }\n");
    folder.write(
        game + "/data/lib/zz_modules.lua",
        "tarn.log('required ' .. require('data.modules.serialize').name)\n"
        "tarn.log('the working folder module found: ' .. tostring(pcall(require, 'data.modules.stranger')))\n");
    folder.write("elsewhere/data/modules/stranger.lua", "return {}\n");
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "cd elsewhere && TARN_TEST_SCRIPT=../steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " " + quoted(folder.at + game) +
                         " >../game.log 2>&1; echo $? >../game.rc\n"));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("[scripting] required the game folder serializer\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] the working folder module found: false\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[scripting] At the lake shore"), std::string::npos) << log;
    EXPECT_NE(docsPage("lua-api.md")
                  .find("`require` looks for a game's own modules in the game folder, wherever tarn "
                        "is started"),
              std::string::npos);
}

} // namespace
