// A clean run of a game logs no warning and no error, so that a real problem stands out in its log.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/TestPaths.h"
#include "tests/game/EndToEndSupport.h"

using namespace tarn::test;

namespace
{

// The lines of a log that carry a warning or an error.
std::vector<std::string> warningsAndErrors(const std::string& log)
{
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < log.size())
    {
        std::size_t end = log.find('\n', start);
        end = end == std::string::npos ? log.size() : end;
        const std::string line = log.substr(start, end - start);
        if (line.find("WARNING") != std::string::npos || line.find("ERROR") != std::string::npos)
        {
            found.push_back(line);
        }
        start = end + 1;
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += line + "\n";
    }
    return text;
}

// A game's clean run, played twice: neither run's log holds a warning or an error.
struct CleanRun
{
    const char* label;
    const char* game;
    const char* firstSteps;
    const char* secondSteps;         // the second run finds the first's player
    std::vector<const char*> logged; // lines the first run logs on its way
};

void PrintTo(const CleanRun& run, std::ostream* out)
{
    *out << run.label;
}

class EndToEndCleanRun : public testing::TestWithParam<CleanRun>
{
};

TEST_P(EndToEndCleanRun, LogsNoWarningOrError)
{
    const CleanRun& c = GetParam();
    GameFolder folder;
    folder.write("first.txt", c.firstSteps);
    folder.write("second.txt", c.secondSteps);
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, c.game));
    for (const char* run : {"first", "second"})
    {
        SCOPED_TRACE(run);
        const std::string log = folder.read(std::string(run) + ".log");
        ASSERT_EQ(folder.read(std::string(run) + ".rc"), "0\n") << log;
        EXPECT_EQ(joined(warningsAndErrors(log)), "") << log;
    }
    const std::string first = folder.read("first.log");
    for (const char* line : c.logged)
    {
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Games, EndToEndCleanRun,
    testing::Values(
        // The whole sample once: the landing page, the shore's three finds, the inventory's taps (combining the
        // bottle and the shell, every tap playing the UI's click), the key used on the boat (an achievement), the
        // island's note and playing clip, the match-3 board and the way out; then a second run that resumes on the
        // board.
        CleanRun{"the sample",
                 testpaths::sampleGame,
                 "4 key 27\n16 click 482 462\n22 click 135 377\n28 click 626 126\n40 click 125 555\n"
                 "46 press 55 555\n48 release 55 555\n58 click 118 555\n64 click 418 398\n90 click 400 415\n"
                 "130 click 700 550\n200 quit\n",
                 "4 key 27\n60 quit\n",
                 {"[scripting] The key opens the chain", "[scripting] Achievement unlocked: boat_unchained",
                  "[tarn] activating scene board", "[tarn]   - arrow", "[scrib] Registering font: nimbra"}},
        // The authoring guide's game, which has no achievements and no cursors of its own (the system's are used):
        // the locked gate, the key found and used on it, and the pond; then a second run that resumes there.
        CleanRun{"the tutorial",
                 testpaths::tutorialGame,
                 "12 click 400 350\n42 click 400 415\n70 click 620 510\n102 click 400 415\n122 click 50 560\n"
                 "130 click 400 350\n300 quit\n",
                 "60 quit\n",
                 {"[scripting] Found the key", "[scripting] The pond",
                  "[tarn] no data/ui/cursors: the system's cursors are used"}}),
    [](const testing::TestParamInfo<CleanRun>& info) { return caseName(info.param.label); });

// In debug mode the overlay opens and closes over the island while its clip and chime play, and the game ends: no
// warning or error either (the frame counter's and the debug font's faces go with the text module at the end).
TEST(EndToEnd, TheDebugOverlayOverThePlayingIslandLogsNoWarningOrError)
{
    GameFolder folder;
    folder.write("steps.txt", "4 key 27\n"
                              "16 click 700 550\n"
                              "72 click 400 415\n"
                              "100 key 112\n"
                              "110 key 112\n"
                              "120 key 112\n"
                              "130 key 112\n"
                              "140 quit\n");
    ASSERT_TRUE(runShell(copiedSampleGame(folder, "printf '\\ndebug_mode: 1\\nfps_counter: 1\\n' >>game/cfg/tarn.cfg") +
                         "TARN_TEST_SCRIPT=steps.txt " + leakChecked() + quoted(testpaths::game) +
                         " game >game.log 2>&1\necho $? >game.rc\n"));
    const std::string log = folder.read("game.log");
    ASSERT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("[scripting] The island at dusk"), std::string::npos) << log;
    EXPECT_EQ(joined(warningsAndErrors(log)), "") << log;
}

} // namespace
