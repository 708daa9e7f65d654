// Tests of stratum::Log: console lines, levels, filtering, the callback and the segmented log file.
#include "base/hdir.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "host/sys/Console.h"
#include "host/sys/Files.h"

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace
{

namespace fs = std::filesystem;
using stratum::Log;
using stratum::String;

// One call of the log callback; the comparison lets whole vectors of calls be checked at once.
struct Line
{
    String tag;
    String text;
    bool operator==(const Line& other) const { return tag == other.tag && text == other.text; }
};

// Kept outside the fixture because the recording functions get no context argument to reach it by;
// SetUp() empties both vectors.
std::vector<Line> callbackLines;
std::vector<std::string> debuggerLines;

void recordCallback(const String& tag, const String& text)
{
    callbackLines.push_back({tag, text});
}

void recordDebugger(const std::string& text)
{
    debuggerLines.push_back(text);
}

// Stands for a callback that breaks down in the middle of a log call. Its exception composes to
// "[devconsole.cpp:12] console gone", the text expected on the console.
void failingCallback(const String&, const String&)
{
    throw stratum::_Exception("console gone", "devconsole.cpp", 12);
}

std::string readFile(const fs::path& path)
{
    // Binary mode keeps carriage returns as they are on disk. A file that cannot be opened reads
    // as an empty string, so existence has to be checked separately.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        callbackLines.clear();
        debuggerLines.clear();
        std::random_device random;
        // The test's name shows whose folder it is, and the random number keeps repeated or
        // parallel runs apart.
        folder = fs::temp_directory_path() /
                 ("tarn-log-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(random()));
        fs::create_directories(folder);
    }
    // The log's settings are static and outlast the fixture, so each one is put back here. The log
    // file is let go before its folder is deleted.
    void TearDown() override
    {
        Log::setCallback(nullptr);
        Log::setTagFilter({});
        Log::setDebugMode(false);
        Log::setFilename("");
        host::sys::setDebugOutputSink(nullptr);
        // With an error code remove_all reports a failure here and does not throw out of the
        // teardown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
};

TEST_F(LogTest, LevelsPrefixTheTextAndEveryOutputGetsTheLine)
{
    struct Case
    {
        // The three writers share this signature, so one table can run them all.
        bool (*write)(const String&, const String&);
        const char* tag;
        const char* text;
        const char* expectedText;
    };
    // "100% broken" must come through untouched, as these writers do not treat the text as a
    // format.
    const Case cases[] = {
        {Log::writePlain, "lumen", "Destroying LUMEN.", "Destroying LUMEN."},
        {Log::warning, "vox", "no device", "WARNING: no device"},
        {Log::error, "scrib", "100% broken", "ERROR: 100% broken"},
        {Log::writePlain, "", "bare text", "bare text"},
        {Log::error, "", "bare error", "ERROR: bare error"},
    };
    Log::setCallback(recordCallback);
    host::sys::setDebugOutputSink(recordDebugger);
    for (const Case& c : cases)
    {
        callbackLines.clear();
        debuggerLines.clear();
        // A tag is put in brackets before the text, and without one the brackets are left out too:
        // "scrib" gives "[scrib] ERROR: 100% broken".
        String line = String(c.tag).empty() ? String(c.expectedText) : "[" + String(c.tag) + "] " + c.expectedText;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(c.write(c.tag, c.text));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), line + "\n");
        EXPECT_EQ(debuggerLines, std::vector<std::string>{line + "\n"});
        // The callback gets the tag and the text as separate values, with the level's prefix but
        // without brackets or newline; console and debugger get the finished line.
        EXPECT_EQ(callbackLines, (std::vector<Line>{{c.tag, c.expectedText}}));
    }
}

