// Tests of environment variables and the special folders.
#include "host/sys/Environment.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace
{

namespace sys = host::sys;

// Saves the variables a test changes and puts them back afterwards.
class EnvironmentTest : public ::testing::Test
{
protected:
    // Runs before each test, so the values saved are those from before any change.
    void SetUp() override
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "TMPDIR", "XDG_RUNTIME_DIR", "TARN_TEST_VARIABLE"})
        {
            saved[name] = sys::environmentVariable(name);
        }
    }
    // A variable that was unset is removed again rather than set to an empty string, since the two
    // read back differently.
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
        {
            if (value)
            {
                sys::setEnvironmentVariable(name, *value);
            }
            else
            {
                sys::unsetEnvironmentVariable(name);
            }
        }
    }
    // A null value removes the variable. A failed ASSERT here leaves only this helper; the calling
    // test goes on, with the failure recorded.
    void set(const char* name, const char* value)
    {
        if (value)
        {
            ASSERT_TRUE(sys::setEnvironmentVariable(name, value));
        }
        else
        {
            ASSERT_TRUE(sys::unsetEnvironmentVariable(name));
        }
    }

    // An empty optional means the variable was not set at all.
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(EnvironmentTest, VariablesAreSetReadAndRemoved)
{
    set("TARN_TEST_VARIABLE", nullptr);
    EXPECT_FALSE(sys::environmentVariable("TARN_TEST_VARIABLE").has_value());
    set("TARN_TEST_VARIABLE", "");
    EXPECT_EQ(sys::environmentVariable("TARN_TEST_VARIABLE"), std::optional<std::string>(""));
    set("TARN_TEST_VARIABLE", "caf\xC3\xA9");
    EXPECT_EQ(sys::environmentVariable("TARN_TEST_VARIABLE"), std::optional<std::string>("caf\xC3\xA9"));
    // The name ends at the first "=" in an environment entry, so a name containing one is refused.
    EXPECT_FALSE(sys::setEnvironmentVariable("BAD=NAME", "x"));
}

TEST_F(EnvironmentTest, UserDataFolderFollowsXdgThenHome)
{
    struct Case
    {
        const char* home;
        const char* xdgDataHome;
        const char* expected;
    };
    // XDG_DATA_HOME counts only when it is an absolute path; unset, empty or relative, it gives
    // way to .local/share under HOME. A trailing slash is dropped, and a HOME of "/" must not lead
    // to a double slash.
    const Case cases[] = {
        {"/home/ann", "/data/ann", "/data/ann"},
        {"/home/ann", "/data/ann/", "/data/ann"},
        {"/home/ann", nullptr, "/home/ann/.local/share"},
        {"/home/ann", "", "/home/ann/.local/share"},
        {"/home/ann/", "relative/share", "/home/ann/.local/share"},
        {"/", nullptr, "/.local/share"},
    };
    for (const Case& c : cases)
    {
        set("HOME", c.home);
        set("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(sys::userDataFolder(), c.expected)
            << "HOME=" << c.home << " XDG_DATA_HOME=" << (c.xdgDataHome ? c.xdgDataHome : "(unset)");
    }
}

TEST_F(EnvironmentTest, HomeFallsBackToTheAccountWhenUnsetOrRelative)
{
    set("HOME", "/tmp/somebody");
    EXPECT_EQ(sys::homeFolder(), "/tmp/somebody");
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // let it be deduced.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative"})
    {
        set("HOME", home);
        std::string folder = sys::homeFolder();
        ASSERT_FALSE(folder.empty());
        // The account's folder differs between machines, so only its being an absolute path is
        // checked.
        EXPECT_EQ(folder[0], '/');
    }
}

TEST_F(EnvironmentTest, TempAndRuntimeFolders)
{
    set("TMPDIR", nullptr);
    set("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(sys::tempFolder(), "/tmp");
    // With XDG_RUNTIME_DIR unset the runtime folder is the temporary one, so it follows TMPDIR
    // below.
    EXPECT_EQ(sys::runtimeFolder(), "/tmp");
    set("TMPDIR", "/var/tmp/");
    EXPECT_EQ(sys::tempFolder(), "/var/tmp");
    EXPECT_EQ(sys::runtimeFolder(), "/var/tmp");
    set("TMPDIR", "scratch");
    // A relative TMPDIR is ignored, as if it were unset.
    EXPECT_EQ(sys::tempFolder(), "/tmp");
    set("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(sys::runtimeFolder(), "/run/user/1000");
}

} // namespace
