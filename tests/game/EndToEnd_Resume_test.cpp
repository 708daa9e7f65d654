// The sample's progress survives the game: a later run goes on where the last one stopped.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/DocPage.h"
#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// The sample keeps its progress in game variables saved in the player's profile: a second run goes from the landing
// page to where the first stopped, the island, and does not show the note the player already read there. That holds
// for a first run that quits and for one that is killed: the island saves its progress once its switch is over.
TEST(EndToEnd, ASecondRunGoesOnWhereTheFirstStopped)
{
    for (const bool killed : {false, true})
    {
        SCOPED_TRACE(killed ? "first run killed" : "first run quits");
        GameFolder folder;
        const std::string& at = folder.at;
        folder.write("first.txt", "4 key 27\n"
                                  "16 click 700 550\n"
                                  "72 click 400 415\n"
                                  "112 screenshot " +
                                      at + "first.png\n" + (killed ? "113 hold " + at + "never.txt\n" : "113 quit\n"));
        folder.write("second.txt", "4 key 27\n"
                                   "72 screenshot " +
                                       at +
                                       "second.png\n"
                                       "73 quit\n");
        if (killed)
        {
            // The first run holds after its screenshot until it is killed; the second plays as usual.
            const std::string game = leakChecked() + quoted(testpaths::game) + " " + quoted(testpaths::sampleGame);
            const std::string script =
                inHeadlessFolder(folder) + "TARN_TEST_SCRIPT=first.txt " + game +
                " >first.log 2>&1 &\n"
                "game=$!\n"
                "i=0; while [ ! -e first.png ] && [ $i -lt 1200 ]; do i=$((i+1)); sleep 0.05; done\n"
                "kill -KILL $game; wait $game; echo killed >first.rc\n"
                "TARN_TEST_SCRIPT=second.txt " +
                game + " >second.log 2>&1; echo $? >second.rc\n";
            ASSERT_TRUE(runShell(script));
        }
        else
        {
            ASSERT_NO_FATAL_FAILURE(playTwice(folder, testpaths::sampleGame));
        }

        const std::string first = folder.read("first.log");
        const std::string second = folder.read("second.log");
        EXPECT_EQ(folder.read("first.rc"), killed ? "killed\n" : "0\n") << first;
        EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
        EXPECT_NE(first.find("[scripting] The island at dusk"), std::string::npos) << first;
        const Picture island(std::string(testpaths::sampleGame) + "/data/chapters/lake/island.png");
        EXPECT_GT(pixelsLike(Picture(at + "first.png"), island, 0, 0, 600, 280), 600 * 280 * 9 / 10);

        // The second run never shows the shore and opens on the island's evening sky, with no note over it.
        EXPECT_EQ(second.find("[scripting] At the lake shore"), std::string::npos) << second;
        EXPECT_NE(second.find("[scripting] The island at dusk"), std::string::npos) << second;
        EXPECT_GT(pixelsLike(Picture(at + "second.png"), island, 0, 0, 600, 280), 600 * 280 * 9 / 10);
    }
}

// A change of progress followed by a message box or a scene switch, and the game closed while that is up (no save
// takes place then): the next start has the change. The first run's steps end in a quit at that moment; the second
// logs the progress through the debug console.
struct QuitAt
{
    const char* label;
    const char* game;
    const char* firstSteps;
    const char* asked;    // Lua of the second run giving the progress as a string
    const char* expected; // what it gives when the change was kept
};

void PrintTo(const QuitAt& moment, std::ostream* out)
{
    *out << moment.label;
}

class EndToEndQuitAt : public testing::TestWithParam<QuitAt>
{
};

