// An author's slip in a script is a script error, never the end of the game: the tutorial, each time with one
// ordinary Lua mistake, played headless.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// Plays a copy of the tutorial, changed by the shell lines (run in the game's folder), driven by the steps; the
// log lands in game.log, the exit code in game.rc.
void playChangedTutorial(const GameFolder& folder, const std::string& change, const std::string& steps)
{
    folder.write("steps.txt", steps);
    const std::string script = inHeadlessFolder(folder) + "cp -r " + quoted(testpaths::tutorialGame) + " game\n" +
                               "(cd game && " + change + ")\n" + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                               quoted(testpaths::game) + " game >game.log 2>&1; echo $? >game.rc\n";
    ASSERT_TRUE(runShell(script));
}

const char* const START_AT_POND = "sed -i 's/^scene: .*/scene: garden.pond/' cfg/tarn.cfg";

struct Mistake
{
    const char* what;
    std::string change;
    const char* steps;
    const char* exitCode;
    // Texts the log holds: what shows that the game went on, and the script error it got.
    std::vector<std::string> logged;
};

// Each mistake ends as a script error (exit code 4, the error named) or, where the engine took the game's name
// for its own, not at all (exit code 0); no run ends through the fatal box.
TEST(EndToEnd, AScriptsMistakeIsAScriptErrorNotTheEndOfTheGame)
{
    const Mistake mistakes[] = {
        {"a global of the game's own named chapter, set once a scene is active, over a switch into another chapter",
         std::string(START_AT_POND) + " && cat >>data/lib/ui.lua <<'EOF'\n"
                                      "function ui.OnSceneActivating() tarn.log('entering, chapter is ' .. "
                                      "tostring(chapter)) end\n"
                                      "function ui.OnSceneActivated() chapter = 2 end\n"
                                      "EOF\n",
         "10 click 720 520\n90 quit\n", "0\n", {"Loading chapter puzzle", "[scripting] entering, chapter is 2"}},
        {"a chapter library that puts a value of its own under its chapter's name",
         std::string(START_AT_POND) + " && mkdir -p data/chapters/puzzle/lib && "
                                      "echo '_G.puzzle = \"the stones\"' >data/chapters/puzzle/lib/own.lua",
         "10 click 720 520\n90 quit\n", "0\n",
         {"Loading chapter puzzle", "activating scene stones"}},
        {"ui set to nil, asked for handlers until the quit",
         "echo 'function OnUpdate() _G.ui = nil end' >>data/chapters/garden/scenes/gate.scene", "20 quit\n", "0\n",
         {"taken as not defined", "TARN destroyed"}},
        {"a hidden object whose var names no game variable",
         "sed -i 's/var = \"key_found\"/var = \"key_fund\"/' data/chapters/garden/scenes/gate.scene",
         "10 click 620 510\n40 quit\n", "4\n",
         {"Hidden object 'garden.key' cannot be found: its var 'key_fund' names no game variable",
          "[scripting] The garden gate"}},
        {"a failing library script of the chapter switched to",
         std::string(START_AT_POND) + " && mkdir -p data/chapters/puzzle/lib && "
                                      "echo 'error(\"the stones are broken\")' >data/chapters/puzzle/lib/broken.lua",
         "10 click 720 520\n90 quit\n", "4\n",
         {"the stones are broken", "Returning to scene garden.pond after chapter 'puzzle' failed to load"}},
        {"a frame animation whose frame count is clamped to none",
         "cat >>data/chapters/garden/scenes/gate.scene <<'EOF'\n"
         "local film = object.create('ImageBox', 'film', root_object, { x = 0, y = 0, w = 10, h = 10 })\n"
         "object.create('FrameAnimation', 'frames', film, { base_name = 'frame', frame_count = -2147483648, "
         "delay = 0.1 })\n"
         "EOF\n",
         "20 quit\n", "0\n", {"frame_count -2147483648 is outside", "[scripting] The garden gate"}},
        {"the table form of scene.switch without time and effect",
         std::string(START_AT_POND) +
             " && sed -i 's/scene.switch(\"gate\")/scene.switch({ scene = \"gate\" })/' "
             "data/chapters/garden/scenes/pond.scene",
         "10 click 50 50\n40 quit\n", "4\n", {"No key in Lua table: time"}},
    };
    for (const Mistake& mistake : mistakes)
    {
        SCOPED_TRACE(mistake.what);
        GameFolder folder;
        ASSERT_NO_FATAL_FAILURE(playChangedTutorial(folder, mistake.change, mistake.steps));
        const std::string log = folder.read("game.log");
        EXPECT_EQ(folder.read("game.rc"), mistake.exitCode) << log;
        EXPECT_EQ(log.find("Tech Support"), std::string::npos) << log;
        for (const std::string& text : mistake.logged)
        {
            EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
        }
    }
}

// A guard on undefined globals, a common Lua idiom, makes every look-up of a name no script defined raise. The
// engine asks for optional handlers all the time: each answer is "none", and the tutorial plays through (its
// message boxes, both chapters) to a clean quit.
TEST(EndToEnd, AGameWithAStrictGlobalsGuardPlaysThrough)
{
    GameFolder folder;
    ASSERT_NO_FATAL_FAILURE(playChangedTutorial(
        folder,
        "echo 'setmetatable(_G, {__index = function(t, k) error(\"undefined global \" .. tostring(k), 2) end})' "
        ">data/lib/a_strict.lua",
        "12 click 400 350\n"
        "40 screenshot " +
            folder.at +
            "locked.png\n"
            "42 click 400 415\n"
            "70 click 620 510\n"
            "100 click 400 415\n"
            "122 click 50 560\n"
            "130 click 400 350\n"
            "170 click 720 520\n"
            "262 quit\n"));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("Scripting Error"), std::string::npos) << log;
    for (const char* text : {"[scripting] The garden gate", "[scripting] Found the key", "[scripting] The pond",
                             "Loading chapter puzzle", "activating scene stones", "TARN destroyed"})
    {
        EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    }
    // The locked door's message box: its white frame over the gate.
    EXPECT_EQ(pixelAt(folder.at + "locked.png", 201, 300), (Rgb{255, 255, 255})) << log;
    // The guard is the game's: the engine's own look-ups only warn, once each.
    EXPECT_NE(log.find("undefined global"), std::string::npos) << log;
}

} // namespace
