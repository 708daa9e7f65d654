// System facts from uname, sysconf and the locale variables.
#include "host/sys/SystemFacts.h"

#include "host/sys/Environment.h"

#include <cctype>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace host::sys
{

namespace
{

// Reads a decimal number at pos; -1 when there is none.
int readNumber(std::string_view text, std::size_t& pos)
{
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos])))
    {
        return -1;
    }
    int value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
    {
        // Growth stops once the value reaches 100000, so it can't overflow an int: "1234567"
        // yields 123456. The remaining digits are still consumed, which leaves pos just past the
        // whole number for the caller.
        if (value < 100000)
        {
            value = value * 10 + (text[pos] - '0');
        }
        ++pos;
    }
    return value;
}

bool isLetters(std::string_view text)
{
    // Without this an empty text would pass the loop, and parseLocaleName would accept "_US" as
    // having a language.
    if (text.empty())
    {
        return false;
    }
    for (char c : text)
    {
        if (!std::isalpha(static_cast<unsigned char>(c)))
        {
            return false;
        }
    }
    return true;
}

} // namespace

std::string osName()
{
    return "Linux";
}

OsVersion osVersion()
{
    utsname names{};
    if (uname(&names) != 0)
    {
        return {};
    }
    return parseKernelRelease(names.release);
}

std::string osRelease()
{
    utsname names{};
    if (uname(&names) != 0)
    {
        return {};
    }
    return names.release;
}

std::string architecture()
{
    utsname names{};
    if (uname(&names) != 0 || names.machine[0] == '\0')
    {
        return "unknown";
    }
    return names.machine;
}

int wordBits()
{
    return static_cast<int>(sizeof(void*) * 8);
}

int cpuCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts only the processors the caller may run on: pinned to 2 of 8, it
    // gives 2. When the call fails, the count of online processors stands in.
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        int count = CPU_COUNT(&set);
        if (count > 0)
        {
            return count;
        }
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

std::uint64_t physicalMemoryBytes()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
    {
        return 0;
    }
    // Both factors are widened first, since the product can exceed a 32-bit long.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

bool userLocale(Locale& locale)
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        auto value = environmentVariable(variable);
        if (value && !value->empty())
        {
            // The first non-empty variable decides, even when it doesn't parse: LC_ALL=C gives
            // false although LANG names a language.
            return parseLocaleName(*value, locale);
        }
    }
    return false;
}

OsVersion parseKernelRelease(std::string_view release)
{
    std::size_t pos = 0;
    // For "6.1.0-18-amd64" this reads 6 and leaves pos on the dot; the minor number is then 1 and
    // the rest is ignored.
    int major = readNumber(release, pos);
    if (major < 0)
    {
        return {};
    }
    int minor = 0;
    if (pos < release.size() && release[pos] == '.')
    {
        ++pos;
        minor = readNumber(release, pos);
        // A dot with no digit after it, as in "6.", counts as minor 0 and keeps the major number.
        if (minor < 0)
        {
            minor = 0;
        }
    }
    return {major, minor};
}

bool parseLocaleName(std::string_view name, Locale& locale)
{
    // "de_DE.UTF-8@euro" is cut to "de_DE", then split at index 2 into "de" and "DE".
    std::string_view base = name.substr(0, name.find_first_of(".@"));
    std::size_t split = base.find('_');
    std::string_view language = base.substr(0, split);
    // With no underscore, split + 1 would wrap to 0 and repeat the language as the country.
    std::string_view country = split == std::string_view::npos ? std::string_view() : base.substr(split + 1);
    // An empty country is accepted, and on failure locale keeps its old contents.
    if (!isLetters(language) || language == "C" || language == "POSIX" || (!country.empty() && !isLetters(country)))
    {
        return false;
    }
    locale.language = std::string(language);
    locale.country = std::string(country);
    return true;
}

} // namespace host::sys
