// The end-to-end driver reads its script strictly: a line it cannot read stops the run instead of being skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/TestDriver.h"
#include "tests/TestPaths.h"
#include "tests/base/TempFolder.h"
#include "tests/host/sys/NamedPipe.h"

namespace
{

using tarnplayer::TestDriver;

TEST(TestDriverScript, ReadsEveryStepWithItsFrameAndArguments)
{
    std::string error;
    const std::vector<TestDriver::Step> steps = TestDriver::parse(
        "# a comment\n\n3 screenshot /tmp/a.png\n4 click 700 550\n9 hold done\n10 quit\n11 stamp\n12 key 112\n"
        "13 click-from move.txt 2\n15 press 120 555\n16 release 130 555\n16 type  print('a  b') \r\n"
        "20 swipe 400 300 300 250 10\n40 pinch 400 300 100 200 8\n60 press 5 5\n61 move 90 80 4\n",
        error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(steps.size(), 14u);
    EXPECT_EQ(steps[0].frame, 3);
    EXPECT_EQ(steps[0].command, "screenshot");
    EXPECT_EQ(steps[0].arguments, std::vector<std::string>({"/tmp/a.png"}));
    EXPECT_EQ(steps[1].arguments, std::vector<std::string>({"700", "550"}));
    EXPECT_EQ(steps[2].command, "hold");
    EXPECT_EQ(steps[3].frame, 10);
    EXPECT_TRUE(steps[3].arguments.empty());
    EXPECT_EQ(steps[4].command, "stamp");
    EXPECT_TRUE(steps[4].arguments.empty());
    EXPECT_EQ(steps[5].command, "key");
    EXPECT_EQ(steps[5].arguments, std::vector<std::string>({"112"}));
    EXPECT_EQ(steps[6].command, "click-from");
    EXPECT_EQ(steps[6].arguments, std::vector<std::string>({"move.txt", "2"}));
    EXPECT_EQ(steps[7].command, "press");
    EXPECT_EQ(steps[7].arguments, std::vector<std::string>({"120", "555"}));
    EXPECT_EQ(steps[8].command, "release");
    // The text typed is the rest of the line, its blanks inside kept.
    EXPECT_EQ(steps[9].command, "type");
    EXPECT_EQ(steps[9].arguments, std::vector<std::string>({"print('a  b')"}));
    EXPECT_EQ(steps[10].command, "swipe");
    EXPECT_EQ(steps[10].arguments, std::vector<std::string>({"400", "300", "300", "250", "10"}));
    EXPECT_EQ(steps[11].command, "pinch");
    EXPECT_EQ(steps[11].arguments, std::vector<std::string>({"400", "300", "100", "200", "8"}));
    EXPECT_EQ(steps[13].command, "move");
    EXPECT_EQ(steps[13].arguments, std::vector<std::string>({"90", "80", "4"}));
    // Its line counts the comment and the empty line.
    EXPECT_EQ(steps[13].line, 16);
}

TEST(TestDriverScript, RefusesALineItCannotReadWithItsNumber)
{
    // An unknown command is refused whatever its count of arguments.
    std::string UNKNOWN_WITH_99_ARGUMENTS = "3 jump";
    for (int i = 0; i < 99; ++i)
    {
        UNKNOWN_WITH_99_ARGUMENTS += " 1";
    }
    const struct
    {
        const char* line;
    } cases[] = {{"0 quit"},        {"-3 quit"},     {"x quit"},        {"3"},
                 {"3 jump"},        {"3 click 700"}, {"3 click 7 8 9"}, {"3 click -1 5"},
                 {"3 click 1e3 5"}, {"3 quit now"},  {"3 screenshot"},  {"99999999999 quit"},
                 {"3 stamp now"},   {"3 key"},       {"3 key 9 9"},     {"3 key -9"},
                 {"3 key F1"},      {"3 click-from move.txt"}, {"3 click-from move.txt x"},
                 {"3 click-from move.txt 1 2"}, {"3 press 5"}, {"3 release a 5"}, {"3 type"}, {"3 type   "},
                 // A gesture moves at least once, and its last frame stays inside the frames a script has.
                 {"3 move 5 5"}, {"3 move 5 5 0"}, {"3 move 5 5 x"}, {"3 swipe 1 2 3 4"}, {"3 swipe 1 2 3 4 0"},
                 {"3 swipe 1 2 3 4 5 6"}, {"3 pinch 400 300 100 200 -5"}, {"3 pinch 400 300 1e2 200 5"},
                 {"999990 swipe 1 1 2 2 20"}, {"999990 move 1 1 20"},
                 {UNKNOWN_WITH_99_ARGUMENTS.c_str()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        std::string error;
        const std::vector<TestDriver::Step> steps = TestDriver::parse(std::string("1 quit\n") + c.line + "\n", error);
        EXPECT_TRUE(steps.empty()) << c.line;
        EXPECT_EQ(error, std::string("line 2: cannot read '") + c.line + "'") << c.line;
    }
}

// Steps that feed the pointer (or fingers) in one frame would reach the game as one tangle of events, of which it
// hears neither (a press met by the release of the click before): the script is refused, both lines named.
TEST(TestDriverScript, RefusesPointerStepsWhoseFramesMeet)
{
    const struct
    {
        const char* script;
        const char* error;
    } cases[] = {
        {"155 click 55 555\n156 click 600 400\n",
         "lines 1 and 2: the click at frames 155 to 156 and the click at frames 156 to 157 both feed the pointer at "
         "frame 156"},
        {"10 click 1 1\n10 key 27\n10 press 5 5\n",
         "lines 1 and 3: the click at frames 10 to 11 and the press at frames 10 to 10 both feed the pointer at frame "
         "10"},
        // Written out of order: the swipe's release comes at frame 31.
        {"30 release 5 5\n20 swipe 1 1 9 9 10\n",
         "lines 1 and 2: the release at frames 30 to 30 and the swipe at frames 20 to 31 both feed the pointer at "
         "frame 30"},
        {"5 pinch 400 300 100 200 10\n16 move 3 3 4\n",
         "lines 1 and 2: the pinch at frames 5 to 16 and the move at frames 16 to 19 both feed the pointer at frame "
         "16"},
        {"1 press 5 5\n2 move 9 9 4\n5 release 9 9\n",
         "lines 2 and 3: the move at frames 2 to 5 and the release at frames 5 to 5 both feed the pointer at frame 5"},
        {"3 click-from move.txt 1\n40 swipe 1 1 9 9 3\n4 press 2 2\n",
         "lines 1 and 3: the click-from at frames 3 to 4 and the press at frames 4 to 4 both feed the pointer at "
         "frame 4"},
        // A tap takes its one frame; a jump-click and a focus-click their own and the next, as a click does.
        {"10 tap 5 5\n10 jump-click 6 6\n",
         "lines 1 and 2: the tap at frames 10 to 10 and the jump-click at frames 10 to 11 both feed the pointer at "
         "frame 10"},
        {"10 focus-click 1 1\n11 tap 2 2\n",
         "lines 1 and 2: the focus-click at frames 10 to 11 and the tap at frames 11 to 11 both feed the pointer at "
         "frame 11"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        std::string error;
        EXPECT_TRUE(TestDriver::parse(c.script, error).empty());
        EXPECT_EQ(error, c.error);
    }
    // Frames that follow each other do not meet, nor do steps of the keyboard.
    for (const char* script :
         {"155 click 55 555\n157 click 600 400\n", "10 press 5 5\n11 move 50 50 4\n15 release 50 50\n",
          "20 swipe 1 1 9 9 10\n32 pinch 4 4 10 20 3\n20 key 27\n25 type a\n",
          "10 tap 5 5\n11 jump-click 6 6\n13 focus-lost\n13 focus-click 7 7\n15 tap 8 8\n"})
    {
        SCOPED_TRACE(script);
        std::string error;
        EXPECT_FALSE(TestDriver::parse(script, error).empty());
        EXPECT_EQ(error, "");
    }
}

// A row of the authoring guide's command table: "| `name` | `<a> <b>` | what | `example` |".
struct CommandRow
{
    std::size_t arguments = 0;
    std::string example;
};

// The rows of the table under "### Test-script commands" in the authoring guide, by command.
std::map<std::string, CommandRow> commandRows(const std::string& page)
{
    std::map<std::string, CommandRow> rows;
    std::istringstream lines(page);
    bool inSection = false;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("#", 0) == 0)
        {
            inSection = line == "### Test-script commands";
            continue;
        }
        if (!inSection || line.rfind("| `", 0) != 0)
        {
            continue;
        }
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');)
        {
            cells.push_back(cell);
        }
        if (cells.size() < 4)
        {
            continue;
        }
        const std::string name = cells[0].substr(cells[0].find('`') + 1);
        CommandRow& entry = rows[name.substr(0, name.find('`'))];
        for (char c : cells[1])
        {
            entry.arguments += c == '<' ? 1 : 0;
        }
        const std::string& last = cells.back();
        const std::size_t open = last.find('`');
        const std::size_t close = last.rfind('`');
        entry.example = open != close ? last.substr(open + 1, close - open - 1) : "";
    }
    return rows;
}

// Every command the driver reads has its row with the right count of arguments and an example the driver reads as
// that command, and the table names no other.
TEST(TestDriverScript, TheAuthoringGuideListsEveryCommand)
{
    std::ifstream file(std::string(testpaths::tests) + "/../docs/authoring.md");
    ASSERT_TRUE(file.good());
    std::stringstream page;
    page << file.rdbuf();
    const std::map<std::string, CommandRow> rows = commandRows(page.str());
    ASSERT_FALSE(rows.empty()) << "no table under '### Test-script commands'";
    std::size_t known = 0;
    for (const TestDriver::Command& command : TestDriver::commands())
    {
        SCOPED_TRACE(command.name);
        const auto row = rows.find(command.name);
        ASSERT_NE(row, rows.end()) << "no row for the command";
        ++known;
        EXPECT_EQ(row->second.arguments, command.arguments);
        std::string error;
        const std::vector<TestDriver::Step> steps = TestDriver::parse(row->second.example + "\n", error);
        EXPECT_EQ(error, "") << row->second.example;
        ASSERT_EQ(steps.size(), 1u) << row->second.example;
        EXPECT_EQ(steps[0].command, command.name);
    }
    EXPECT_EQ(rows.size(), known) << "the table names a command the driver does not read";
}

std::string readPage(const std::string& path)
{
    std::ifstream file(std::string(testpaths::tests) + "/../" + path);
    std::stringstream page;
    page << file.rdbuf();
    return page.str();
}

// The codes in the first column of the table headed "| Exit code |", in their order.
std::vector<int> exitCodeRows(const std::string& page)
{
    std::vector<int> codes;
    std::istringstream lines(page);
    bool inTable = false;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("| Exit code |", 0) == 0)
        {
            inTable = true;
            continue;
        }
        if (inTable && line.rfind("|---", 0) == 0)
        {
            continue;
        }
        if (inTable && line.rfind("| `", 0) != 0)
        {
            break;
        }
        if (inTable)
        {
            codes.push_back(std::atoi(line.c_str() + 3));
        }
    }
    return codes;
}

