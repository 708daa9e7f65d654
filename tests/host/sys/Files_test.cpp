// Tests of host files and folders on a temporary folder.
#include "host/sys/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace host::sys;

namespace
{

class HostFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "tarn-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root = templ;
    }
    void TearDown() override
    {
        clearFileFaults();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string path(const std::string& name) const { return (root / name).string(); }
    void writeText(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    fs::path root;
};

TEST_F(HostFilesTest, ReadsBackWhatWasWrittenAcrossModeSwitches)
{
    auto file = File::open(path("f.bin"), "w+b");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->write("hello world", 11), 11u);
    EXPECT_EQ(file->tell(), 11);
    EXPECT_EQ(file->size(), 11);
    ASSERT_TRUE(file->seek(6, SeekOrigin::Start));
    char buffer[8] = {};
    EXPECT_EQ(file->read(buffer, 3), 3u);
    EXPECT_STREQ(buffer, "wor");
    // A write straight after a read, with no seek in between, lands at the current position.
    EXPECT_EQ(file->write("LD", 2), 2u);
    ASSERT_TRUE(file->seek(-5, SeekOrigin::End));
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(file->read(buffer, 8), 5u);
    EXPECT_STREQ(buffer, "worLD");
    EXPECT_EQ(file->tell(), 11);
    ASSERT_TRUE(file->seek(-3, SeekOrigin::Current));
    EXPECT_EQ(file->tell(), 8);
}

TEST_F(HostFilesTest, SizesAndPositionsBeyondFourGigabytes)
{
    const std::int64_t far = (std::int64_t(5) << 30) + 7;
    {
        auto file = File::open(path("sparse.bin"), "wb");
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->seek(far, SeekOrigin::Start));
        EXPECT_EQ(file->tell(), far);
        ASSERT_EQ(file->write("z", 1), 1u);
        EXPECT_EQ(file->size(), far + 1);
    }
    FileStatus status;
    ASSERT_TRUE(fileStatus(path("sparse.bin"), status));
    EXPECT_EQ(status.size, far + 1);
    auto file = File::open(path("sparse.bin"), "rb");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->seek(-1, SeekOrigin::End));
    EXPECT_EQ(file->tell(), far);
    char c = 0;
    EXPECT_EQ(file->read(&c, 1), 1u);
    EXPECT_EQ(c, 'z');
}

TEST_F(HostFilesTest, OpenFailuresLeaveTheReasonInErrno)
{
    errno = 0;
    EXPECT_FALSE(File::open(path("missing.bin"), "rb"));
    EXPECT_EQ(errno, ENOENT);
    ASSERT_TRUE(makeFolder(path("dir")));
    errno = 0;
    EXPECT_FALSE(File::open(path("dir"), "rb"));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(File::open("", "rb"));
}

// A named pipe opened for reading waits for a writer (for writing, for a reader): it is refused at once in every
// mode, without blocking, and a status query tells it apart without opening it.
TEST_F(HostFilesTest, NamedPipesAreRefusedWithoutWaiting)
{
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    for (const char* mode : {"rb", "r+b", "wb", "ab", "w+b", "a+b"})
    {
        errno = 0;
        EXPECT_FALSE(File::open(path("pipe"), mode)) << mode;
        EXPECT_TRUE(errno == kNotRegularFile || errno == ENXIO) << mode << ": " << std::strerror(errno);
    }
    writeText("file", "x");
    ASSERT_TRUE(makeFolder(path("dir")));
    EXPECT_EQ(pathKind(path("pipe")), PathKind::Other);
    EXPECT_EQ(pathKind(path("file")), PathKind::RegularFile);
    EXPECT_EQ(pathKind(path("dir")), PathKind::Folder);
    EXPECT_EQ(pathKind(path("missing")), PathKind::Missing);
    // Opening a new file still creates it.
    EXPECT_TRUE(File::open(path("new"), "wb"));
    EXPECT_EQ(pathKind(path("new")), PathKind::RegularFile);
}

