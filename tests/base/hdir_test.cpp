// Tests of Path text rules, Directory on a temporary folder and ResourceDirectory listings.
#include "base/hdir.h"
#include "base/hrdir.h"
#include "base/hresource.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

using stratum::Directory;
using stratum::Path;
using stratum::ResourceDirectory;
using stratum::String;

namespace
{

// Checks path rules as tables of input and expected text, then runs directory operations on real
// folders. Those tests share a fixture that owns a temporary folder and turns short names into
// absolute paths; the resource tests extend it by pointing the resource working directory at that
// folder and restoring the old one afterwards. Symbolic links are planted to show where an
// operation follows them, as in listings and containment checks, and where it must not, as in
// removal. Listings are copied into plain string vectors for comparison.
std::vector<std::string> plain(const harray<String>& strings)
{
    return std::vector<std::string>(strings.begin(), strings.end());
}

using Names = std::vector<std::string>;

TEST(PathTest, NormaliseTable)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // A ".." cancels the segment before it, and in a relative path one with nothing left to cancel
    // is kept: in "a/../../b" the first takes a and the second stays, giving "../b". A path that
    // cancels out completely becomes ".". Two leading backslashes survive as they are, whereas two
    // leading slashes shrink to one.
    const Case cases[] = {
        {"a\\b\\..\\x", "a/x"},
        {"./a/./b/", "a/b"},
        {"../a", "../a"},
        {"a/../../b", "../b"},
        {"../../a", "../../a"},
        {"a//b", "a/b"},
        {"a/b/", "a/b"},
        {"\\\\srv\\share", "\\\\srv/share"},
        {"", ""},
        {".", "."},
        {"./", "."},
        {"a/..", "."},
        // A leading "/" is an absolute path: one "/" is kept, and ".." cannot climb above it.
        {"/abs/x", "/abs/x"},
        {"//abs//x/", "/abs/x"},
        {"\\abs\\x", "/abs/x"},
        {"/", "/"},
        {"/..", "/"},
        {"/a/../../b", "/b"},
        {"/./a/.", "/a"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Path::normalise(c.path), c.expected) << "normalise '" << c.path << "'";
    }
}

TEST(PathTest, UnifySeparators)
{
    EXPECT_EQ(Path::unifySeparators("a\\\\b//c"), "a/b/c");
    EXPECT_EQ(Path::unifySeparators("///x"), "/x");
    // Only the leading pair of backslashes is kept; the same pair further on becomes a single
    // slash.
    EXPECT_EQ(Path::unifySeparators("\\\\srv\\\\share"), "\\\\srv/share");
    // The collapse is bounded but still finishes long runs.
    EXPECT_EQ(Path::unifySeparators("a" + String(std::string(5000, '/')) + "b"), "a/b");
}

TEST(PathTest, JoinTable)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* expected;
    };
    // One slash ends up at the seam however many the two sides bring. An empty left side adds
    // none, so "b" stays relative, while an empty right side still leaves "a/". Joining does not
    // normalise, so "./x" keeps its dot.
    const Case cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a/", "/b", "a/b"}, {"", "b", "b"},
        {"", "/b", "/b"},  {"", "", ""},       {"/", "b", "/b"},   {"a", "", "a/"},     {".", "x", "./x"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Path::join(c.a, c.b), c.expected) << "join '" << c.a << "' '" << c.b << "'";
    }
    // The third argument decides whether separators inside the two parts are unified; with false
    // only the seam is handled.
    EXPECT_EQ(Path::join("a\\\\b", "c//d", true), "a/b/c/d");
    EXPECT_EQ(Path::join("a\\\\b", "c//d", false), "a\\\\b/c//d");
}

TEST(PathTest, SegmentsAndJoinAllAreInverse)
{
    // The root is a segment of its own, which lets joining restore an absolute path.
    EXPECT_EQ(plain(Path::splitSegments("/a/b")), (Names{"/", "a", "b"}));
    EXPECT_EQ(plain(Path::splitSegments("a\\b/")), (Names{"a", "b"}));
    // An empty path gives one empty segment, not an empty list.
    EXPECT_EQ(plain(Path::splitSegments("")), (Names{""}));
    EXPECT_EQ(plain(Path::splitSegments("/")), (Names{"/"}));
    // The round trip holds for these paths because they are already in unified form. "a\b/" would
    // come back as "a/b", having lost its backslash and its trailing slash.
    for (const char* path : {"/a/b", "a/b", "/", "x", "../x/y", "\\\\srv/share"})
    {
        EXPECT_EQ(Path::joinAll(Path::splitSegments(path)), path);
    }
    EXPECT_EQ(Path::joinAll(harray<String>()), "");
}

