// Facts about the machine and the user's settings: OS, processor, memory, locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::sys
{

struct OsVersion
{
    int major = 0;
    int minor = 0;
};

// The user's language and country, as named by the locale settings ("en", "US").
struct Locale
{
    std::string language;
    std::string country;
};

// "Linux".
std::string osName();
// The running kernel's version (major.minor); zeros when it cannot be read.
OsVersion osVersion();
// The running kernel's release as uname gives it ("6.1.0-18-amd64"); empty when it cannot be read.
std::string osRelease();
// The machine's architecture as the kernel names it ("x86_64", "aarch64", ...).
std::string architecture();
// Width of a pointer in bits for this build (64 on the usual machines).
int wordBits();
// Processors available to this process; at least 1.
int cpuCores();
// Installed physical memory in bytes; 0 when unknown.
std::uint64_t physicalMemoryBytes();
// The user's locale from LC_ALL, LC_MESSAGES or LANG (the first one set and not empty).
// False when none names a language (unset, "C" or "POSIX").
bool userLocale(Locale& locale);

// Reads "major.minor" from the start of a kernel release such as "6.1.0-18-amd64".
OsVersion parseKernelRelease(std::string_view release);
// Splits a locale name of the form language[_COUNTRY][.codeset][@modifier]. False for "C",
// "POSIX" and names without a language.
bool parseLocaleName(std::string_view name, Locale& locale);

} // namespace host::sys