// The README and the authoring guide give every exit code of a run in one table each, the driver's among them.
TEST(TestDriverScript, TheReadmeAndTheAuthoringGuideListEveryExitCode)
{
    const std::vector<int> codes = {0,
                                    1,
                                    TestDriver::UNREADABLE_EXIT_CODE,
                                    TestDriver::ALREADY_RUNNING_EXIT_CODE,
                                    TestDriver::SCRIPT_ERROR_EXIT_CODE,
                                    TestDriver::HOLD_TIMEOUT_EXIT_CODE,
                                    TestDriver::SCREENSHOT_EXIT_CODE};
    for (const char* page : {"README.md", "docs/authoring.md"})
    {
        EXPECT_EQ(exitCodeRows(readPage(page)), codes) << page;
    }
}

// The authoring guide gives the bounds of the script and of a click-from file as the driver has them.
TEST(TestDriverScript, TheAuthoringGuideGivesTheBoundsOfTheDriversFiles)
{
    const std::string page = readPage("docs/authoring.md");
    for (const std::size_t bound : {TestDriver::SCRIPT_LIMIT_BYTES, TestDriver::POINT_FILE_LIMIT_BYTES})
    {
        for (const std::string& said : {"a regular file of at most " + std::to_string(bound) + " bytes",
                                        "longer than " + std::to_string(bound) + " bytes`"})
        {
            EXPECT_NE(page.find(said), std::string::npos) << said;
        }
    }
}