TEST_F(LogTest, FormattedWritersAddTheSamePrefixes)
{
    Log::setCallback(recordCallback);
    testing::internal::CaptureStdout();
    // The arguments are filled in as printf does it, so 6.1 with "%.2f" becomes "6.10"; the
    // level's prefix then goes in front of the result.
    EXPECT_TRUE(Log::writeFormatted("lumen", "OS Version: %.2f", 6.1));
    EXPECT_TRUE(Log::warningFormatted("vox", "%d buffers", 3));
    EXPECT_TRUE(Log::errorFormatted("stratum", "'%s' failed", "a.png"));
    // Called to end the capture; the console text is not needed here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(callbackLines,
              (std::vector<Line>{
                  {"lumen", "OS Version: 6.10"}, {"vox", "WARNING: 3 buffers"}, {"stratum", "ERROR: 'a.png' failed"}}));
}

TEST_F(LogTest, DebugLinesOnlyInDebugMode)
{
    Log::setCallback(recordCallback);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Log::debug("lumen", "hidden"));
    EXPECT_FALSE(Log::debugFormatted("lumen", "hidden %d", 2));
    // The general write() follows the same rule when given the DEBUG level. A hidden line returns
    // false and reaches neither the console nor the callback.
    EXPECT_FALSE(Log::write("lumen", "hidden", Log::DEBUG));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(callbackLines.empty());

    Log::setDebugMode(true);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Log::debugFormatted("lumen", "shown %d", 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[lumen] DEBUG: shown 1\n");
}

TEST_F(LogTest, TagFilterLetsListedAndEmptyTagsThrough)
{
    Log::setCallback(recordCallback);
    // Tags are compared whole, so "voxel" is dropped although it begins with "vox". Lines without
    // a tag pass any filter.
    Log::setTagFilter(harray<String>{"vox"});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Log::writePlain("lumen", "dropped"));
    EXPECT_TRUE(Log::writePlain("vox", "kept"));
    EXPECT_TRUE(Log::writePlain("", "untagged"));
    EXPECT_FALSE(Log::writePlain("voxel", "no prefix match"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[vox] kept\nuntagged\n");
    // The filter works ahead of all outputs: the callback has seen the same two lines as the
    // console.
    EXPECT_EQ(callbackLines.size(), 2u);
}

TEST_F(LogTest, FailingCallbackIsReportedAndItsExceptionReachesTheWriter)
{
    Log::setCallback(failingCallback);
    testing::internal::CaptureStdout();
    try
    {
        Log::writePlain("engine", "hello");
        ADD_FAILURE() << "the callback's exception was swallowed";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_EQ(e.getMessage(), "[devconsole.cpp:12] console gone");
    }
    // The order shows the path of a line: it is printed first, then handed to the callback, whose
    // exception is printed as fatal and passed on to the writer.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[engine] hello\n[FATAL] [devconsole.cpp:12] console gone\n");
    // The mutex was released on the way out.
    Log::setCallback(recordCallback);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Log::writePlain("engine", "again"));
    testing::internal::GetCapturedStdout();
    // One line only, because the failing callback recorded nothing of "hello".
    EXPECT_EQ(callbackLines.size(), 1u);
}