// A file made anew never opens what was at its path: a named pipe would block the writer, and a link (even one
// leading nowhere) would send the bytes elsewhere. Each is refused with EEXIST and left as it was.
TEST_F(HostFilesTest, CreatingANewFileRefusesWhateverIsThereWithoutFollowingIt)
{
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    writeText("file", "kept");
    ASSERT_TRUE(makeFolder(path("dir")));
    fs::create_symlink(path("file"), path("to-file"));
    fs::create_symlink(path("nowhere"), path("to-nowhere"));
    for (const char* name : {"pipe", "file", "dir", "to-file", "to-nowhere"})
    {
        errno = 0;
        EXPECT_FALSE(File::create(path(name))) << name;
        EXPECT_EQ(errno, EEXIST) << name << ": " << std::strerror(errno);
    }
    EXPECT_EQ(pathKind(path("pipe")), PathKind::Other);
    std::ifstream kept(path("file"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("nowhere"))));
    {
        auto made = File::create(path("new"));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->write("abc", 3), 3u);
    }
    EXPECT_EQ(pathKind(path("new")), PathKind::RegularFile);
    EXPECT_FALSE(isLink(path("new")));
    std::ifstream written(path("new"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "abc");
}

TEST_F(HostFilesTest, ListsSortedIgnoringCaseWithFolderFlags)
{
    for (const char* name : {"gamma", "Beta", "alpha", "_u", "Alpha"})
    {
        writeText(name, "x");
    }
    ASSERT_TRUE(makeFolder(path("delta.d")));
    fs::create_directory_symlink(path("delta.d"), path("Epsilon"));
    fs::create_symlink(path("gamma"), path("zeta"));
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(listFolder(root.string(), entries));
    struct Expected
    {
        const char* name;
        bool folder;
        bool link;
        bool regular;
    };
    const Expected expected[] = {{"_u", false, false, true},     {"Alpha", false, false, true},
                                 {"alpha", false, false, true},  {"Beta", false, false, true},
                                 {"delta.d", true, false, false}, {"Epsilon", true, true, false},
                                 {"gamma", false, false, true},  {"pipe", false, false, false},
                                 {"zeta", false, true, true}};
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(entries[i].name, expected[i].name) << i;
        EXPECT_EQ(entries[i].folder, expected[i].folder) << expected[i].name;
        EXPECT_EQ(entries[i].link, expected[i].link) << expected[i].name;
        EXPECT_EQ(entries[i].regular, expected[i].regular) << expected[i].name;
    }
}

TEST_F(HostFilesTest, FolderOrderTable)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {{"a", "B", true},   {"B", "a", false}, {"A", "a", true},        {"a", "A", false},
                          {"ab", "AC", true}, {"a", "ab", true}, {"Z", "\xC3\xA4", true}, {"x", "x", false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(folderOrderLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    }
}

TEST_F(HostFilesTest, MissingFolderListsAsFailure)
{
    std::vector<FolderEntry> entries{{"stale", false, false}};
    EXPECT_FALSE(listFolder(path("nope"), entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(listFolder("", entries));
    EXPECT_FALSE(canListFolder(path("nope")));
    EXPECT_TRUE(canListFolder(root.string()));
    writeText("plain", "x");
    EXPECT_FALSE(canListFolder(path("plain")));
}

TEST_F(HostFilesTest, MakesAndRemovesOneFolderLevel)
{
    EXPECT_FALSE(makeFolder(path("a/b")));
    EXPECT_TRUE(makeFolder(path("a")));
    EXPECT_FALSE(makeFolder(path("a")));
    EXPECT_TRUE(makeFolder(path("a/b")));
    EXPECT_FALSE(removeFolder(path("a")));
    EXPECT_TRUE(removeFolder(path("a/b")));
    EXPECT_TRUE(removeFolder(path("a")));
    EXPECT_FALSE(fs::exists(path("a")));
}

TEST_F(HostFilesTest, RemovesFilesButNotFolders)
{
    writeText("f", "x");
    ASSERT_TRUE(makeFolder(path("d")));
    EXPECT_TRUE(removeFile(path("f")));
    EXPECT_FALSE(removeFile(path("f")));
    EXPECT_FALSE(removeFile(path("d")));
    EXPECT_TRUE(fs::is_directory(path("d")));
}

TEST_F(HostFilesTest, StatusReportsSizeAndTimes)
{
    writeText("f", "twelve bytes");
    const timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("f").c_str(), times, 0), 0);
    FileStatus status;
    ASSERT_TRUE(fileStatus(path("f"), status));
    EXPECT_EQ(status.size, 12);
    EXPECT_EQ(status.accessTime, 1000000000);
    EXPECT_EQ(status.modificationTime, 1234567890);
    EXPECT_GT(status.creationTime, 1600000000);
    // File times come from the kernel's file-system clock, which can run a tick ahead of time()'s
    // coarse clock across a second boundary; a second of slack still catches a garbage time.
    timespec now{};
    ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &now), 0);
    EXPECT_LE(status.creationTime, now.tv_sec + 1);
    EXPECT_FALSE(status.folder);

    ASSERT_TRUE(fileStatus(root.string(), status));
    EXPECT_TRUE(status.folder);

    status.size = 5;
    EXPECT_FALSE(fileStatus(path("missing"), status));
    EXPECT_EQ(status.size, 0);
    EXPECT_EQ(status.modificationTime, 0);
}