// The driver's own files are read whole up to their bound and only when regular: a named pipe or a link to a
// device is refused without being opened for reading, so neither blocks the game nor grows its memory.
TEST(TestDriverScript, ReadsItsOwnFilesOnlyWhenRegularAndWithinTheirBound)
{
    tarn::test::TempFolder folder;
    const std::size_t limit = TestDriver::POINT_FILE_LIMIT_BYTES;
    folder.write("fits", std::string(limit, '7'));
    folder.write("long", std::string(limit + 1, '7'));
    tarn::test::makeNamedPipe(folder.path("pipe"));
    std::filesystem::create_symlink("/dev/zero", folder.path("zero"));
    struct Case
    {
        const char* name;
        bool read;
        std::string error;
    };
    const Case cases[] = {
        {"fits", true, ""},
        {"long", false, "longer than " + std::to_string(limit) + " bytes"},
        {"pipe", false, "not a regular file"},
        {"zero", false, "not a regular file"},
        {"missing", false, "No such file or directory"},
    };
    for (const Case& c : cases)
    {
        std::string text;
        std::string error;
        EXPECT_EQ(TestDriver::readDriverFile(folder.path(c.name), limit, text, error), c.read) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(text.size(), c.read ? limit : 0u) << c.name;
    }
}

TEST(TestDriverScript, FindsThePointOnTheLineAsked)
{
    const std::string text = "120 200\n\n  7.5\t9 and more\nx 3\n";
    struct Case
    {
        int line;
        bool found;
        float x, y;
    };
    for (const Case& c : {Case{1, true, 120, 200}, Case{2, false, 0, 0}, Case{3, true, 7.5f, 9}, Case{4, false, 0, 0},
                          Case{5, false, 0, 0}, Case{0, false, 0, 0}, Case{-1, false, 0, 0}})
    {
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_EQ(TestDriver::pointOnLine(text, c.line, x, y), c.found) << c.line;
        if (c.found)
        {
            EXPECT_EQ(x, c.x) << c.line;
            EXPECT_EQ(y, c.y) << c.line;
        }
    }
}

// A seed is a whole number below 2^32; without one a run takes the default.
TEST(TestDriverScript, ReadsASeedOrRefusesIt)
{
    std::uint32_t seed = 7;
    EXPECT_TRUE(TestDriver::readSeed(std::nullopt, seed));
    EXPECT_EQ(seed, TestDriver::DEFAULT_SEED);
    for (const auto& [text, value] :
         {std::pair<const char*, std::uint32_t>{"0", 0u}, {"42", 42u}, {"4294967295", 4294967295u}})
    {
        EXPECT_TRUE(TestDriver::readSeed(std::string(text), seed)) << text;
        EXPECT_EQ(seed, value) << text;
    }
    for (const char* text : {"", "-1", "+1", "1.5", "4294967296", "99999999999", "7 ", " 7", "0x10", "seven"})
    {
        EXPECT_FALSE(TestDriver::readSeed(std::string(text), seed)) << "'" << text << "'";
    }
}

} // namespace