TEST(PathTest, PartsOfAPath)
{
    struct Case
    {
        const char* path;
        const char* directory;
        const char* fileName;
        const char* extension;
        const char* withoutExtension;
    };
    // Only the last dot of the last segment starts an extension, so "b.tar.gz" gives "gz" and the
    // dot in "dir.d/file" does not count. The folder and file name ignore a trailing slash, but
    // removing the extension returns a path that has none exactly as given, backslashes included.
    const Case cases[] = {
        {"a/b/x.txt", "a/b", "x.txt", "txt", "a/b/x"},
        {"x.txt", ".", "x.txt", "txt", "x"},
        {"a/b/", "a", "b", "", "a/b/"},
        {"a/b.tar.gz", "a", "b.tar.gz", "gz", "a/b.tar"},
        {"dir.d/file", "dir.d", "file", "", "dir.d/file"},
        {"/x.png", "/", "x.png", "png", "/x"},
        {"/usr/share/a", "/usr/share", "a", "", "/usr/share/a"},
        {"", ".", "", "", ""},
        {"..\\src\\stream", "../src", "stream", "", "..\\src\\stream"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Path::directoryOf(c.path), c.directory) << c.path;
        EXPECT_EQ(Path::fileNameOf(c.path), c.fileName) << c.path;
        EXPECT_EQ(Path::extensionOf(c.path), c.extension) << c.path;
        EXPECT_EQ(Path::withoutExtension(c.path), c.withoutExtension) << c.path;
    }
}

TEST(PathTest, PrefixAll)
{
    harray<String> names;
    names.push_back("x");
    names.push_back("y.txt");
    Path::prefixAll("", names);
    EXPECT_EQ(plain(names), (Names{"x", "y.txt"}));
    // The prefix is put in front as plain text with no separator added, so it has to bring its own
    // slash.
    Path::prefixAll("data/", names);
    EXPECT_EQ(plain(names), (Names{"data/x", "data/y.txt"}));
}

class DirectoryTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so every test starts with an empty
    // folder of its own.
    tarn::test::TempFolder temp;
    String at(const std::string& name = "") const { return String(temp.path(name)); }
};

TEST_F(DirectoryTest, CreatesMissingLevels)
{
    temp.makeFolder("a");
    EXPECT_TRUE(Directory::create(at("a/b/z")));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path("a/b/z")));
    // The result tells whether something was created, so a folder that is already there gives
    // false.
    EXPECT_FALSE(Directory::create(at("a/b/z")));
    EXPECT_FALSE(Directory::create(""));
    // Unnormalised input is normalised first.
    EXPECT_TRUE(Directory::create(at("a") + "\\c\\.\\d\\..\\e"));
    // The "." drops out and ".." takes d with it, which leaves a/c/e.
    EXPECT_TRUE(std::filesystem::is_directory(temp.path("a/c/e")));
}

TEST(PathTest, ConfinedNames)
{
    struct Case
    {
        String name;
        bool confined;
    };
    // Dots matter only as a whole segment, so "..x/y.." passes. "a/.." is refused because it names
    // the folder itself, and a backslash or a zero byte is refused anywhere. The explicit length 3
    // keeps the zero byte in the last name.
    const Case cases[] = {
        {"notes.txt", true},  {"a/b/c.txt", true},      {"a/./b", true}, {"..x/y..", true},
        {"", false},          {"/etc/hostname", false}, {"..", false},   {"../x", false},
        {"a/../../x", false}, {"a/..", false},          {"a\\b", false}, {String("a\0b", 3), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Path::isConfinedName(c.name), c.confined) << "'" << c.name << "'";
    }
}

