// OS services and the CFG parser: sections, values and warnings; user data paths; clipboard and links.
#include "engine/vask.h"

#include <gtest/gtest.h>

#include "base/hexception.h"
#include "host/sys/Clipboard.h"
#include "host/sys/UrlOpener.h"
#include "tests/base/LogCapture.h"
#include "tests/engine/EngineFolders.h"

#include <memory>

using tarn::test::EngineFolders;
using tarn::test::LogCapture;

namespace
{

// Checks the CFG parser and the OS services that build user data paths, open links and fill the
// clipboard. Parser results are wrapped in a CategoryList, which turns them into one line of text
// for comparison and frees them at the end of the scope. The service tests swap in hooks or
// environment variables, so no browser or clipboard is touched, and they put the earlier hooks
// back before the captured locals go away.
struct CategoryList
{
    // Takes over the parser's list, so each result belongs in exactly one CategoryList and must
    // not be freed elsewhere.
    explicit CategoryList(harray<vask::CfgCategory*>* list) : list(list) {}
    ~CategoryList() { vask::destroyCfgCategories(list); }
    // "[name]suffix{key=value,...}" per category.
    stratum::String describe() const
    {
        stratum::String text;
        for (const vask::CfgCategory* category : *list)
        {
            text += "[" + category->name + "]" + category->suffix + "{";
            // Each value ends in a comma, the last one too, so an entry with empty key and value
            // still shows up as "=,".
            for (const auto& value : category->values)
                text += value.first + "=" + value.second + ",";
            text += "}";
        }
        return text;
    }
    harray<vask::CfgCategory*>* list;
};

TEST(CfgText, SectionsAndValues)
{
    const struct
    {
        const char* text;
        // A line splits at its first colon, so the URL keeps its own. Blanks around the whole line
        // go, but those after the colon stay: "k: v " gives " v". A line without a colon becomes
        // an entry with empty key and value, a repeated section stays a second category, and a
        // carriage return remains part of the value.
        const char* parsed;
    } cases[] = {
        {"[game]\nname:Tide\nurl:http://example.org/x", "[game]{name=Tide,url=http://example.org/x,}"},
        {"[game]:mac\nk:v", "[game]mac{k=v,}"},
        {"[game] : big\nk: v ", "[game] big{k= v,}"},
        {"  [a]  \n  k:v  \n\n# note\n[a]\nk:w", "[a]{k=v,}[a]{k=w,}"},
        {"[a]\nnothing here\nk:v", "[a]{=,k=v,}"},
        {"[a]\r\nk:v\r\n", "[a]{k=v\r,}"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        CategoryList categories(vask::parseCfgText(c.text));
        EXPECT_EQ(categories.describe(), c.parsed) << c.text;
    }
}

TEST(CfgText, MalformedLinesWarnAndParsingGoesOn)
{
    LogCapture log;
    // Neither "[broken" nor "[]" opens a category. The second k is warned about and the first
    // value, 1, stays. "[]x" does not close [ok] either, so m:3 still lands there.
    CategoryList categories(vask::parseCfgText("early:1\n[broken\n[]\n[ok]:s\nk:1\nk:2\n[]x\nm:3"));
    EXPECT_EQ(categories.describe(), "[ok]s{k=1,m=3,}");
    // The whole log is compared, so an extra warning fails the test as well.
    EXPECT_EQ(log.lines(), (harray<stratum::String>{
                               "[vask] WARNING: No CFG Category defined before line: early:1",
                               "[vask] WARNING: Malformed CFG Category in line: [broken",
                               "[vask] WARNING: Empty CFG Category not allowed in line: []",
                               "[vask] WARNING: Key 'k' in CFG Category '[ok]:s' defined more than once!",
                               "[vask] WARNING: Empty CFG Category not allowed in line: []x",
                           }));
}

TEST(CfgText, ResourceIsReadFromTheGameData)
{
    EngineFolders folders;
    // Written with carriage returns, which are gone from the value when it is read as a resource,
    // unlike in text passed straight to parseCfgText.
    folders.writeGame("games/tide/game.cfg", "[game]\r\nname:Tide\r\n");
    CategoryList categories(vask::parseCfgResource("games/tide/game.cfg"));
    EXPECT_EQ(categories.describe(), "[game]{name=Tide,}");
    // A missing resource throws instead of giving an empty list.
    EXPECT_THROW(vask::parseCfgResource("games/none/game.cfg"), stratum::_Exception);
}

TEST(UserDataPath, MethodsAndDataHomeFromTheEnvironment)
{
    EngineFolders folders;
    const std::string home = folders.folder.path("home");
    const struct
    {
        // Unset and relative values both fall back to .local/share below the home folder.
        const char* dataHome; // null: not set
        const char* user;
        // 0 appends the user name as it is, 2 leaves it out, and 6 appends it with characters
        // beyond ASCII folded to one letter each.
        int method;
        // The remainder is added to '@', which is 64: for ö, 64 + 12 = 76 is 'L', and a remainder
        // of 0 gives '@' itself. U+0080 comes out as the single byte 0x80, not as its two UTF-8
        // bytes.
        std::string expected;
    } cases[] = {
        {"/data", "ann", 0, "/data/Co/Prod/ann"},
        {"/data", "ann", 2, "/data/Co/Prod"},
        {"/data", "ann", 6, "/data/Co/Prod/ann"},
        {"/data", "j\xc3\xb6rg", 0, "/data/Co/Prod/j\xc3\xb6rg"},
        {"/data", "j\xc3\xb6rg", 6, "/data/Co/Prod/jLrg"},        // U+00F6: 246 % 26 = 12
        {"/data", "\xc4\x84\xe6\x97\xa5", 6, "/data/Co/Prod/@G"}, // 260 % 26 = 0, 26085 % 26 = 7
        {"/data", "\xc2\x80", 6, "/data/Co/Prod/\x80"},            // U+0080 is not folded
        {nullptr, "ann", 0, home + "/.local/share/Co/Prod/ann"},
        {"relative/data", "ann", 0, home + "/.local/share/Co/Prod/ann"},
    };
    for (const auto& c : cases)
    {
        if (c.dataHome)
            host::sys::setEnvironmentVariable("XDG_DATA_HOME", c.dataHome);
        else
            host::sys::unsetEnvironmentVariable("XDG_DATA_HOME");
        host::sys::setEnvironmentVariable("USER", c.user);
        EXPECT_EQ(vask::makeUserDataPath("Co", "Prod", c.method), c.expected) << c.user << " " << c.method;
    }
}

TEST(UserDataPath, FolderIsCreatedAndEndsInASlash)
{
    EngineFolders folders;
    const stratum::String folder = vask::getUserDataFolder("Co", "Prod", 0);
    // The user name player comes from EngineFolders, as this test sets none.
    EXPECT_EQ(folder, folders.folder.path("home/data/Co/Prod/player/"));
    EXPECT_TRUE(std::filesystem::is_directory(std::string(folder)));
    // Checked before and after the call, so the folder cannot have been there already.
    EXPECT_FALSE(std::filesystem::exists(folders.folder.path("home/data/Co/Other")));
    EXPECT_EQ(vask::makeUserDataPath("Co", "Other", 0), folders.folder.path("home/data/Co/Other/player"));
    EXPECT_FALSE(std::filesystem::exists(folders.folder.path("home/data/Co/Other"))) << "making the path creates nothing";
}

TEST(OsServices, OnlyWebAndMailLinksReachTheOpener)
{
    std::vector<std::string> opened;
    // The hook writes to a local by reference, so the previous one must be back before the test
    // returns. It accepts everything it gets, so each false below is openUrl's own refusal.
    host::sys::UrlOpenerHook previous = host::sys::setUrlOpenerHook(
        [&](const std::string& url)
        {
            opened.push_back(url);
            return true;
        });
    LogCapture log;
    const struct
    {
        const char* url;
        bool result;
    } cases[] = {
        {"http://example.org/", true},
        {"https://example.org/?q=1", true},
        {"mailto:help@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-http://example.org", false},
        {"https://example.org/\n--new-window", false},
    };
    // The last row begins like an allowed link and is refused for its line break alone.
    for (const auto& c : cases)
        EXPECT_EQ(vask::openUrl(c.url), c.result) << c.url;
    host::sys::setUrlOpenerHook(std::move(previous));
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org/", "https://example.org/?q=1",
                                                "mailto:help@example.org"}));
    EXPECT_TRUE(log.lines().contains("[vask] Opening URL: mailto:help@example.org"));
    // A line break inside an entry would let a URL pass for further log lines.
    for (const stratum::String& line : log.lines())
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a refused URL must not add log lines: " << line;
}

TEST(OsServices, ClipboardTakesTheTextThroughTheHook)
{
    std::string copied;
    host::sys::ClipboardHook previous = host::sys::setClipboardHook(
        [&](const std::string& text)
        {
            copied = text;
            // Refusing one particular text shows that copyToClipboard hands on the hook's answer
            // and does not simply report success.
            return text != "refused";
        });
    EXPECT_TRUE(vask::copyToClipboard("line one\nline two"));
    EXPECT_EQ(copied, "line one\nline two");
    EXPECT_FALSE(vask::copyToClipboard("refused"));
    host::sys::setClipboardHook(std::move(previous));
}

} // namespace
