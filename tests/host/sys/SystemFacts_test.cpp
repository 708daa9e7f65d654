// Tests of the system facts and the parsers behind them.
#include "host/sys/Environment.h"
#include "host/sys/SystemFacts.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace
{

namespace sys = host::sys;

// Checks the facts in three ways. The parsers get fixed texts, so their results do not depend on
// the machine; the user locale is read through environment variables the test sets itself; the
// last test asks the running system and can only check bounds, a few fixed values and agreement
// between the facts.
TEST(SystemFacts, KernelReleaseParsing)
{
    struct Case
    {
        const char* release;
        int major;
        int minor;
    };
    // A number ends at the first character that is no digit, so "4.19-rc1" gives 4 and 19. A part
    // that is missing or does not start with a digit counts as 0: "3.x" gives 3 and 0.
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1}, {"5.15.0", 5, 15}, {"4.19-rc1", 4, 19}, {"7", 7, 0}, {"3.x", 3, 0}, {"", 0, 0},
        {"linux", 0, 0},
    };
    for (const Case& c : cases)
    {
        sys::OsVersion version = sys::parseKernelRelease(c.release);
        EXPECT_EQ(version.major, c.major) << c.release;
        EXPECT_EQ(version.minor, c.minor) << c.release;
    }
}

TEST(SystemFacts, LocaleNameParsing)
{
    struct Case
    {
        const char* name;
        bool ok;
        const char* language;
        const char* country;
    };
    // The codeset after the dot and the modifier after the at sign are dropped, and the country
    // may be absent. "C" and "POSIX" name no language and are refused, with or without a codeset;
    // so is "en_U5", whose country holds a digit.
    const Case cases[] = {
        {"en_US.UTF-8", true, "en", "US"},
        {"de_DE@euro", true, "de", "DE"},
        {"pt_BR.utf8@latin", true, "pt", "BR"},
        {"fr", true, "fr", ""},
        {"ja.UTF-8", true, "ja", ""},
        {"C", false, "", ""},
        {"C.UTF-8", false, "", ""},
        {"POSIX", false, "", ""},
        {"", false, "", ""},
        {"_US", false, "", ""},
        {"en_U5", false, "", ""},
    };
    for (const Case& c : cases)
    {
        // Filled beforehand so that a refused name can be seen to leave the language as it was.
        sys::Locale locale{"untouched", "untouched"};
        EXPECT_EQ(sys::parseLocaleName(c.name, locale), c.ok) << c.name;
        if (c.ok)
        {
            EXPECT_EQ(locale.language, c.language) << c.name;
            EXPECT_EQ(locale.country, c.country) << c.name;
        }
        else
        {
            EXPECT_EQ(locale.language, "untouched") << c.name;
        }
    }
}

TEST(SystemFacts, UserLocaleTakesTheFirstSetVariable)
{
    // The optional keeps an unset variable apart from an empty one, so that each can be restored
    // exactly.
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        saved[name] = sys::environmentVariable(name);
    }
    struct Case
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        bool ok;
        const char* language;
    };
    // An empty variable is passed over: with LC_ALL empty, "fr_FR" from LC_MESSAGES wins. "C" in
    // LC_ALL counts as set and ends the search, so the result is a failure although "fr_FR" comes
    // next.
    const Case cases[] = {
        {"de_DE.UTF-8", "fr_FR", "it_IT", true, "de"}, {"", "fr_FR", "it_IT", true, "fr"},
        {nullptr, nullptr, "it_IT", true, "it"},       {"C", "fr_FR", "it_IT", false, ""},
        {nullptr, nullptr, nullptr, false, ""},
    };
    for (const Case& c : cases)
    {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        for (int i = 0; i < 3; ++i)
        {
            // Null in the table means unset, while an empty text is really set to empty.
            if (values[i])
            {
                sys::setEnvironmentVariable(names[i], values[i]);
            }
            else
            {
                sys::unsetEnvironmentVariable(names[i]);
            }
        }
        sys::Locale locale;
        EXPECT_EQ(sys::userLocale(locale), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(locale.language, c.language);
        }
    }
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

TEST(SystemFacts, DescribeThisMachine)
{
    EXPECT_EQ(sys::osName(), "Linux");
    EXPECT_GE(sys::osVersion().major, 2);
    // The release is the text the version is read from.
    const sys::OsVersion fromRelease = sys::parseKernelRelease(sys::osRelease());
    EXPECT_EQ(fromRelease.major, sys::osVersion().major);
    EXPECT_EQ(fromRelease.minor, sys::osVersion().minor);
    EXPECT_NE(sys::architecture(), "");
    EXPECT_NE(sys::architecture(), "x86");
    EXPECT_EQ(sys::wordBits(), 64);
    EXPECT_GE(sys::cpuCores(), 1);
    // The bound is 64 MiB, 67108864 bytes; the 64-bit constant matches a size that may exceed 32
    // bits.
    EXPECT_GT(sys::physicalMemoryBytes(), 64ull << 20);
}

} // namespace