TEST_F(HostFilesTest, TreeRemovalDoesNotFollowLinks)
{
    // Outside the tree: a folder and a file the tree links to.
    ASSERT_TRUE(makeFolder(path("keep")));
    writeText("keep/precious", "data");
    writeText("keepfile", "data");

    ASSERT_TRUE(makeFolder(path("tree")));
    ASSERT_TRUE(makeFolder(path("tree/sub")));
    writeText("tree/sub/leaf", "x");
    writeText("tree/top", "x");
    fs::create_directory_symlink(path("keep"), path("tree/sub/linkdir"));
    fs::create_symlink(path("keepfile"), path("tree/linkfile"));
    fs::create_symlink(path("nowhere"), path("tree/dangling"));

    EXPECT_TRUE(removeTree(path("tree")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("tree"))));
    EXPECT_TRUE(fs::exists(path("keep/precious")));
    EXPECT_TRUE(fs::exists(path("keepfile")));
}

TEST_F(HostFilesTest, TreeRemovalOfALinkRemovesOnlyTheLink)
{
    ASSERT_TRUE(makeFolder(path("keep")));
    writeText("keep/precious", "data");
    fs::create_directory_symlink(path("keep"), path("link"));

    EXPECT_TRUE(removeTree(path("link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("link"))));
    EXPECT_TRUE(fs::exists(path("keep/precious")));
    EXPECT_FALSE(removeTree(path("link")));
    EXPECT_FALSE(removeTree(""));
}

TEST_F(HostFilesTest, ReplacingAFileSwapsItsContentsAndKeepsItsPermissions)
{
    const std::string text = "new contents\n";
    ASSERT_TRUE(replaceFile(path("fresh"), text.data(), text.size()));
    std::ifstream fresh(path("fresh"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fresh), {}), text);

    writeText("old", "a much longer previous text");
    ASSERT_EQ(chmod(path("old").c_str(), 0640), 0);
    ASSERT_TRUE(replaceFile(path("old"), "short", 5));
    std::ifstream old(path("old"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "short");
    EXPECT_EQ(fs::status(path("old")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(listFolder(root.string(), entries));
    EXPECT_EQ(entries.size(), 2u) << "no temporary file may stay behind";
}

// A save written with the old file's mode as it was would stay unreadable to its owner (a file made mode 000 by
// mistake), and every later start would lose it: the owner's read and write are always added, the rest is kept.
TEST_F(HostFilesTest, AReplacedFileAlwaysHasItsOwnersReadAndWrite)
{
    const struct
    {
        mode_t before;
        mode_t after;
    } cases[] = {{0000, 0600}, {0040, 0640}, {0204, 0604}, {0400, 0600}, {0640, 0640}, {0755, 0755}, {02700, 02700}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.before);
        writeText("save", "old");
        ASSERT_EQ(chmod(path("save").c_str(), c.before), 0);
        ASSERT_TRUE(replaceFile(path("save"), "new", 3));
        struct stat st = {};
        ASSERT_EQ(stat(path("save").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
    }
}

// Only a new file replaceFile names (the file's name, the mark no player types, six characters) is swept, and only
// beside the names asked for: a player's own "save.backup" or "save.Xy12Zq" stays.
TEST_F(HostFilesTest, OnlyTheMarkedNewFilesOfTheNamedFilesAreSwept)
{
    const std::string mark = kUnfinishedMark;
    const std::vector<std::string> swept = {"save" + mark + "Ab12Cd", "save.backup" + mark + "zz9_Q0"};
    const std::vector<std::string> kept = {"save",
                                           "save.backup",
                                           "save.Ab12Cd",
                                           "save.copy01",
                                           "save" + mark + "Ab12C",
                                           "save" + mark + "Ab12Cd7",
                                           "other" + mark + "Ab12Cd",
                                           "xsave" + mark + "Ab12Cd"};
    for (const std::string& name : swept)
    {
        writeText(name, "partial");
    }
    for (const std::string& name : kept)
    {
        writeText(name, "mine");
    }
    ASSERT_TRUE(makeFolder(path("save" + mark + "folder")));
    EXPECT_TRUE(removeUnfinishedReplacements(root.string(), {"save", "save.backup"}));
    for (const std::string& name : swept)
    {
        EXPECT_FALSE(fs::exists(path(name))) << name;
    }
    for (const std::string& name : kept)
    {
        EXPECT_TRUE(fs::exists(path(name))) << name;
    }
    EXPECT_TRUE(fs::is_directory(path("save" + mark + "folder")));

    writeText(swept[0], "partial");
    injectFileFault(FileCall::Removal, path(swept[0]), EPERM);
    errno = 0;
    EXPECT_FALSE(removeUnfinishedReplacements(root.string(), {"save"}));
    EXPECT_EQ(errno, EPERM);
    EXPECT_TRUE(fs::exists(path(swept[0])));
    EXPECT_FALSE(removeUnfinishedReplacements(path("missing"), {"save"}));
}

// A removal fault makes each call that deletes or moves away exactly that path fail with its error, and nothing
// else; a tree keeps the refused entry and the folders above it.
TEST_F(HostFilesTest, ARemovalFaultRefusesTheRemovalsOfThatPathUntilCleared)
{
    writeText("file", "kept");
    ASSERT_TRUE(makeFolder(path("empty")));
    ASSERT_TRUE(makeFolder(path("tree")));
    ASSERT_TRUE(makeFolder(path("tree/sub")));
    writeText("tree/sub/held", "kept");
    writeText("tree/other", "gone");
    injectFileFault(FileCall::Removal, path("file"), EPERM, -1);
    injectFileFault(FileCall::Removal, path("empty") + "/", EBUSY, -1);
    injectFileFault(FileCall::Removal, path("tree/sub/held"), EROFS, -1);

    errno = 0;
    EXPECT_FALSE(removeFile(path("file")));
    EXPECT_EQ(errno, EPERM);
    EXPECT_FALSE(moveFile(path("file"), path("moved")));
    EXPECT_EQ(errno, EPERM);
    EXPECT_FALSE(removeFolder(path("empty")));
    EXPECT_EQ(errno, EBUSY);
    EXPECT_FALSE(removeTree(path("empty")));
    EXPECT_FALSE(moveFile(path("empty"), path("moved")));
    EXPECT_FALSE(removeTree(path("tree")));
    EXPECT_TRUE(fs::exists(path("file")));
    EXPECT_TRUE(fs::exists(path("empty")));
    EXPECT_TRUE(fs::exists(path("tree/sub/held")));
    EXPECT_FALSE(fs::exists(path("tree/other")));
    EXPECT_TRUE(replaceFile(path("file"), "new", 3)) << "writing over the file is no removal of it";

    clearFileFaults();
    EXPECT_TRUE(moveFile(path("file"), path("moved")));
    EXPECT_TRUE(removeFolder(path("empty")));
    EXPECT_TRUE(removeTree(path("tree")));
    EXPECT_TRUE(removeFile(path("moved")));
}

TEST_F(HostFilesTest, AFailedReplacementLeavesNoTraceAndReportsWhy)
{
    ASSERT_TRUE(makeFolder(path("taken")));
    writeText("taken/inside", "kept");
    errno = 0;
    EXPECT_FALSE(replaceFile(path("taken"), "x", 1));
    EXPECT_NE(errno, 0);
    EXPECT_TRUE(fs::is_directory(path("taken")));
    EXPECT_TRUE(fs::exists(path("taken/inside")));

    EXPECT_FALSE(replaceFile(path("no/such/folder/file"), "x", 1));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(replaceFile("", "x", 1));

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(listFolder(root.string(), entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "taken");
}

TEST_F(HostFilesTest, AnInjectedWriteFaultFailsOneReplacementPartWay)
{
    const auto readText = [this](const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    writeText("save", "old");
    setReplaceFault(ENOSPC, 1, 2);
    EXPECT_TRUE(replaceFile(path("save"), "first", 5)) << "the calls to pass go through";
    errno = 0;
    EXPECT_FALSE(replaceFile(path("save"), "second", 6));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(readText("save"), "first");
    EXPECT_TRUE(replaceFile(path("save"), "third", 5)) << "the fault fires once";
    EXPECT_EQ(readText("save"), "third");

    setReplaceFault(ENOSPC);
    setReplaceFault(0);
    EXPECT_TRUE(replaceFile(path("save"), "fourth", 6)) << "an error number of 0 clears the fault";
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(listFolder(root.string(), entries));
    EXPECT_EQ(entries.size(), 1u);
}

// The injected faults fail the call they name on the paths they name, as the system would, whoever runs the test;
// every other call and path goes through.
TEST_F(HostFilesTest, InjectedFaultsFailTheNamedCallsOnTheNamedPaths)
{
    ASSERT_TRUE(makeFolder(path("Ann")));
    writeText("Ann/save", "0123456789");
    writeText("Ann/other", "other");
    writeText("save", "top");
    char buffer[16] = {};

    // An open fault fires the times asked; a relative name matches the end of a path after a "/".
    injectFileFault(FileCall::Open, "Ann/save", EACCES, 2);
    for (int i = 0; i < 2; ++i)
    {
        errno = 0;
        EXPECT_EQ(File::open(path("Ann/save"), "rb"), nullptr);
        EXPECT_EQ(errno, EACCES);
    }
    EXPECT_NE(File::open(path("Ann/save"), "rb"), nullptr);
    EXPECT_NE(File::open(path("save"), "rb"), nullptr) << "another path of the same last name";
    EXPECT_EQ(pathKind(path("Ann/save")), PathKind::RegularFile);

    // A read fault: the read transfers nothing and the file keeps the error; the next read goes on.
    injectFileFault(FileCall::Read, path("Ann/save"), EIO);
    auto file = File::open(path("Ann/save"), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->readError(), 0);
    EXPECT_EQ(file->read(buffer, 4), 0u);
    EXPECT_EQ(file->readError(), EIO);
    EXPECT_EQ(file->read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");

    // A folder that cannot be opened: neither listed nor any file beneath it opened, until cleared.
    injectFileFault(FileCall::Open, "Ann", EACCES, -1);
    std::vector<FolderEntry> entries;
    EXPECT_FALSE(listFolder(path("Ann"), entries));
    EXPECT_FALSE(canListFolder(path("Ann")));
    EXPECT_EQ(File::open(path("Ann/other"), "rb"), nullptr);
    EXPECT_EQ(File::open(path("Ann/other"), "rb"), nullptr);
    EXPECT_NE(File::open(path("save"), "rb"), nullptr);
    clearFileFaults();
    EXPECT_TRUE(listFolder(path("Ann"), entries));
    EXPECT_NE(File::open(path("Ann/other"), "rb"), nullptr);

    // A removal fault fires the times asked too, within a tree as on its own; a relative name matches there as well.
    injectFileFault(FileCall::Removal, "Ann/other", EBUSY, 2);
    errno = 0;
    EXPECT_FALSE(removeFile(path("Ann/other")));
    EXPECT_EQ(errno, EBUSY);
    EXPECT_FALSE(removeTree(path("Ann")));
    EXPECT_TRUE(fs::exists(path("Ann/other")));
    EXPECT_FALSE(fs::exists(path("Ann/save")));
    EXPECT_TRUE(removeTree(path("Ann")));
}

} // namespace
