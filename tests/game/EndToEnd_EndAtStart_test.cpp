// tarn.endProgram() asked for while the game starts ends the game once the start is over, before its first frame,
// through the normal shutdown: the tutorial, ending from each place a start runs script code.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

struct EndAtStart
{
    const char* label;
    // A library script the tutorial gets as data/lib/zz_end.lua, run after its own ui.lua.
    const char* script;
};

std::ostream& operator<<(std::ostream& out, const EndAtStart& c)
{
    return out << c.label;
}

class EndToEndEndAtStart : public testing::TestWithParam<EndAtStart>
{
};

TEST_P(EndToEndEndAtStart, EndsTheGameBeforeItsFirstFrame)
{
    GameFolder folder;
    folder.write("zz_end.lua", GetParam().script);
    folder.write("steps.txt",
                 "1 screenshot " + folder.at + "first.png\n30 screenshot " + folder.at + "later.png\n31 quit\n");
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "cp -r " + quoted(testpaths::tutorialGame) +
                         " game && cp zz_end.lua game/data/lib/\n" + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " game >game.log 2>game.err; echo $? >game.rc\n"));
    const std::string log = folder.read("game.log");
    EXPECT_EQ(folder.read("game.rc"), "0\n") << log << folder.read("game.err");
    EXPECT_NE(log.find("[scripting] ending at start"), std::string::npos) << log;
    EXPECT_NE(log.find("[tarn] TARN destroyed"), std::string::npos) << log;
    // No frame ran: no step of the script, so no screenshot and no warning about a script cut short.
    EXPECT_EQ(log.find("Test step at frame"), std::string::npos) << log;
    EXPECT_FALSE(folder.exists("first.png"));
    EXPECT_FALSE(folder.exists("later.png"));
    EXPECT_EQ(folder.read("game.err"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Places, EndToEndEndAtStart,
    testing::Values(EndAtStart{"library script top level", "tarn.log('ending at start')\ntarn.endProgram()\n"},
                    EndAtStart{"ui setup", "function ui.setup() tarn.log('ending at start') tarn.endProgram() end\n"},
                    EndAtStart{"ui init", "local init = ui.init\n"
                                          "function ui.init() init() tarn.log('ending at start') tarn.endProgram() "
                                          "end\n"},
                    EndAtStart{"loading screen of the ui",
                               "function ui.OnBeginLoading(name)\n"
                               "  if name == 'ui' then tarn.log('ending at start') tarn.endProgram() end\n"
                               "end\n"
                               "function ui.OnFinishLoading() end\n"}),
    [](const testing::TestParamInfo<EndAtStart>& info) { return caseName(info.param.label); });

} // namespace
