// Tests of File on a temporary folder: positions and sizes, static operations, copy, info and errors.
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hstream.h"

#include "TempFolder.h"
#include "base/hdir.h"
#include "host/sys/Clock.h"
#include "tests/host/sys/NamedPipe.h"
#include "tests/base/LogCapture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

using stratum::File;
using stratum::FileBase;
using stratum::FileInfo;
using stratum::StreamBase;
using stratum::String;

namespace
{

// GoogleTest builds a new fixture object for each test, so each one gets its own TempFolder and
// can reuse short names such as "f" or "a".
class FileTest : public ::testing::Test
{
protected:
    tarn::test::TempFolder temp;
    // Turns a name inside the temporary folder into the String that the File functions take;
    // without a name it stands for the folder itself, as the listing of the pipe test uses it.
    String at(const std::string& name = "") const { return String(temp.path(name)); }
};

TEST_F(FileTest, SizeFollowsTheWrites)
{
    File file;
    file.open(at("f.bin"), FileBase::WRITE);
    EXPECT_EQ(file.size(), 0);
    file.writeBytes("0123456789", 10);
    EXPECT_EQ(file.size(), 10);
    file.rewind();
    file.writeBytes("abcd", 4);
    // Overwriting inside the file moves the position but not the end: after four of ten bytes the
    // position is 4 and the size is still 10.
    EXPECT_EQ(file.size(), 10);
    EXPECT_EQ(file.position(), 4);
    // Closed before the check, so that buffered bytes are on disk when the content is read back by
    // another route.
    file.close();
    EXPECT_EQ(temp.read("f.bin"), "abcd456789");
}

TEST_F(FileTest, SeeksCountFromTheKnownSize)
{
    temp.write("f.bin", "0123456789");
    File file;
    file.open(at("f.bin"));
    EXPECT_EQ(file.size(), 10);
    // Offsets from the end are negative: 10 - 4 puts the position at 6.
    EXPECT_TRUE(file.seek(-4, StreamBase::END));
    EXPECT_EQ(file.position(), 6);
    // Asking for more than is left is no error: ten characters are requested, the four remaining
    // ones come back, and the position ends at 10.
    EXPECT_EQ(file.readChars(10), "6789");
    // Without an origin the offset counts from the current position, so 10 - 3 = 7 and the next
    // character is "7".
    EXPECT_TRUE(file.seek(-3));
    EXPECT_EQ(file.readChars(1), "7");
    // A target before the start of the file is refused by the return value, not by an exception.
    EXPECT_FALSE(file.seek(-100, StreamBase::START));
}

TEST_F(FileTest, TypedValuesThroughAFile)
{
    File file;
    file.open(at("save.dat"), FileBase::READ_WRITE_CREATE);
    file.writeValue(String("profile"));
    file.writeValue(int32_t(-7));
    file.writeValue(2.5);
    file.writeLine("line");
    // The values must be read in the order they were written, since the stream holds nothing that
    // tells their types apart.
    file.rewind();
    EXPECT_EQ(file.readString(), "profile");
    EXPECT_EQ(file.readInt32(), -7);
    EXPECT_EQ(file.readDouble(), 2.5);
    EXPECT_EQ(file.readLine(), "line");
    file.close();
    // The sum follows the layout: a 4-byte length and the 7 characters of "profile", 4 bytes for
    // the int32, 8 for the double, and "line" with its newline, 28 bytes in all.
    EXPECT_EQ(File::getInfo(at("save.dat")).size, 4 + 7 + 4 + 8 + 5);
}

TEST_F(FileTest, ReopeningClosesTheFirstFile)
{
    temp.write("a", "first");
    temp.write("b", "second!");
    File file;
    file.open(at("a"));
    // No close() comes before this second open; name, size and content must all belong to the new
    // file afterwards.
    file.open(at("b"));
    EXPECT_EQ(file.getName(), at("b"));
    EXPECT_EQ(file.size(), 7);
    EXPECT_EQ(file.readUntil(""), "second!");
}

TEST_F(FileTest, ClosedFileOperationsThrow)
{
    temp.write("a", "x");
    File file;
    file.open(at("a"));
    file.close();
    EXPECT_EQ(file.size(), 0);
    EXPECT_FALSE(file.isFileOpen());
    try
    {
        // Closing is not idempotent: a second close() throws like the other operations on a closed
        // file.
        file.close();
        FAIL() << "second close did not throw";
    }
    catch (const stratum::_FileNotOpenException& e)
    {
        EXPECT_EQ(e.getType(), "FileNotOpenException");
        // Only the source name of the prefix is compared here, so the number after it may change
        // freely.
        EXPECT_TRUE(e.getMessage().startsWith("[hsbase:"));
        // The message still names the file, so close() has to keep the name after letting go of
        // the file.
        EXPECT_TRUE(e.getMessage().endsWith(("] '" + at("a") + "' is not open!").c_str())) << e.getMessage();
    }
    EXPECT_THROW(file.readInt32(), stratum::_FileNotOpenException);
    EXPECT_THROW(file.writeValue(true), stratum::_FileNotOpenException);
    EXPECT_THROW(file.readLine(), stratum::_FileNotOpenException);
    EXPECT_THROW(file.seek(0), stratum::_FileNotOpenException);
    stratum::Stream target(16);
    // The closed source must be noticed before the target is touched, which the size of 0 below
    // confirms.
    EXPECT_THROW(target.writeFrom(file), stratum::_FileNotOpenException);
    EXPECT_EQ(target.size(), 0);
}

TEST_F(FileTest, MissingFileGivesTheExactMessage)
{
    File file;
    const String path = at("no/such.txt");
    // The parent folder has to exist, so that the file itself is what is missing.
    temp.makeFolder("no");
    try
    {
        // The path is given with a doubled slash and a "." part, while the message is expected to
        // show it in its normalized form, "no/such.txt".
        file.open(at("no//./such.txt"));
        FAIL() << "opening a missing file did not throw";
    }
    catch (const stratum::_FileCouldNotOpenException& e)
    {
        // Compared in full, number included, here and in OpenFailureDiagnosis: a change of the
        // source name or line given to the exception must be followed in both places.
        EXPECT_EQ(e.getMessage(), "[hfbase:137] '" + path +
                                      "' could not be opened! File not found! System error: No such file or directory");
        EXPECT_EQ(e.getType(), "FileCouldNotOpenException");
    }
    EXPECT_FALSE(file.isFileOpen());
    EXPECT_EQ(file.size(), 0);
}

TEST_F(FileTest, FailedOpenClosesTheFileOpenBefore)
{
    temp.write("a", "x");
    File file;
    file.open(at("a"));
    // The file opened before is given up even though the new one fails, so a caller cannot go on
    // with the old file after catching this.
    EXPECT_THROW(file.open(at("missing")), stratum::_FileCouldNotOpenException);
    EXPECT_FALSE(file.isFileOpen());
    EXPECT_EQ(file.size(), 0);
}

TEST_F(FileTest, RetriesWaitOnTheProcessClock)
{
    // A clock that counts sleeps in place of waiting, so the test can check long retry times
    // without taking them.
    host::sys::ManualClock clock;
    host::sys::setClock(&clock);
    // Takes the local clock out of the process-wide setting on every way out of the test. It is
    // declared after the clock and so destroyed before it, which keeps the setting from pointing
    // at a dead object.
    struct Restore
    {
        ~Restore() { host::sys::setClock(nullptr); }
    } restore;
    File file;
    // Three retries mean three sleeps, and the wait is cut to whole milliseconds: 12.9 becomes 12,
    // and 3 * 12 gives the 36 expected below.
    EXPECT_THROW(file.openFile(at("missing"), FileBase::READ, 3, 12.9f), stratum::_FileCouldNotOpenException);
    EXPECT_EQ(clock.sleepCount(), 3);
    EXPECT_EQ(clock.sleptMilliseconds(), 36.0);
    EXPECT_THROW(file.openFile(at("missing"), FileBase::READ, 0, 100.0f), stratum::_FileCouldNotOpenException);
    EXPECT_EQ(clock.sleepCount(), 3);
    temp.write("there", "x");
    // The first attempt succeeds, so none of the five retries is used and the sleep count stays at
    // 3.
    file.openFile(at("there"), FileBase::READ, 5, 100.0f);
    EXPECT_EQ(clock.sleepCount(), 3);
    // A wait longer than one sleep can take is cut to the longest sleep.
    EXPECT_THROW(file.openFile(at("missing"), FileBase::READ, 1, 1e12f), stratum::_FileCouldNotOpenException);
    EXPECT_EQ(clock.sleepCount(), 4);
    // The longest sleep is 4294967295 ms, the largest unsigned 32-bit value. The sum is far below
    // 2^53, so the doubles hold it exactly and can be compared with ==.
    EXPECT_EQ(clock.sleptMilliseconds(), 36.0 + 4294967295.0);
}

TEST_F(FileTest, OpenFailureDiagnosis)
{
    temp.write("dir/Readme.TXT", "x");
    temp.write("Img/a.png", "x");
    struct Case
    {
        std::string name;
        std::string diagnosis;
    };
    // The names differ in case from what is on disk, so the test needs a case-sensitive file
    // system. The first differing part of the path is the one reported: for "IMG/b/c.png" that is
    // "Img", although nothing named "b" exists below it.
    const Case cases[] = {
        {"dir/readme.txt", " But there is a file with a different case: " + temp.path("dir/Readme.TXT")},
        {"img/a.png", " But part of the path seems to have a different case: " + temp.path("Img")},
        {"IMG/b/c.png", " But part of the path seems to have a different case: " + temp.path("Img")},
        {"dir/other.txt", " File not found!"},
        {"gone/x.txt", " File not found!"},
    };
    for (const Case& c : cases)
    {
        File file;
        try
        {
            file.open(at(c.name));
            // Records the failure and goes on with the remaining cases, where FAIL() would leave
            // the test.
            ADD_FAILURE() << c.name << " opened";
        }
        catch (const stratum::_FileCouldNotOpenException& e)
        {
            const std::string expected = "[hfbase:137] '" + temp.path(c.name) + "' could not be opened!" + c.diagnosis +
                                         " System error: No such file or directory";
            EXPECT_EQ(std::string(e.getMessage()), expected);
        }
    }
}

TEST_F(FileTest, FileInUseDiagnosis)
{
    // A running executable cannot be opened for writing, though it is listed and readable.
    const String self(std::filesystem::read_symlink("/proc/self/exe").string());
    File file;
    try
    {
        file.open(self, FileBase::READ_WRITE);
        FAIL() << "the running executable opened for writing";
    }
    catch (const stratum::_FileCouldNotOpenException& e)
    {
        // Only the end is compared, because the path of the executable depends on where it was
        // built.
        EXPECT_TRUE(
            e.getMessage().endsWith(" could not be opened! File appears to be in use. System error: Text file busy"))
            << e.getMessage();
    }
}

// A named pipe where a file was expected: opening it would wait for a writer for good. It does not exist as a file,
// is left out of listings with one warning, and opening it fails at once saying why.
TEST_F(FileTest, ANamedPipeIsNeverOpened)
{
    temp.write("f", "abc");
    tarn::test::makeNamedPipe(temp.path("pipe"));
    tarn::test::LogCapture log;
    EXPECT_FALSE(File::exists(at("pipe")));
    // True only for something that is there without being a regular file, so a regular file and a
    // missing name both give false.
    EXPECT_TRUE(File::existsNotRegular(at("pipe")));
    EXPECT_FALSE(File::existsNotRegular(at("f")));
    EXPECT_FALSE(File::existsNotRegular(at("missing")));
    // Listed twice, while the log below must hold a single line: the warning is not repeated for
    // the same pipe.
    for (int listing = 0; listing < 2; ++listing)
    {
        EXPECT_EQ(stratum::Directory::files(at()), harray<String>({"f"}));
    }
    EXPECT_EQ(log.lines(), harray<String>({"[stratum] WARNING: '" + at("pipe") +
                                           "' is left out of its folder's files: not a regular file"}));
    // Opening a pipe for reading can block until a writer comes, and opening it for appending
    // until a reader comes, so the refusal has to come before the system's open whatever the mode.
    for (FileBase::AccessMode mode : {FileBase::READ, FileBase::APPEND, FileBase::READ_WRITE})
    {
        File file;
        try
        {
            file.open(at("pipe"), mode);
            ADD_FAILURE() << "the pipe opened in mode " << mode;
        }
        catch (const stratum::_FileCouldNotOpenException& e)
        {
            EXPECT_TRUE(e.getMessage().contains("could not be opened! Not a regular file")) << e.getMessage();
        }
    }
    EXPECT_THROW(File::readText(at("pipe")), stratum::_FileCouldNotOpenException);
    // copy() and clear() report the pipe by returning false, whereas readText() throws.
    EXPECT_FALSE(File::copy(at("pipe"), at("copy")));
    EXPECT_FALSE(File::clear(at("pipe")));
}

TEST_F(FileTest, CreateMakesFoldersAndKeepsExistingFiles)
{
    temp.write("old.txt", "content");
    // create() returns false for an existing file and leaves it alone; createNew() further down
    // empties it and returns true. Both make missing parent folders.
    EXPECT_FALSE(File::create(at("old.txt")));
    EXPECT_EQ(temp.read("old.txt"), "content");
    EXPECT_TRUE(File::create(at("x/y/new.txt")));
    EXPECT_TRUE(File::exists(at("x/y/new.txt")));
    EXPECT_EQ(File::getInfo(at("x/y/new.txt")).size, 0);

    EXPECT_TRUE(File::createNew(at("old.txt")));
    EXPECT_EQ(temp.read("old.txt"), "");
    EXPECT_TRUE(File::createNew(at("z/fresh.txt")));
    EXPECT_TRUE(temp.exists("z/fresh.txt"));
}

TEST_F(FileTest, ExistsClearAndRemove)
{
    temp.write("f", "abc");
    temp.makeFolder("folder");
    EXPECT_TRUE(File::exists(at("f")));
    EXPECT_TRUE(File::exists(at("folder/../f")));
    EXPECT_FALSE(File::exists(at("folder")));
    EXPECT_FALSE(File::exists(at("missing")));

    EXPECT_TRUE(File::clear(at("f")));
    EXPECT_EQ(temp.read("f"), "");
    EXPECT_FALSE(File::clear(at("missing")));
    // Clearing must not create the file as a side effect, as opening it for writing would.
    EXPECT_FALSE(temp.exists("missing"));

    EXPECT_TRUE(File::remove(at("f")));
    EXPECT_FALSE(File::remove(at("f")));
    // The folder is empty, so the C library's remove() would delete it on POSIX systems;
    // File::remove must check that it has a file.
    EXPECT_FALSE(File::remove(at("folder")));
    EXPECT_TRUE(temp.exists("folder"));
}

TEST_F(FileTest, CopyInBlocksIntoNewFolders)
{
    std::string content;
    for (int i = 0; i < 3000; ++i)
    {
        content += std::to_string(i) + ",";
    }
    // The numbers and commas come to 13890 bytes: more than three times 4096 and no multiple of
    // it. The rising numbers make a lost, repeated or swapped part visible.
    ASSERT_GT(content.size(), 3 * 4096u);
    temp.write("src.txt", content);
    EXPECT_TRUE(File::copy(at("src.txt"), at("deep/er/dst.txt")));
    EXPECT_EQ(temp.read("deep/er/dst.txt"), content);
    EXPECT_EQ(temp.read("src.txt"), content);

    temp.write("small.txt", "tiny");
    // The destination is longer than the new source, so any bytes left over from the old content
    // would show after "tiny".
    EXPECT_TRUE(File::copy(at("small.txt"), at("deep/er/dst.txt")));
    EXPECT_EQ(temp.read("deep/er/dst.txt"), "tiny");
}

TEST_F(FileTest, CopyOfAMissingSourceTouchesNothing)
{
    EXPECT_FALSE(File::copy(at("missing"), at("out/dst.txt")));
    // The source has to be checked before the destination's folders are made.
    EXPECT_FALSE(temp.exists("out"));
}

TEST_F(FileTest, CopyOntoItselfKeepsTheContent)
{
    temp.write("same.txt", "precious");
    std::filesystem::create_symlink(temp.path("same.txt"), temp.path("alias.txt"));
    EXPECT_TRUE(File::copy(at("same.txt"), at("./same.txt")));
    // Comparing paths is not enough here: the link has another name but leads to the same file,
    // and opening it for writing would empty the source before it is read.
    EXPECT_TRUE(File::copy(at("same.txt"), at("alias.txt")));
    EXPECT_EQ(temp.read("same.txt"), "precious");
}

TEST_F(FileTest, CopyToAnUnwritableDestinationThrows)
{
    temp.write("src.txt", "x");
    temp.makeFolder("taken");
    // A destination that cannot be opened throws, unlike a missing source, for which copy()
    // returns false.
    EXPECT_THROW(File::copy(at("src.txt"), at("taken")), stratum::_FileCouldNotOpenException);
}

TEST_F(FileTest, ReadTextDropsCarriageReturns)
{
    temp.write("crlf.txt", "one\r\ntwo\r\n");
    EXPECT_EQ(File::readText(at("crlf.txt")), "one\ntwo\n");
    // With a delimiter the text ends before its first occurrence, and the carriage return in front
    // of it is dropped as well.
    EXPECT_EQ(File::readText(at("crlf.txt"), "\n"), "one");
    EXPECT_THROW(File::readText(at("missing.txt")), stratum::_FileCouldNotOpenException);
}

TEST_F(FileTest, InfoHasSizeAndTimes)
{
    const std::time_t before = std::time(nullptr);
    temp.write("f", "twelve bytes");
    FileInfo info = File::getInfo(at("f"));
    EXPECT_EQ(info.size, 12);
    // Five seconds of slack on both sides, as file times may come from a coarser clock than
    // std::time().
    EXPECT_GE(info.modificationTime, before - 5);
    EXPECT_LE(info.modificationTime, std::time(nullptr) + 5);
    EXPECT_GE(info.creationTime, before - 5);
    EXPECT_GE(info.accessTime, before - 5);

    // A missing file gives a zeroed FileInfo and no exception, so a size of 0 alone does not tell
    // it from an empty file.
    FileInfo missing = File::getInfo(at("missing"));
    EXPECT_EQ(missing.size, 0);
    EXPECT_EQ(missing.creationTime, 0);
    EXPECT_EQ(missing.accessTime, 0);
    EXPECT_EQ(missing.modificationTime, 0);
}

TEST_F(FileTest, SizesBeyondFourGigabytes)
{
    // A sparse file: 5 GiB and 3 bytes long, taking almost no disk.
    const int64_t far = (int64_t(5) << 30);
    {
        // The inner block ends this object's life before the size is read from disk and the file
        // is opened again.
        File file;
        file.open(at("big.bin"), FileBase::WRITE);
        // Seeking past the end is allowed when writing. 5 GiB is 5368709120, which would wrap to 1
        // GiB if an offset were held in 32 bits.
        ASSERT_TRUE(file.seek(far, StreamBase::START));
        file.writeBytes("end", 3);
        EXPECT_EQ(file.size(), far + 3);
    }
    EXPECT_EQ(File::getInfo(at("big.bin")).size, far + 3);
    File file;
    file.open(at("big.bin"));
    EXPECT_EQ(file.size(), far + 3);
    ASSERT_TRUE(file.seek(-3, StreamBase::END));
    EXPECT_EQ(file.position(), far);
    EXPECT_EQ(file.readChars(3), "end");
}

TEST_F(FileTest, CopyingMoreThanTwoGigabytesAtOnceIsRefusedAndLogged)
{
    const int64_t big = int64_t(3) << 30;
    {
        File file;
        file.open(at("big.bin"), FileBase::WRITE);
        // One byte written at the last position makes the file exactly 3 GiB long, above the
        // 2147483647 that a signed 32-bit count can hold.
        ASSERT_TRUE(file.seek(big - 1, StreamBase::START));
        file.writeBytes("!", 1);
    }
    File file;
    file.open(at("big.bin"));
    tarn::test::LogCapture log;
    stratum::Stream target(16);
    EXPECT_EQ(target.writeFrom(file), 0);
    const std::vector<tarn::test::LogCapture::Line> loggedLines = log.entries();
    EXPECT_EQ(target.size(), 0);
    // The refusal comes before any reading, so the source stays at its start and the counted copy
    // below begins with the first byte.
    EXPECT_EQ(file.position(), 0);
    ASSERT_EQ(loggedLines.size(), 1u);
    EXPECT_EQ(loggedLines[0].tag, "stratum");
    EXPECT_EQ(loggedLines[0].text,
              "ERROR: Data too large for writing in " + temp.path("big.bin") + ": 3221225472 bytes");
    // A counted copy of the same source is still served.
    EXPECT_EQ(target.writeFrom(file, 5), 5);
}

} // namespace
