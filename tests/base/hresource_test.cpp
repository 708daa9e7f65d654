// Tests of Resource: names under the working directory, read-only access and errors.
#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hresource.h"
#include "base/hstream.h"
#include "base/xml/Document.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

using stratum::File;
using stratum::Resource;
using stratum::String;

namespace
{

// The working directory is shared by the whole process. This guard puts the earlier one back when
// its scope ends, also when a failed assertion or an exception leaves the test early.
class WorkingDirectoryGuard
{
public:
    // The initialiser list runs before the body, so the old directory is saved before the new one
    // replaces it.
    explicit WorkingDirectoryGuard(const String& directory) : previous(Resource::getWorkingDirectory())
    {
        Resource::setWorkingDirectory(directory);
    }
    ~WorkingDirectoryGuard() { Resource::setWorkingDirectory(previous); }

private:
    String previous;
};

// The first two checks expect the starting values, "." and an empty base path. They hold in
// whatever order the tests run only as long as each test restores the directory it changed.
TEST(ResourcePathTest, FullPathTable)
{
    EXPECT_EQ(Resource::getWorkingDirectory(), ".");
    EXPECT_EQ(Resource::getBasePath(), "");
    struct Case
    {
        const char* workingDirectory;
        const char* name;
        const char* expected;
    };
    // Names are joined to the directory and then simplified: "game" with "../other/x" becomes
    // "game/../other/x" and so "other/x". Backslashes come out as slashes. Under "." a leading
    // slash is lost, while an empty directory leaves the name absolute. An empty name gives the
    // directory itself.
    const Case cases[] = {
        {".", "data\\sub\\..\\a.png", "data/a.png"},
        {".", "", "."},
        {".", "./data/../b.xml", "b.xml"},
        {".", "/abs/y.png", "abs/y.png"},
        {"", "/abs/y.png", "/abs/y.png"},
        {"", "rel/y.png", "rel/y.png"},
        {"/games/tarn", "data/x.dts", "/games/tarn/data/x.dts"},
        {"game", "../other/x", "other/x"},
    };
    for (const Case& c : cases)
    {
        WorkingDirectoryGuard guard(c.workingDirectory);
        EXPECT_EQ(Resource::makeFullPath(c.name), c.expected) << "'" << c.workingDirectory << "' + '" << c.name << "'";
    }
}

// Member order matters: the folder must exist before the guard points the working directory at it.
// Destruction runs the other way, so the directory is restored before the folder object goes.
class ResourceTest : public ::testing::Test
{
protected:
    tarn::test::TempFolder temp;
    WorkingDirectoryGuard guard{String(temp.path())};
};

TEST(ResourcePathTest, WorkingDirectoryMovesWhileAnotherThreadResolvesNames)
{
    // The texture loader resolves names on its own thread while the main thread may move the working directory;
    // every name resolves against one whole directory. Under ThreadSanitizer (scripts/test) an unguarded
    // directory is reported here.
    WorkingDirectoryGuard guard("first");
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                const String path = Resource::makeFullPath("a.png");
                // Only these two paths can come from a whole directory; anything else mixes both
                // or was read halfway through a change.
                if (path != "first/a.png" && path != "second-and-longer/a.png")
                    torn.fetch_add(1);
            }
        });
    for (int i = 0; i < 2000; ++i)
        Resource::setWorkingDirectory(i % 2 == 0 ? "second-and-longer" : "first");
    // The reader loops until it sees this flag, so it must be set before join(), which would
    // otherwise wait forever.
    done.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// The file is written through File with a full path and read back through Resource with a name
// under the working directory. Its 11 bytes are a 4-byte length, the 5 letters of "hello" and 2
// bytes for 513. The readUint8() after them is past the end and gives 0 without an error, while a
// second close() throws.
TEST_F(ResourceTest, ReadsTypedDataWrittenByAFile)
{
    File::createNew(String(temp.path("data/save.bin")));
    File file;
    file.open(String(temp.path("data/save.bin")), File::WRITE);
    file.writeValue(String("hello"));
    file.writeValue(uint16_t(513));
    file.close();

    Resource resource;
    resource.open("data\\save.bin");
    EXPECT_EQ(resource.getName(), String(temp.path("data/save.bin")));
    EXPECT_EQ(resource.size(), 11);
    EXPECT_EQ(resource.readString(), "hello");
    EXPECT_EQ(resource.readUint16(), 513);
    EXPECT_EQ(resource.readUint8(), 0);
    resource.close();
    EXPECT_FALSE(resource.isFileOpen());
    EXPECT_THROW(resource.close(), stratum::_FileNotOpenException);
}

// Tries the typed, line, raw and stream writes on an open resource. Each must throw, and the file
// on disk must keep its text.
TEST_F(ResourceTest, WritesAreRefused)
{
    temp.write("r.txt", "original");
    Resource resource;
    resource.open("r.txt");
    try
    {
        resource.writeValue(int32_t(1));
        FAIL() << "a resource accepted a write";
    }
    catch (const stratum::_FileNotWriteableException& e)
    {
        // The message is checked at its start and end only, which leaves the number between
        // "[hresource:" and "]" open.
        EXPECT_TRUE(e.getMessage().startsWith("[hresource:"));
        EXPECT_TRUE(e.getMessage().endsWith(("] '" + String(temp.path("r.txt")) + "' is not writeable!").c_str()))
            << e.getMessage();
        EXPECT_EQ(e.getType(), "FileNotWriteableException");
    }
    EXPECT_THROW(resource.writeValue(String("x")), stratum::_FileNotWriteableException);
    EXPECT_THROW(resource.writeLine("x"), stratum::_FileNotWriteableException);
    EXPECT_THROW(resource.writeBytes("x", 1), stratum::_FileNotWriteableException);
    stratum::Stream source(16);
    source.writeBytes("abc", 3);
    // Copies start at the source's current position, so the rewind puts the three bytes ahead of
    // it.
    source.rewind();
    EXPECT_THROW(resource.writeFrom(source), stratum::_FileNotWriteableException);
    resource.close();
    EXPECT_EQ(temp.read("r.txt"), "original");
}

