// A clean run of the sample logs no warning and no error, so that a real problem stands out in its log.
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

// The whole sample once: the landing page, the shore's three finds, the inventory's taps (combining the bottle and
// the shell, every tap playing the UI's click), the key used on the boat (an achievement), the island's note and
// playing clip, the match-3 board and the way out; then a second run that resumes on the board. Neither run's log
// holds a warning or an error.
TEST(EndToEnd, ACleanRunOfTheSampleLogsNoWarningOrError)
{
    GameFolder folder;
    folder.write("first.txt", "4 key 27\n"
                              "16 click 482 462\n"
                              "22 click 135 377\n"
                              "28 click 626 126\n"
                              "40 click 125 555\n"
                              "46 press 55 555\n"
                              "48 release 55 555\n"
                              "58 click 118 555\n"
                              "64 click 418 398\n"
                              "90 click 400 415\n"
                              "130 click 700 550\n"
                              "200 quit\n");
    folder.write("second.txt", "4 key 27\n60 quit\n");
    ASSERT_NO_FATAL_FAILURE(playTwice(folder, testpaths::sampleGame));
    for (const char* run : {"first", "second"})
    {
        SCOPED_TRACE(run);
        const std::string log = folder.read(std::string(run) + ".log");
        ASSERT_EQ(folder.read(std::string(run) + ".rc"), "0\n") << log;
        EXPECT_EQ(joined(warningsAndErrors(log)), "") << log;
    }
    const std::string first = folder.read("first.log");
    for (const char* line : {"[scripting] The key opens the chain", "[scripting] Achievement unlocked: boat_unchained",
                             "[tarn] activating scene board", "[tarn]   - arrow", "[scrib] Registering font: nimbra"})
    {
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    }
}

// The authoring guide's tutorial game has no achievements and no cursors of its own: played for 300 frames, with
// its gate, the key and the pond, its log warns once that it has no cursors, and the achievements library says it
// has none registered when asked; no other warning or error.
TEST(EndToEnd, TheTutorialPlayedFor300FramesLogsOnlyItsMissingCursorsAndAchievements)
{
    GameFolder folder;
    folder.write("steps.txt", "12 click 400 350\n"
                              "42 click 400 415\n"
                              "70 click 620 510\n"
                              "102 click 400 415\n"
                              "122 click 50 560\n"
                              "130 click 400 350\n"
                              "300 quit\n");
    ASSERT_TRUE(runShell(inHeadlessFolder(folder) + "TARN_TEST_SCRIPT=steps.txt " + leakChecked() +
                         quoted(testpaths::game) + " " + quoted(testpaths::tutorialGame) +
                         " >game.log 2>&1\necho $? >game.rc\n"));
    const std::string log = folder.read("game.log");
    ASSERT_EQ(folder.read("game.rc"), "0\n") << log;
    EXPECT_NE(log.find("[scripting] The pond"), std::string::npos) << log;
    std::vector<std::string> others;
    int cursors = 0;
    for (const std::string& line : warningsAndErrors(log))
    {
        if (line == "[tarn] WARNING: data/ui/cursors not found, skipping system cursor creation")
        {
            ++cursors;
        }
        else if (line != "[kudosys] ERROR: Cannot get achievements, none registered!")
        {
            others.push_back(line);
        }
    }
    EXPECT_EQ(cursors, 1) << log;
    EXPECT_EQ(joined(others), "") << log;
}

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
