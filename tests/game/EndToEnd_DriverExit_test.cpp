// A driven run never passes by accident: a script or a seed it cannot read, or one whose pointer steps meet in a
// frame, stops it before the game starts (exit code 2), a hold whose file never comes or is no regular file ends it (exit code 5), a screenshot that cannot be
// written fails it (exit code 6), a click-from whose file is no regular file or too long is left out with the
// reason, and a script that ends without quit quits after its last step with a warning. The other codes are held by EndToEnd_Start_test.cpp (1, 3 and 4) and every other
// end-to-end test (0).
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/TestDriver.h"
#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;
using tarnplayer::TestDriver;

namespace
{

struct DrivenEnd
{
    const char* label;
    // The script, where "@" stands for the folder's path and a slash.
    std::string steps;
    // Put before the command.
    std::string environment;
    int code;
    // A line on standard error.
    std::string told;
    // Whether the game started (and ended as it does, its log complete).
    bool started;
};

std::ostream& operator<<(std::ostream& out, const DrivenEnd& c)
{
    return out << c.label;
}

std::string replaced(std::string text, const std::string& at)
{
    for (std::size_t found = text.find('@'); found != std::string::npos; found = text.find('@', found + at.size()))
    {
        text.replace(found, 1, at);
    }
    return text;
}

class EndToEndDrivenEnd : public testing::TestWithParam<DrivenEnd>
{
};

TEST_P(EndToEndDrivenEnd, ExitsWithItsCodeAndSaysWhy)
{
    const DrivenEnd& c = GetParam();
    GameFolder folder;
    folder.write("steps.txt", replaced(c.steps, folder.at));
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + c.environment + " TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " " + quoted(testpaths::sampleGame) +
                         " >game.log 2>game.err; echo $? >game.rc\n"));
    const std::string log = folder.read("game.log");
    const std::string err = folder.read("game.err");
    EXPECT_EQ(folder.read("game.rc"), std::to_string(c.code) + "\n") << log << err;
    EXPECT_NE(err.find(replaced(c.told, folder.at) + "\n"), std::string::npos) << err;
    EXPECT_EQ(log.find("Initializing TARN") != std::string::npos, c.started) << log;
    EXPECT_EQ(log.find("[tarn] TARN destroyed") != std::string::npos, c.started) << log;
    // A run that ends early takes no step after its end; one that ends without quit took its last.
    EXPECT_FALSE(folder.exists("after.png"));
    EXPECT_EQ(folder.exists("last.png"), c.steps.find("last.png") != std::string::npos);
    // A screenshot taken is a file of its own, whatever stood at its name.
    if (folder.exists("last.png"))
    {
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder.path("last.png"))));
    }
}