TEST_P(EndToEndQuitAt, TheNextStartHasTheProgressMadeJustBefore)
{
    GameFolder folder;
    folder.write("first.txt", GetParam().firstSteps);
    folder.write("second.txt", std::string("4 key 27\n40 key 9\n50 type tarn.log(\"progress \" .. ") +
                                   GetParam().asked + ")\n51 key 13\n60 quit\n");
    const std::string game = leakChecked() + quoted(testpaths::game) + " game";
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "cp -RL " + quoted(GetParam().game) +
                         " game && printf 'debug_mode: 1\\n' >game/cfg/tarn.cfg.local || exit 7\n"
                         "TARN_TEST_SCRIPT=first.txt " +
                         game + " >first.log 2>&1; echo $? >first.rc\nTARN_TEST_SCRIPT=second.txt " + game +
                         " >second.log 2>&1; echo $? >second.rc\n"));
    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << first;
    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    EXPECT_NE(second.find(std::string("[scripting] progress ") + GetParam().expected + "\n"), std::string::npos)
        << first << second;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, EndToEndQuitAt,
    testing::Values(
        // The finds, the bottle put on the shell, the key tapped and the boat tapped: closed while the scene fades.
        QuitAt{"the boat leaving for the island", testpaths::sampleGame,
               "4 key 27\n16 click 482 462\n22 click 135 377\n28 click 626 126\n40 press 125 555\n"
               "56 move 55 555 6\n64 release 55 555\n90 click 125 555\n96 click 430 400\n98 quit\n",
               "vars.boat_unchained .. \" \" .. tostring(inventory.hasItem(\"key\"))", "1 false"},
        // The tutorial's key found in the grass: closed while its message shows.
        QuitAt{"the tutorials key found", testpaths::tutorialGame, "70 click 620 510\n90 quit\n",
               "vars.key_found .. \" \" .. tostring(inventory.hasItem(\"key\"))", "1 true"},
        // The key clicked in the inventory and then the gate: closed while the scene fades to the pond.
        QuitAt{"the tutorials gate opened", testpaths::tutorialGame,
               "70 click 620 510\n102 click 400 415\n122 click 50 560\n130 click 400 350\n132 quit\n",
               "vars.gate_open .. \" \" .. tostring(inventory.hasItem(\"key\"))", "1 false"},
        // A player saved before the tutorial had an inventory: the key found but never held. The gate hands it over.
        QuitAt{"the tutorials key found before it had an inventory", testpaths::tutorialGame,
               "4 key 27\n40 key 9\n50 type vars.key_found = 1\n51 key 13\n60 quit\n",
               "vars.key_found .. \" \" .. tostring(inventory.hasItem(\"key\"))", "1 true"}),
    [](const testing::TestParamInfo<QuitAt>& info) { return caseName(info.param.label); });

} // namespace

namespace
{

// A save its owner cannot read: the game names the file in the log, keeps it as it was and plays on with a new
// player, its UI whole: a click on the UI's own button does what it does (a driven run whose script error reached
// the error screen would exit with 4). As root every file can be read: the run is then made as nobody, for whom the
// save is their own and unreadable. The sample and the tutorial, whose ui.init the guide shows, load their player so.
struct UnreadableSave
{
    const char* label;
    const char* game;
    const char* title;
    const char* firstSteps;
    const char* secondSteps;
    const char* uiAnswer; // a line the second run logs once its UI's button was clicked
};

void PrintTo(const UnreadableSave& c, std::ostream* out)
{
    *out << c.label;
}

class EndToEndUnreadableSave : public testing::TestWithParam<UnreadableSave>
{
};

TEST_P(EndToEndUnreadableSave, IsKeptAndTheGameGoesOnWithANewPlayer)
{
    const UnreadableSave& c = GetParam();
    GameFolder folder;
    folder.write("first.txt", c.firstSteps);
    folder.write("second.txt", c.secondSteps);
    const std::string game = leakChecked() + "$runAs " + quoted(testpaths::game) + " " + quoted(c.game);
    const std::string user = std::string("home/data/Vostra Games/") + c.title + "/player";
    const std::string script =
        inHeadlessFolder(folder) + "export USER=player; runAs=\nsave=" + quoted(user + "/Player/vars.diff") +
        "\nTARN_TEST_SCRIPT=first.txt " + game +
        " >first.log 2>&1; echo $? >first.rc\n"
        "cp \"$save\" kept.diff && chmod 000 \"$save\" || exit 6\n"
        "runAs=; if [ \"$(id -u)\" = 0 ]; then chown -R 65534:65534 home run && chmod 777 . && "
        "runAs='setpriv --reuid=65534 --regid=65534 --clear-groups'; fi\n"
        "TARN_TEST_SCRIPT=second.txt " +
        game +
        " >second.log 2>&1; echo $? >second.rc\n"
        "stat -c %a \"$save\" >mode.txt; chmod 600 \"$save\" && cmp -s \"$save\" kept.diff && echo same >kept.txt\n"
        "ls " +
        quoted(user) + " | grep -c '^Player' >players.txt\n";
    ASSERT_TRUE(runShell(script));

    const std::string second = folder.read("second.log");
    EXPECT_EQ(folder.read("first.rc"), "0\n") << folder.read("first.log");
    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    EXPECT_NE(second.find("Player/vars.diff' could not be opened! File appears to be in use. System error: "
                          "Permission denied"),
              std::string::npos)
        << second;
    EXPECT_EQ(folder.read("mode.txt"), "0\n");
    EXPECT_EQ(folder.read("kept.txt"), "same\n");
    // The new player's folder beside the old one, in the user folder the README gives packagers.
    EXPECT_EQ(folder.read("players.txt"), "2\n");
    const std::string readme = flatPage(std::string(testpaths::tests) + "/../README.md");
    EXPECT_NE(readme.find("the user folder `$XDG_DATA_HOME/Vostra Games/<title>/$USER/`"), std::string::npos);
    EXPECT_NE(readme.find("A save the player cannot read is kept as it is, never written over."), std::string::npos);
    EXPECT_NE(second.find(c.uiAnswer), std::string::npos) << second;
}

INSTANTIATE_TEST_SUITE_P(Games, EndToEndUnreadableSave,
                         testing::Values(
                             // The next button leads from the shore to the island.
                             UnreadableSave{"the sample", testpaths::sampleGame, "Tarn Sample", "4 key 27\n30 quit\n",
                                            "4 key 27\n32 click 700 550\n90 quit\n", "[scripting] The island at dusk"},
                             // The key found, so the save has a backup; the language button switches to German.
                             UnreadableSave{"the tutorial", testpaths::tutorialGame, "Tarn Garden",
                                            "70 click 620 510\n90 quit\n", "10 click 720 40\n20 quit\n",
                                            "[scripting] Willkommen im Garten."}),
                         [](const testing::TestParamInfo<UnreadableSave>& info) { return caseName(info.param.label); });

} // namespace