TEST_F(LogTest, LinesGoToSegmentsAndTheMergeJoinsThem)
{
    // The segments live beside the log file, in a folder with the same name plus ".hlog", as
    // numbered files starting at "0.log".
    fs::path logFile = folder / "user" / "game.log";
    fs::path segments = folder / "user" / "game.log.hlog";
    fs::create_directories(logFile.parent_path());
    {
        std::ofstream old(logFile);
        old << "last run\n";
    }
    // Segments a crashed run left behind are dropped, and so is the new file of a merge killed at its stop; another
    // file's is not the log's to delete.
    fs::create_directories(segments);
    std::ofstream(segments / "0.log") << "stale\n";
    const fs::path merging = folder / "user" / "game.log.~tarn~a1B2c3";
    const fs::path others = folder / "user" / "tarn.cfg.~tarn~a1B2c3";
    // Its name begins with this log file's own name, which is how it is told apart from the file
    // of "tarn.cfg" that must survive.
    std::ofstream(merging) << "last run\nkilled\n";
    std::ofstream(others) << "x\n";

    testing::internal::CaptureStdout();
    // Naming the file already changes the disk: the old log is emptied, its segment folder is
    // cleared, and both must be so before the first line is written.
    Log::setFilename(logFile.string());
    EXPECT_TRUE(fs::exists(logFile));
    EXPECT_EQ(fs::file_size(logFile), 0u);
    EXPECT_TRUE(fs::is_directory(segments));
    EXPECT_TRUE(fs::is_empty(segments));
    EXPECT_FALSE(fs::exists(merging));
    EXPECT_TRUE(fs::exists(others));

    Log::writePlain("lumen", "first");
    Log::warning("", "second");
    Log::writePlain("vox", "carriage\rreturn");
    // Lines are in the segment as soon as they are logged, with the carriage return still in them;
    // the merge takes it out.
    EXPECT_EQ(readFile(segments / "0.log"), "[lumen] first\nWARNING: second\n[vox] carriage\rreturn\n");
    EXPECT_EQ(fs::file_size(logFile), 0u) << "the log file stays empty until the merge";

    Log::mergeSegments();
    EXPECT_EQ(readFile(logFile), "[lumen] first\nWARNING: second\n[vox] carriagereturn\n");
    EXPECT_FALSE(fs::exists(segments));

    // After the merge a new segment 0 starts; the merged log file is kept.
    Log::writePlain("lumen", "late");
    EXPECT_EQ(readFile(segments / "0.log"), "[lumen] late\n");
    EXPECT_EQ(readFile(logFile), "[lumen] first\nWARNING: second\n[vox] carriagereturn\n");

    // A second merge (a fatal exit after the engine's end) adds the late lines; one with nothing new keeps all.
    for (int i = 0; i < 2; ++i)
    {
        Log::mergeSegments();
        EXPECT_EQ(readFile(logFile), "[lumen] first\nWARNING: second\n[vox] carriagereturn\n[lumen] late\n") << i;
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(LogTest, SegmentsRotatePastTheLimitAndMissingOnesAreMarked)
{
    fs::path logFile = folder / "game.log";
    fs::path segments = folder / "game.log.hlog";
    testing::internal::CaptureStdout();
    Log::setFilename(logFile.string());

    const std::string body(90, 'x');
    // Each line has the same length: 10 characters of tag and number, 90 of body and the newline
    // make 101 bytes. The size checks below depend on this.
    const std::size_t lineSize = std::string("[t] 00000 ").size() + body.size() + 1;
    std::string expected;
    int written = 0;
    // Writes one numbered line and adds what the file should hold to "expected", so the two grow
    // together. The numbers make a lost or misplaced line visible.
    auto writeNumbered = [&]
    {
        char number[8];
        std::snprintf(number, sizeof(number), "%05d", written++);
        std::string text = std::string(number) + " " + body;
        Log::writePlain("t", text.c_str());
        expected += "[t] " + text + "\n";
    };
    // The limit is 131072 bytes. 1297 lines take 130997, the 1298th brings segment 0 to 131098,
    // and the 1299th opens segment 1 and ends the loop.
    while (!fs::exists(segments / "1.log"))
    {
        writeNumbered();
        // Ends the test if segments never rotate, where the loop would run forever; it also keeps
        // the numbers within five digits.
        ASSERT_LT(written, 10000) << "no rotation";
    }
    // Segment 0 grew past 0x20000 bytes by its last line; the line after that started segment 1.
    std::uintmax_t firstSize = fs::file_size(segments / "0.log");
    EXPECT_GT(firstSize, 0x20000u);
    // Without its last line the segment was still within the limit: the size is checked before a
    // line is written, so a segment may exceed the limit by part of one line.
    EXPECT_LE(firstSize - lineSize, 0x20000u);
    EXPECT_EQ(fs::file_size(segments / "1.log"), lineSize);
    // A few more lines, so that the merge has to join a second segment with more than one line in
    // it.
    for (int i = 0; i < 3; ++i)
    {
        writeNumbered();
    }

    Log::mergeSegments();
    EXPECT_EQ(readFile(logFile), expected);
    EXPECT_FALSE(fs::exists(segments));

    // A segment lost while the game runs becomes an error block in the merged file.
    Log::setFilename(logFile.string());
    // Naming the file again empties the log, so the expected text starts over too. The line
    // numbers run on, which changes nothing about the line length.
    expected.clear();
    while (!fs::exists(segments / "1.log"))
    {
        writeNumbered();
    }
    // The loop stops right after the line that opened segment 1, so the last line written is all
    // that segment holds.
    std::string secondSegment = expected.substr(expected.size() - lineSize);
    fs::remove(segments / "0.log");
    Log::mergeSegments();
    String missing = stratum::Path::join((logFile.string() + ".hlog").c_str(), "0.log");
    std::string block = "\n[ERROR]\n\nLog segment file '" + missing + "' not found!!\n\n[-----]\n\n";
    // The block stands where the lost segment's lines would have been, and the merge carries on
    // with the next segment.
    EXPECT_EQ(readFile(logFile), block + secondSegment);
    testing::internal::GetCapturedStdout();
}

TEST_F(LogTest, FileErrorsAreReportedAndTheLineStillReachesTheCallback)
{
    fs::path logFile = folder / "game.log";
    testing::internal::CaptureStdout();
    Log::setFilename(logFile.string());
    // A folder where the segment file should be: the append cannot open it.
    fs::create_directories(folder / "game.log.hlog" / "0.log");
    Log::setCallback(recordCallback);
    // The write still counts as successful: the console and the callback have the line, only the
    // file does not.
    EXPECT_TRUE(Log::writePlain("lumen", "survives"));
    EXPECT_TRUE(Log::writePlain("lumen", "again"));
    std::string console = testing::internal::GetCapturedStdout();
    // The failure is told once, with the system's reason, however many lines follow.
    EXPECT_EQ(console.rfind("[lumen] survives\n[FATAL] The log file cannot be written", 0), 0u) << console;
    EXPECT_NE(console.find("could not be opened!"), std::string::npos) << console;
    EXPECT_NE(console.find("System error: Is a directory"), std::string::npos) << console;
    // The first and the last match being the same means there is exactly one fatal line, as the
    // check above has already found one.
    EXPECT_EQ(console.find("[FATAL]"), console.rfind("[FATAL]")) << console;
    EXPECT_NE(console.find("[lumen] again\n"), std::string::npos) << console;
    EXPECT_EQ(callbackLines, (std::vector<Line>{{"lumen", "survives"}, {"lumen", "again"}}));

    // Once the file can be written again, a new failure is told again.
    fs::remove(folder / "game.log.hlog" / "0.log");
    testing::internal::CaptureStdout();
    // This line reaches the file, and that success is what allows the next failure to be reported.
    Log::writePlain("lumen", "written");
    fs::remove(folder / "game.log.hlog" / "0.log");
    fs::create_directories(folder / "game.log.hlog" / "0.log");
    Log::writePlain("lumen", "lost");
    console = testing::internal::GetCapturedStdout();
    ASSERT_NE(console.find("[lumen] written\n"), std::string::npos) << console;
    // The search starts after the line that was written, so it can only find the second failure's
    // message.
    EXPECT_NE(console.find("[FATAL]", console.find("[lumen] written\n")), std::string::npos) << console;
}

// A log file that cannot be made is refused with the system's reason; the log stays on the console.
TEST_F(LogTest, ALogFileThatCannotBeMadeIsRefusedWithTheReason)
{
    std::ofstream(folder / "plain") << "a file";
    const struct
    {
        // The first path runs through a plain file used as a folder; the second has a
        // 300-character part, over the 255 bytes that common Linux file systems allow.
        fs::path file;
        // Only a part of the message is given, as the folder in front of it changes from run to
        // run.
        const char* reason;
    } cases[] = {
        {folder / "plain" / "game.log", "plain/game.log.hlog' cannot be made! System error: Not a directory"},
        {folder / std::string(300, 'x') / "game.log", "' cannot be made! System error: File name too long"},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStdout();
        try
        {
            Log::setFilename(c.file.string());
            ADD_FAILURE() << "accepted " << c.file;
        }
        catch (const stratum::_Exception& e)
        {
            EXPECT_TRUE(e.getMessage().contains(c.reason)) << e.getMessage();
        }
        // A refused name must leave no half-set log file behind: the next line goes to the console
        // without any error about a file.
        Log::writePlain("lumen", "console only");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[lumen] console only\n");
    }
}

// A full disk: a run's only segment becomes the log file when there is no room for a copy; a line that cannot be
// written is told once with the system's reason; a merge that cannot be written leaves the log file as it was and
// the lines in their segments, to be merged when it can.
TEST_F(LogTest, AFullDiskIsToldOnceAndLosesNoMergedLines)
{
    fs::path logFile = folder / "game.log";
    fs::path segments = folder / "game.log.hlog";
    testing::internal::CaptureStdout();
    Log::setFilename(logFile.string());
    Log::writePlain("lumen", "first");
    // The fault is set around the merge alone and lifted directly after it, so that it cannot
    // touch other file work.
    host::sys::setReplaceFault(ENOSPC, 0, 4);
    Log::mergeSegments();
    host::sys::setReplaceFault(0);
    ASSERT_EQ(readFile(logFile), "[lumen] first\n");
    EXPECT_FALSE(fs::exists(segments));
    // The lack of room is not mentioned on the console, as the lines have reached the log file all
    // the same.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[lumen] first\n");
    testing::internal::CaptureStdout();

    // Writes to the device that is always full fail as on a full disk, at the flush.
    fs::create_directories(segments);
    // The link makes the log open its segment normally and fail only when the bytes are written
    // out, a different path from the folder used in
    // FileErrorsAreReportedAndTheLineStillReachesTheCallback.
    fs::create_symlink("/dev/full", segments / "0.log");
    Log::writePlain("lumen", "lost");
    Log::writePlain("lumen", "lost too");
    std::string console = testing::internal::GetCapturedStdout();
    const std::size_t told =
        console.find("[lumen] lost\n[FATAL] The log file cannot be written; lines go to the console only until it can: ");
    EXPECT_NE(told, std::string::npos) << console;
    // Searching from the fatal line on proves the order: the system's reason ends that line, and
    // the second lost line follows with no message between them.
    EXPECT_NE(console.find((segments / "0.log").string() + "' could not be written! System error: No space left on "
                                                           "device\n[lumen] lost too\n",
                           told),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("[FATAL]"), console.rfind("[FATAL]")) << console;

    // Removes the link itself, not the device, so the next line starts a real segment file.
    fs::remove(segments / "0.log");
    testing::internal::CaptureStdout();
    Log::writePlain("lumen", "second");
    host::sys::setReplaceFault(ENOSPC, 0, 4);
    // Now the log file already holds "first", so the segment cannot simply take its place. The
    // merge needs a new copy, and that is what fails.
    Log::mergeSegments();
    host::sys::setReplaceFault(0);
    console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.rfind("[lumen] second\n[FATAL] The log file could not be completed; its lines stay in '" +
                                segments.string() + "': ",
                            0),
              0u)
        << console;
    EXPECT_NE(console.find("System error: No space left on device"), std::string::npos) << console;
    EXPECT_EQ(readFile(logFile), "[lumen] first\n");
    // The segment has to outlive the failed merge, since it is the only place on disk where
    // "second" is kept.
    EXPECT_EQ(readFile(segments / "0.log"), "[lumen] second\n");

    testing::internal::CaptureStdout();
    // The same merge again without the fault: it finds the segment, appends its line after the
    // earlier one, prints nothing and removes the folder.
    Log::mergeSegments();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(readFile(logFile), "[lumen] first\n[lumen] second\n");
    EXPECT_FALSE(fs::exists(segments));
}

} // namespace