TEST_F(DirectoryTest, LiesInsideResolvesLinksOfWhatExists)
{
    temp.makeFolder("box/sub");
    temp.makeFolder("outside");
    // One link leads out of the box and the other stays within it, so the text of the path alone
    // cannot decide.
    std::filesystem::create_directory_symlink(temp.path("outside"), temp.path("box/away"));
    std::filesystem::create_directory_symlink(temp.path("box/sub"), temp.path("box/near"));
    // A route into the box from outside it.
    std::filesystem::create_directory_symlink(temp.path("box"), temp.path("outside/back"));
    struct Case
    {
        const char* path;
        bool inside;
        // The name nameInside gives: the resolved path relative to the box.
        const char* name;
    };
    // Links in the existing part are resolved and the rest is appended: "box/near/file.txt"
    // becomes "sub/file.txt" though no such file exists. The box does not lie inside itself, and
    // "boxed" merely shares its first letters.
    for (const Case& c : {
             Case{"box/sub", true, "sub"},
             Case{"box/new/file.txt", true, "new/file.txt"},
             Case{"box/near/file.txt", true, "sub/file.txt"},
             Case{"box/./sub/../new.txt", true, "new.txt"},
             Case{"outside/back/sub/x.txt", true, "sub/x.txt"},
             Case{"box/away/file.txt", false, ""},
             Case{"box/away/new/file.txt", false, ""},
             Case{"box", false, ""},
             Case{"boxed/file.txt", false, ""},
             Case{"box/../outside/file.txt", false, ""},
         })
    {
        EXPECT_EQ(Path::liesInside(at("box"), at(c.path)), c.inside) << c.path;
        String name = "stale";
        // True means that the paths could be resolved, not that the path is inside. For an outside
        // path the call succeeds and replaces the stale name with an empty one.
        EXPECT_TRUE(Path::nameInside(at("box"), at(c.path), name)) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
    // The root already ends in a slash, so a prefix check that appended another would find nothing
    // beneath it.
    EXPECT_TRUE(Path::liesInside("/", at("box")));
    // A link to itself cannot be resolved: neither inside nor outside, and the caller is told so, for the path and
    // for the folder alike.
    std::filesystem::create_symlink(temp.path("box/loop"), temp.path("box/loop"));
    for (const auto& [folder, path] : {std::pair{"box", "box/loop/file.txt"}, std::pair{"box/loop/in", "box/sub"}})
    {
        String name = "stale";
        EXPECT_FALSE(Path::nameInside(at(folder), at(path), name)) << folder << " " << path;
        EXPECT_EQ(name, "") << folder << " " << path;
        EXPECT_FALSE(Path::liesInside(at(folder), at(path))) << folder << " " << path;
    }
}

TEST_F(DirectoryTest, CreateFailsUnderAFile)
{
    temp.write("file", "x");
    // A plain file stands where a folder level is needed, so nothing can be created below it.
    EXPECT_FALSE(Directory::create(at("file/sub")));
}

TEST_F(DirectoryTest, ListingsAreSortedAndSplitByKind)
{
    temp.write("beta.txt", "x");
    temp.write("Alpha.txt", "x");
    temp.makeFolder("Zed");
    temp.makeFolder("cave");
    std::filesystem::create_directory_symlink(temp.path("cave"), temp.path("Den"));
    std::filesystem::create_symlink(temp.path("nothing"), temp.path("dangling"));

    // The order ignores case: by byte value "Den" and "Zed" would come before "beta.txt". The
    // dangling link is listed here but in neither of the lists below, since its target is neither
    // a folder nor a file.
    EXPECT_EQ(plain(Directory::entries(at())), (Names{"Alpha.txt", "beta.txt", "cave", "dangling", "Den", "Zed"}));
    // A link to a folder counts as a folder, so Den is included.
    EXPECT_EQ(plain(Directory::directories(at())), (Names{"cave", "Den", "Zed"}));
    EXPECT_EQ(plain(Directory::files(at())), (Names{"Alpha.txt", "beta.txt"}));
}

TEST_F(DirectoryTest, MissingAndEmptyFoldersListNothing)
{
    temp.makeFolder("empty");
    EXPECT_TRUE(Directory::entries(at("empty")).empty());
    EXPECT_TRUE(Directory::entries(at("missing")).empty());
    EXPECT_TRUE(Directory::directories(at("missing")).empty());
    EXPECT_TRUE(Directory::files(at("missing")).empty());
    temp.write("plain", "x");
    // Listing a plain file gives an empty result, just as a missing folder does.
    EXPECT_TRUE(Directory::entries(at("plain")).empty());
}

TEST_F(DirectoryTest, ExistsWithAndWithoutCase)
{
    temp.makeFolder("Data/Sub");
    temp.write("file", "x");
    EXPECT_TRUE(Directory::exists(at("Data/Sub")));
    // By default a difference in case fails at either level.
    EXPECT_FALSE(Directory::exists(at("data/Sub")));
    EXPECT_FALSE(Directory::exists(at("Data/sub")));
    EXPECT_TRUE(Directory::exists(at("Data/sub"), false));
    EXPECT_FALSE(Directory::exists(at("data/sub"), false)); // only the last level is matched loosely
    EXPECT_FALSE(Directory::exists(at("file")));
    EXPECT_FALSE(Directory::exists(at("missing"), false));
    EXPECT_FALSE(Directory::exists(""));
}

TEST_F(DirectoryTest, RemoveTakesEverythingButFollowsNoLink)
{
    temp.write("outside/keep.txt", "keep");
    temp.write("tree/a/b/deep.txt", "x");
    temp.write("tree/top.txt", "x");
    // Both links lead out of the tree: removal has to delete the links themselves and leave their
    // targets alone.
    std::filesystem::create_directory_symlink(temp.path("outside"), temp.path("tree/a/linked"));
    std::filesystem::create_symlink(temp.path("outside/keep.txt"), temp.path("tree/keep-link"));

    EXPECT_TRUE(Directory::remove(at("tree")));
    EXPECT_FALSE(temp.exists("tree"));
    EXPECT_EQ(temp.read("outside/keep.txt"), "keep");
    // Nothing is left to remove the second time, which gives false, as does an empty path.
    EXPECT_FALSE(Directory::remove(at("tree")));
    EXPECT_FALSE(Directory::remove(""));
}

TEST_F(DirectoryTest, RemovingALinkedFolderRemovesTheLink)
{
    temp.write("outside/keep.txt", "keep");
    std::filesystem::create_directory_symlink(temp.path("outside"), temp.path("link"));
    EXPECT_TRUE(Directory::remove(at("link")));
    // The check does not follow links, so a link left behind would be noticed.
    EXPECT_FALSE(temp.exists("link"));
    EXPECT_EQ(temp.read("outside/keep.txt"), "keep");
}

TEST_F(DirectoryTest, ClearKeepsTheFolder)
{
    temp.makeFolder("empty");
    // True means that something was removed. An empty folder gives false, and so does a missing
    // one below, so the result does not tell the two apart.
    EXPECT_FALSE(Directory::clear(at("empty")));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path("empty")));

    temp.write("full/x.txt", "x");
    temp.write("full/sub/y.txt", "y");
    temp.write("outside/keep.txt", "keep");
    std::filesystem::create_directory_symlink(temp.path("outside"), temp.path("full/link"));
    EXPECT_TRUE(Directory::clear(at("full")));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path("full")));
    EXPECT_TRUE(std::filesystem::is_empty(temp.path("full")));
    EXPECT_EQ(temp.read("outside/keep.txt"), "keep");
    EXPECT_FALSE(Directory::clear(at("missing")));
}

