// Clipboard and URL opening: what reaches the hooks, and which links may leave the process at all.
#include "host/sys/Clipboard.h"
#include "host/sys/UrlOpener.h"

#include <gtest/gtest.h>

#include <vector>

using namespace host::sys;

// Replaces the clipboard and URL hooks with lambdas, so that nothing touches the real desktop, and
// checks both what the hooks are given and how their answer comes back. Setting a hook returns the
// one before it, which each test puts back at its end. The lambdas that record hold references to
// locals of the test, so they must not stay installed after it.
TEST(Clipboard, TextReachesTheHookAndItsAnswerIsTheResult)
{
    std::vector<std::string> seen;
    bool answer = true;
    ClipboardHook previous = setClipboardHook(
        [&](const std::string& text)
        {
            seen.push_back(text);
            return answer;
        });
    EXPECT_TRUE(setClipboardText("caf\xc3\xa9"));
    answer = false;
    // Empty text is still handed to the hook, as the second entry in seen shows.
    EXPECT_FALSE(setClipboardText(""));
    setClipboardHook(std::move(previous));
    EXPECT_EQ(seen, (std::vector<std::string>{"caf\xc3\xa9", ""}));
}

TEST(UrlOpener, OnlyWebAndMailLinksWithoutControlCharactersReachTheHook)
{
    // The scheme must stand at the very start, in upper or lower case, and web links need the full
    // "://". A space is accepted, but a tab, line break or DEL anywhere refuses the link.
    const struct
    {
        const char* url;
        bool opens;
    } cases[] = {
        {"http://example.org/", true},
        {"https://example.org/a?b=c d", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-http://example.org", false},
        {"--help", false},
        {"http://example.org/\n--other", false},
        {"http://example.org/\r", false},
        {"https://exa\tmple.org", false},
        {"http://example.org/\x7f", false},
        {"httpx://example.org", false},
        {"http:/example.org", false},
        {"", false},
        {"/usr/bin/xterm", false},
    };
    std::vector<std::string> opened;
    UrlOpenerHook previous = setUrlOpenerHook(
        [&](const std::string& url)
        {
            opened.push_back(url);
            return true;
        });
    std::vector<std::string> expected;
    for (const auto& c : cases)
    {
        EXPECT_EQ(openUrl(c.url), c.opens) << c.url;
        EXPECT_EQ(isOpenableUrl(c.url), c.opens) << c.url;
        if (c.opens)
        {
            expected.push_back(c.url);
        }
    }
    setUrlOpenerHook(std::move(previous));
    // Equal lists show that refused links never got to the hook, and that isOpenableUrl only
    // judges: had it called the hook too, each accepted link would appear twice.
    EXPECT_EQ(opened, expected);
}

TEST(UrlOpener, TheHookAnswerIsTheResult)
{
    UrlOpenerHook previous = setUrlOpenerHook([](const std::string&) { return false; });
    EXPECT_FALSE(openUrl("https://example.org"));
    setUrlOpenerHook(std::move(previous));
}
