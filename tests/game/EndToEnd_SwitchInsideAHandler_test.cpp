// A script's call never runs a frame under it: copies of the sample switch to fullscreen and back from their
// handlers, on the real render system over the offscreen device, and the frame's work (ui.update, freeing what the
// handler destroyed, a queued scene switch) happens only after the handler has returned.
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// Counts the frames ui.update runs and runs a handler's action between two log lines, the second telling how many
// frames ran meanwhile. Keys: F and W switch to fullscreen and back, P gives the landing page's play button a Click
// that destroys the landing page and then switches, S queues a switch to the board and then switches.
const char* const HANDLERS = R"(
local framesRun = 0
local updateBefore = ui.update
function ui.update(dt)
    updateBefore(dt)
    framesRun = framesRun + 1
end
local function inHandler(name, action)
    tarn.log(name .. ': begins')
    local before = framesRun
    action()
    tarn.log(name .. ': ends, frames run inside: ' .. (framesRun - before))
end
function ui.OnKeyDown(key)
    if key == 70 then inHandler('fullscreen', function() sys.setFullscreen(true) end) end
    if key == 87 then inHandler('window', function() sys.setFullscreen(false) end) end
    if key == 80 then
        object.assignEvent('more_games.nimbra_mgs_button_play', 'Click', function()
            inHandler('play', function()
                nimbra.destroyMoreGamesScreen()
                sys.setFullscreen(true)
            end)
        end)
    end
    if key == 83 then
        inHandler('switch', function()
            scene.switch({ scene = 'puzzle.board', time = 0, effect = 'none' })
            sys.setFullscreen(true)
        end)
    end
end
)";

struct Case
{
    const char* what;
    const char* steps;
    // The handlers that run, in order.
    std::vector<std::string> handlers;
    // Texts the log holds after the last handler's end, none of them between a handler's two lines.
    std::vector<std::string> after;
};

TEST(EndToEnd, AHandlerSwitchingToFullscreenRunsNoFrameInsideItsCall)
{
    const Case cases[] = {
        {"fullscreen and back", "4 key 27\n10 key 70\n16 key 87\n22 quit\n", {"fullscreen", "window"}, {}},
        // The handler of the landing page's own button destroys the page: its datasets (the running event pass's
        // among them) are freed at the frame's end, not by a frame inside the switch.
        {"the landing page destroyed by its play button", "3 key 80\n10 click 200 520\n40 quit\n", {"play"}, {}},
        // The queued switch runs after the handler: the chapter it leaves is unloaded then, not under the handler.
        {"a switch queued before",
         "4 key 27\n25 key 83\n50 quit\n",
         {"switch"},
         {"Loading chapter puzzle", "activating scene board"}},
    };
    std::vector<GameFolder> folders(std::size(cases));
    std::string shell;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        GameFolder& folder = folders[i];
        folder.write("steps.txt", cases[i].steps);
        folder.write("handlers.lua", HANDLERS);
        shell += "( " + copiedSampleGame(folder, "cat handlers.lua >>game/data/lib/ui.lua") +
                 "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) +
                 " game >game.log 2>&1; echo $? >game.rc ) &\n";
    }
    ASSERT_TRUE(runShell(shell + "wait\n"));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string log = folders[i].read("game.log");
        EXPECT_EQ(folders[i].read("game.rc"), "0\n") << log;
        EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        std::size_t at = 0;
        for (const std::string& handler : c.handlers)
        {
            const std::size_t begins = log.find("[scripting] " + handler + ": begins", at);
            ASSERT_NE(begins, std::string::npos) << handler << "\n" << log;
            const std::string ends = "[scripting] " + handler + ": ends, frames run inside: ";
            const std::size_t ended = log.find(ends, begins);
            ASSERT_NE(ended, std::string::npos) << handler << "\n" << log;
            EXPECT_EQ(log.substr(ended + ends.size(), 2), "0\n") << handler << "\n" << log;
            const std::string inside = log.substr(begins, ended - begins);
            for (const std::string& text : c.after)
            {
                EXPECT_EQ(inside.find(text), std::string::npos) << text << " inside " << handler << ":\n" << inside;
            }
            at = ended;
        }
        for (const std::string& text : c.after)
        {
            EXPECT_NE(log.find(text, at), std::string::npos) << text << " after the handler\n" << log;
        }
    }
}

} // namespace
