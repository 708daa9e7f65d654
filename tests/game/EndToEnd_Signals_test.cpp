// SIGTERM and SIGINT end the game cleanly, also while a script runs away.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// SIGTERM and SIGINT end the game the way a closing window does, with exit code 0 and a complete log, also while a
// script runs away; a script that swallows its interruption is ended by the second signal.
TEST(EndToEnd, TerminationSignalsEndTheGameAlsoWhileAScriptRunsAway)
{
    struct Case
    {
        const char* name;
        const char* afterMark; // Lua run in the frame that wrote the mark
        int signal;
        bool second; // a second signal once the script has swallowed the first
        const char* rc;
        const char* logged; // for a clean end: the line before the quit path
        const char* beforeMark = ""; // Lua run in that frame before the mark, so surely before the request
    };
    const Case cases[] = {
        {"idle, SIGTERM", "", SIGTERM, false, "0\n", "Quitting on SIGTERM"},
        {"idle, SIGINT", "", SIGINT, false, "0\n", "Quitting on SIGINT"},
        {"runaway handler", "while true do end", SIGTERM, false, "0\n", "interrupted"},
        // Long C calls each, and a binding's work: an interruption counted in instructions waited tens of seconds.
        {"runaway on C calls", "while true do local s = string.rep('x', 100000) end", SIGTERM, false, "0\n",
         "interrupted"},
        {"runaway on bindings", "while true do object.destroy(object.create('ImageBox', '', 'ui.root', {})) end",
         SIGTERM, false, "0\n", "interrupted"},
        // Interrupted in the coroutine, whose resume then returns: the handler itself ends with no error.
        {"runaway coroutine", "coroutine.resume(co)", SIGTERM, false, "0\n", "Quitting on SIGTERM",
         "local co = coroutine.create(function() while true do end end)"},
        {"swallowing script",
         "while true do local ok, e = pcall(function() while true do end end) "
         "if not swallowed then swallowed = true mark('swallowed', tostring(e)) end end",
         SIGINT, true, "130\n", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        const std::string& at = folder.at;
        // The quit path's own script (the profile save asks ui.canSaveGame) says when it runs. A mark is written
        // under another name and renamed, so the shell, which acts once the name shows, never reads it half written.
        folder.write("zz_signal.lua", std::string("local function mark(name, text) "
                                                  "local path = os.getenv('TARN_MARK_DIR') .. name "
                                                  "local f = assert(io.open(path .. '.part', 'w')) "
                                                  "f:write(text or '') f:close() "
                                                  "assert(os.rename(path .. '.part', path)) end\n"
                                                  "local frames = 0\n"
                                                  "function ui.canSaveGame() "
                                                  "if frames >= 5 then tarn.log('quit path ran') end return true end\n"
                                                  "function ui.update() frames = frames + 1 "
                                                  "if frames == 5 then ") +
                                          c.beforeMark + " mark('running') " + c.afterMark + " end end\n");
        const std::string signal = std::to_string(c.signal);
        const std::string script =
            copiedSampleGame(folder, "cp zz_signal.lua game/data/lib/") + "export TARN_MARK_DIR=" + quoted(at) + "\n" +
            leakChecked() + quoted(testpaths::game) +
            " game >game.log 2>&1 &\n"
            "game=$!\n"
            // Waits for the game to write the mark; a game that never does is killed.
            "await() { i=0; while [ ! -e \"$1\" ]; do i=$((i+1)); "
            "if [ $i -gt 1200 ]; then kill -KILL $game; echo timeout >game.rc; exit 0; fi; sleep 0.05; done; }\n"
            "await running\n"
            "kill -" +
            signal + " $game\n" + (c.second ? "await swallowed\nkill -" + signal + " $game\n" : std::string()) +
            // A game still running a minute after the request is killed: a hang's bound, not a speed target.
            "(i=0; while [ $i -lt 600 ] && kill -0 $game; do sleep 0.1; i=$((i+1)); done; kill -KILL $game) "
            ">/dev/null 2>&1 &\n"
            "wait $game\n"
            "echo $? >game.rc\n";
        ASSERT_TRUE(runShell(script));
        const std::string log = folder.read("game.log");
        EXPECT_EQ(folder.read("game.rc"), c.rc) << log;
        if (c.second)
        {
            // The script saw the interruption and went on; the second signal ended the game at once.
            EXPECT_NE(folder.read("swallowed").find("interrupted"), std::string::npos) << folder.read("swallowed");
            EXPECT_EQ(log.find("Quitting on"), std::string::npos) << log;
            EXPECT_EQ(log.find("TARN destroyed"), std::string::npos) << log;
            continue;
        }
        const std::size_t logged = log.find(c.logged);
        ASSERT_NE(logged, std::string::npos) << log;
        // A request that came while no script ran must not interrupt the quit path's script.
        EXPECT_NE(log.find("quit path ran", logged), std::string::npos) << log;
        EXPECT_EQ(log.find("could not be saved"), std::string::npos) << log;
        EXPECT_NE(log.find("TARN destroyed"), std::string::npos) << log;
    }
}

} // namespace
