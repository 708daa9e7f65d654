// A locale whose decimal point is a comma, as a script's os.setlocale may give the process. It is made once per
// run with localedef in a temporary folder, found through LOCPATH; `scripts/setup` installs the sources it copies
// (the "locales" package). A machine that cannot make it fails the tests that need it: they never skip.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/base/TempFolder.h"

namespace tarn::test
{

// While one lives, LOCPATH finds the locale; afterwards the process is under "C" again and LOCPATH is unset.
class CommaLocale
{
public:
    static constexpr const char* kName = "tarn_comma";

    CommaLocale()
    {
        if (made(problem))
        {
            setenv("LOCPATH", folder().path().c_str(), 1);
        }
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Whether the locale was made; error() tells why not.
    bool ready() const { return problem.empty(); }
    const std::string& error() const { return problem; }

private:
    static TempFolder& folder()
    {
        static TempFolder made;
        return made;
    }

    static bool made(std::string& error)
    {
        static int status = -1;
        static std::string output;
        if (status == -1)
        {
            // The C locale with a comma for the decimal point and a full stop between thousands.
            std::string source;
            for (const char* category : {"CTYPE", "COLLATE", "MONETARY", "TIME", "MESSAGES"})
            {
                source += std::string("LC_") + category + "\ncopy \"POSIX\"\nEND LC_" + category + "\n";
            }
            for (const char* category : {"PAPER", "NAME", "ADDRESS", "TELEPHONE", "MEASUREMENT", "IDENTIFICATION"})
            {
                source += std::string("LC_") + category + "\ncopy \"en_US\"\nEND LC_" + category + "\n";
            }
            source += "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
            folder().write("comma.src", source);
            // -c: a localedef that only warns about the source still writes the locale, which is all the tests need.
            const std::string command = "localedef -c -i '" + folder().path("comma.src") + "' -f ANSI_X3.4-1968 '" +
                                        folder().path(kName) + "' 2>&1";
            FILE* pipe = popen(command.c_str(), "r");
            char buffer[256];
            while (pipe != nullptr && std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
            {
                output += buffer;
            }
            status = pipe == nullptr ? 127 : pclose(pipe);
            // Judged by what was written, not by the exit status, which also counts warnings.
            if (std::filesystem::exists(std::filesystem::path(folder().path(kName)) / "LC_NUMERIC"))
            {
                status = 0;
            }
        }
        if (status != 0)
        {
            error =
                "localedef could not make a comma-decimal locale (status " + std::to_string(status) + "): " + output;
        }
        return status == 0;
    }

    std::string problem;
};

} // namespace tarn::test