// Redirects the shared resource working directory to the temporary folder for the length of one
// test. GoogleTest calls TearDown before it destroys the fixture, so the old directory is back in
// place before the folder is deleted, even after a failed assertion.
class ResourceDirectoryTest : public DirectoryTest
{
protected:
    void SetUp() override
    {
        // Must be read before the next line overwrites it.
        previous = stratum::Resource::getWorkingDirectory();
        stratum::Resource::setWorkingDirectory(at());
    }
    void TearDown() override { stratum::Resource::setWorkingDirectory(previous); }
    String previous;
};

TEST_F(ResourceDirectoryTest, ListsSubFoldersThenFiles)
{
    temp.write("data/y.txt", "y");
    temp.write("data/a.txt", "a");
    temp.makeFolder("data/x");
    // Sub-folders come first and each group is sorted by itself, so x precedes a.txt, unlike in
    // the mixed order of the plain directory listing.
    EXPECT_EQ(plain(ResourceDirectory::entries("data")), (Names{"x", "a.txt", "y.txt"}));
    EXPECT_EQ(plain(ResourceDirectory::entries("data", true)), (Names{"data/x", "data/a.txt", "data/y.txt"}));
    EXPECT_EQ(plain(ResourceDirectory::directories("data", true)), (Names{"data/x"}));
    // The prefix is the name as given, not normalised.
    EXPECT_EQ(plain(ResourceDirectory::files("./data/", true)), (Names{"./data/a.txt", "./data/y.txt"}));
    EXPECT_TRUE(ResourceDirectory::files("nothing", true).empty());
}

TEST_F(ResourceDirectoryTest, Exists)
{
    temp.makeFolder("Data");
    EXPECT_TRUE(ResourceDirectory::exists("Data"));
    EXPECT_FALSE(ResourceDirectory::exists("data"));
    EXPECT_TRUE(ResourceDirectory::exists("data", false));
    EXPECT_FALSE(ResourceDirectory::exists("missing"));
    // The working directory now names a folder that does not exist, yet the three spellings of the
    // resource root must still be reported as existing.
    stratum::Resource::setWorkingDirectory(at("nowhere"));
    EXPECT_TRUE(ResourceDirectory::exists(""));
    EXPECT_TRUE(ResourceDirectory::exists("."));
    EXPECT_TRUE(ResourceDirectory::exists("./"));
}

} // namespace