TEST_F(ResourceTest, MissingResourceThrowsAndStaysClosed)
{
    Resource resource;
    try
    {
        resource.open("data/../missing.png");
        FAIL() << "a missing resource opened";
    }
    catch (const stratum::_FileCouldNotOpenException& e)
    {
        // The whole text is compared, including the number 137, so a change to that number at the
        // throw must be made here too. The path is the simplified one: "data/../missing.png" is
        // reported as "missing.png" in the temporary folder.
        EXPECT_EQ(e.getMessage(), "[hfbase:137] '" + String(temp.path("missing.png")) +
                                      "' could not be opened! File not found! System error: No such file or directory");
    }
    EXPECT_FALSE(resource.isFileOpen());
    EXPECT_THROW(resource.readInt8(), stratum::_FileNotOpenException);
}

// A folder does not count as an existing resource. The size is that of the raw file, 4 bytes,
// although readText() drops the carriage return and gives 3 characters. For a missing file
// getInfo() reports size 0, whereas readText() throws.
TEST_F(ResourceTest, StaticOperations)
{
    temp.write("data/t.txt", "a\r\nb");
    EXPECT_TRUE(Resource::exists("data/t.txt"));
    EXPECT_FALSE(Resource::exists("data/u.txt"));
    EXPECT_FALSE(Resource::exists("data"));
    EXPECT_EQ(Resource::readText("data/t.txt"), "a\nb");
    EXPECT_EQ(Resource::readText("data/t.txt", "\n"), "a");
    EXPECT_EQ(Resource::getInfo("data/t.txt").size, 4);
    EXPECT_EQ(Resource::getInfo("data/u.txt").size, 0);
    EXPECT_THROW(Resource::readText("data/u.txt"), stratum::_FileCouldNotOpenException);
}

// Every whole read (a player's file, game data, an XML file) asks the size first: a file one byte past the bound
// (sparse, so it costs no disk) is refused with its name and size, whatever delimiter is asked for, while one within
// it reads.
TEST_F(ResourceTest, AFileReadWholePastTheBoundIsRefusedWithItsNameAndSize)
{
    temp.write("data/big.xml", "<a/>");
    // The bound is 64 * 1024 * 1024 = 67108864 bytes, so this file holds 67108865, the number the
    // message below must name.
    std::filesystem::resize_file(temp.path("data/big.xml"), stratum::kMaxWholeFileBytes + 1);
    temp.write("data/small.xml", "<a/>");
    // The File readers get a full path, the other two a name under the working directory. The
    // check below therefore looks for a part of the message that starts at "data/big.xml" and fits
    // both.
    const struct
    {
        const char* reader;
        std::function<void(const String& name)> read;
    } readers[] = {
        {"File::readText", [&](const String& name) { File::readText(String(temp.path(name))); }},
        {"File::readText up to a line break", [&](const String& name) { File::readText(String(temp.path(name)), "\n"); }},
        {"Resource::readText", [](const String& name) { Resource::readText(name); }},
        {"stratxml::Document", [](const String& name) { std::make_unique<stratxml::Document>(name); }},
    };
    for (const auto& r : readers)
    {
        SCOPED_TRACE(r.reader);
        // The small file must read first; this shows that the later exception is due to the size
        // and not to the path or the reader.
        EXPECT_NO_THROW(r.read("data/small.xml"));
        try
        {
            r.read("data/big.xml");
            ADD_FAILURE() << "read past the bound";
        }
        catch (const stratum::_FileTooLargeException& e)
        {
            EXPECT_TRUE(e.getMessage().contains("data/big.xml' is not read: it holds 67108865 bytes, more than the "
                                                "67108864 a file read whole may hold."))
                << e.getMessage();
        }
    }
}

// Copies from the current position to the end, 10000 - 100 = 9900 bytes, and then leaves the
// resource at 100 again.
TEST_F(ResourceTest, CopiedIntoMemory)
{
    temp.write("blob.bin", std::string(10000, 'z'));
    Resource resource;
    resource.open("blob.bin");
    resource.seek(100, stratum::StreamBase::START);
    stratum::Stream memory(16);
    EXPECT_EQ(memory.writeFrom(resource), 9900);
    EXPECT_EQ(memory.size(), 9900);
    EXPECT_EQ(resource.position(), 100);
}

TEST_F(ResourceTest, DiagnosisOfAResourceNameListsGameData)
{
    temp.write("Data/Pic.png", "x");
    // The name as the XML and texture loaders report it: a resource name under the working directory.
    errno = ENOENT;
    // The exception is built by hand with no failed open before it, so the system error in its
    // text comes from the errno set just above. Setting it after temp.write() keeps that call from
    // overwriting it. The folder on disk is "Data" and the name says "data", which the message
    // points out.
    stratum::_FileCouldNotOpenException e("data/Pic.png", true, "Document", 12);
    EXPECT_EQ(e.getMessage(), "[Document:12] 'data/Pic.png' could not be opened! But part of the path seems to have a "
                              "different case: Data System error: No such file or directory");
}

} // namespace