std::vector<DrivenEnd> drivenEnds()
{
    const std::string seedTold = "': not a whole number from 0 to 4294967295";
    return {
        {"unreadable script", "3 key 27\n4 jump 5\n9 quit\n", "", TestDriver::UNREADABLE_EXIT_CODE,
         "TARN_TEST_SCRIPT steps.txt: line 2: cannot read '4 jump 5'", false},
        {"gesture of no moves", "3 key 27\n4 swipe 400 300 300 250 0\n9 quit\n", "", TestDriver::UNREADABLE_EXIT_CODE,
         "TARN_TEST_SCRIPT steps.txt: line 2: cannot read '4 swipe 400 300 300 250 0'", false},
        // The second click's press would meet the first's release in one frame, and the game would hear neither.
        {"clicks in frames that meet", "155 click 55 555\n156 click 600 400\n160 quit\n", "",
         TestDriver::UNREADABLE_EXIT_CODE,
         "TARN_TEST_SCRIPT steps.txt: lines 1 and 2: the click at frames 155 to 156 and the click at frames 156 to 157 "
         "both feed the pointer at frame 156",
         false},
        {"missing script", "", "rm steps.txt &&", TestDriver::UNREADABLE_EXIT_CODE,
         "TARN_TEST_SCRIPT steps.txt: cannot open the file", false},
        {"seed that is no number", "9 quit\n", "TARN_TEST_SEED=ten", TestDriver::UNREADABLE_EXIT_CODE,
         "TARN_TEST_SEED 'ten" + seedTold, false},
        {"seed past 32 bits", "9 quit\n", "TARN_TEST_SEED=4294967296", TestDriver::UNREADABLE_EXIT_CODE,
         "TARN_TEST_SEED '4294967296" + seedTold, false},
        {"negative seed", "9 quit\n", "TARN_TEST_SEED=-1", TestDriver::UNREADABLE_EXIT_CODE,
         "TARN_TEST_SEED '-1" + seedTold, false},
        {"hold that times out", "3 hold @never\n3 screenshot @after.png\n9 screenshot @after.png\n10 quit\n", "",
         TestDriver::HOLD_TIMEOUT_EXIT_CODE,
         "TARN_TEST_SCRIPT: exit code 5: the hold at frame 3 waited 20 s for @never, which never came", true},
        {"script that is a named pipe", "", "rm steps.txt && mkfifo steps.txt &&", TestDriver::UNREADABLE_EXIT_CODE,
         "TARN_TEST_SCRIPT steps.txt: cannot read the file: not a regular file", false},
        {"hold on a named pipe", "3 hold @pipe\n3 screenshot @after.png\n9 screenshot @after.png\n10 quit\n",
         "mkfifo pipe &&", TestDriver::HOLD_TIMEOUT_EXIT_CODE,
         "TARN_TEST_SCRIPT: exit code 5: the hold at frame 3 found @pipe, which is not a regular file", true},
        {"click from a link to an endless device", "3 click-from @zero 1\n12 screenshot @last.png\n13 quit\n",
         "ln -s /dev/zero zero &&", 0,
         "TARN_TEST_SCRIPT: Test step found no point at line 1 of @zero: not a regular file", true},
        {"click from a file past its bound", "3 click-from @long 1\n12 screenshot @last.png\n13 quit\n",
         "{ echo 400 300; head -c " + std::to_string(TestDriver::POINT_FILE_LIMIT_BYTES) + " /dev/zero; } >long &&", 0,
         "TARN_TEST_SCRIPT: Test step found no point at line 1 of @long: longer than " +
             std::to_string(TestDriver::POINT_FILE_LIMIT_BYTES) + " bytes",
         true},
        {"script without quit", "3 key 27\n12 screenshot @last.png\n", "TARN_TEST_SEED=4294967295", 0,
         "TARN_TEST_SCRIPT: warning: the script ended at frame 12 without quit: the game quits", true},
        // The last step ends with its finger lifted, five moves after the frame it was put down in.
        {"script without quit ending in a swipe", "3 key 27\n10 swipe 400 300 300 250 5\n", "", 0,
         "TARN_TEST_SCRIPT: warning: the script ended at frame 16 without quit: the game quits", true},
        // The screenshot's temporary is made anew: a named pipe there would block the run, a link would be written
        // through (to after.png). Either fails the run once it ended, and the steps after it still run.
        {"screenshot whose temporary is a named pipe", "3 screenshot @shot.png\n12 screenshot @last.png\n13 quit\n",
         "mkfifo shot.png.part &&", TestDriver::SCREENSHOT_EXIT_CODE,
         "TARN_TEST_SCRIPT: exit code 6: the screenshot at frame 3 could not be written to @shot.png: "
         "@shot.png.part: not a regular file",
         true},
        {"screenshot whose temporary is a link", "3 screenshot @shot.png\n12 screenshot @last.png\n13 quit\n",
         "ln -s after.png shot.png.part &&", TestDriver::SCREENSHOT_EXIT_CODE,
         "TARN_TEST_SCRIPT: exit code 6: the screenshot at frame 3 could not be written to @shot.png: "
         "@shot.png.part: not a regular file",
         true},
        // A temporary a run before left is replaced, and the picture takes the place of a pipe or a link at its name
        // without opening or following it.
        {"screenshot over a named pipe and a link", "3 screenshot @shot.png\n12 screenshot @last.png\n",
         "mkfifo shot.png && ln -s after.png last.png && echo stale >last.png.part &&", 0,
         "TARN_TEST_SCRIPT: warning: the script ended at frame 12 without quit: the game quits", true},
    };
}

INSTANTIATE_TEST_SUITE_P(Runs, EndToEndDrivenEnd, testing::ValuesIn(drivenEnds()),
                         [](const testing::TestParamInfo<DrivenEnd>& info) { return caseName(info.param.label); });

// With a clip's clock real, each frame lasts at least its step of real time, so that a clip's sound lasts as many
// frames as its picture: a stamp is printed before the frame after it starts, so 60 frames later is 59 steps on.
TEST(EndToEndDrivenRealTime, FramesLastAtLeastTheirStep)
{
    GameFolder folder;
    folder.write("steps.txt", "10 stamp\n70 stamp\n71 quit\n");
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "TARN_TEST_CLIP_CLOCK=real TARN_TEST_SCRIPT=steps.txt " +
                         leakChecked() + quoted(testpaths::game) + " " + quoted(testpaths::sampleGame) +
                         " >game.log 2>game.err; echo $? >game.rc\n"));
    EXPECT_EQ(folder.read("game.rc"), "0\n") << folder.read("game.err");
    std::istringstream out(folder.read("game.log"));
    std::vector<double> stamps;
    for (std::string line; std::getline(out, line);)
    {
        if (line.rfind("FRAME_EPOCH_S ", 0) == 0)
        {
            stamps.push_back(std::stod(line.substr(14)));
        }
    }
    ASSERT_EQ(stamps.size(), 2u) << folder.read("game.log");
    // The stamps' microseconds round each down.
    EXPECT_GE(stamps[1] - stamps[0], 59 * TestDriver::FRAME_TIME - 1e-5);
}

} // namespace