namespace
{

// An update of the game that renames the scene a player's save names as the last one reached: the sample's next
// start goes where a new player starts, the shore, with no script error, and says so in the log. The same update
// renames the shell's variable and item the authoring guide's way (the old names kept for the saves of before, the
// values moved once the player is loaded): the player's find and item carry over under the new names.
TEST(EndToEnd, AfterAnUpdateThatRenamesTheSavedSceneTheSampleStartsWhereANewPlayerDoes)
{
    GameFolder folder;
    folder.write("first.txt", "4 key 27\n16 click 482 462\n40 click 700 550\n96 click 400 415\n130 quit\n");
    folder.write("second.txt", "4 key 27\n60 quit\n");
    folder.write("update.lua",
                 "vars.create('seashell_found', 0)\n"
                 "local init = ui.init\n"
                 "function ui.init()\n"
                 "    init()\n"
                 "    if tonumber(vars.shell_found) ~= 0 then\n"
                 "        vars.seashell_found = vars.shell_found\n"
                 "        vars.shell_found = 0\n"
                 "    end\n"
                 "    while inventory.hasItem('shell') do\n"
                 "        inventory.removeItem('shell')\n"
                 "        inventory.addItem('seashell')\n"
                 "    end\n"
                 "    tarn.log('updated: ' .. vars.seashell_found .. ' ' .. vars.shell_found .. ' ' ..\n"
                 "        tostring(inventory.hasItem('seashell')) .. ' ' .. tostring(inventory.hasItem('shell')))\n"
                 "end\n");
    const std::string game = leakChecked() + quoted(testpaths::game) + " game";
    ASSERT_TRUE(runShell(
        copiedSampleGame(folder, "true") + "TARN_TEST_SCRIPT=first.txt " + game +
        " >first.log 2>&1; echo $? >first.rc\n"
        "mv game/data/chapters/lake/scenes/island.scene game/data/chapters/lake/scenes/cove.scene && "
        "sed -i 's/lake[.]island/lake.cove/; s/island = /cove = /' game/data/lib/*.lua && "
        "sed -i 's|<Image name=\"shell\" rect=\"0,0,64,64\"/>|&<Image name=\"seashell\" rect=\"0,0,64,64\"/>|' "
        "game/data/ui/ui.dts && cp update.lua game/data/lib/zz_update.lua || exit 6\n"
        "TARN_TEST_SCRIPT=second.txt " +
        game + " >second.log 2>&1; echo $? >second.rc\n"));
    const std::string first = folder.read("first.log");
    const std::string second = folder.read("second.log");
    ASSERT_EQ(folder.read("first.rc"), "0\n") << first;
    ASSERT_NE(first.find("[scripting] The island at dusk"), std::string::npos) << first;
    EXPECT_EQ(folder.read("second.rc"), "0\n") << second;
    EXPECT_EQ(second.find("Scripting Error"), std::string::npos) << second;
    EXPECT_NE(
        second.find("[scripting] The game has no scene 'lake.island' any more: the player starts at 'lake.shore'"),
        std::string::npos)
        << second;
    EXPECT_NE(second.find("[scripting] At the lake shore"), std::string::npos) << second;
    EXPECT_NE(second.find("[scripting] updated: 1 0 true false\n"), std::string::npos) << second;
    const std::string guide = docsPage("authoring.md");
    for (const char* statement :
         {"The sample remembers the last scene reached and answers it from `ui.OnSceneChanging` only when the game "
          "still has that scene",
          "while inventory.hasItem(\"shell\") do inventory.removeItem(\"shell\") inventory.addItem(\"seashell\") end",
          "if tonumber(vars.shell_found) ~= 0 then vars.seashell_found = vars.shell_found vars.shell_found = 0 end"})
    {
        EXPECT_NE(guide.find(statement), std::string::npos) << statement;
    }
}

} // namespace
