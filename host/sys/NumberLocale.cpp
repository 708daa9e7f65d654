// Thread locales through uselocale: setlocale changes only the process's locale, which a thread under a locale
// object of its own does not see.
#include "host/sys/NumberLocale.h"

#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace host::sys
{

namespace
{

locale_t classicLocale()
{
    // Made once and kept for the process: threads may still use it while static objects are destroyed.
    static const locale_t classic = []
    {
        const locale_t made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (made == static_cast<locale_t>(nullptr))
        {
            // The C locale is built into the C library; without it no number could be read the same way twice.
            std::fputs("host: the C locale cannot be made\n", stderr);
            std::abort();
        }
        return made;
    }();
    return classic;
}

} // namespace

ThreadLocale::ThreadLocale(void* locale) : previous(uselocale(static_cast<locale_t>(locale))) {}

ThreadLocale::~ThreadLocale()
{
    uselocale(static_cast<locale_t>(previous));
}

ClassicLocale::ClassicLocale() : ThreadLocale(classicLocale()) {}

ProcessLocale::ProcessLocale() : ThreadLocale(LC_GLOBAL_LOCALE) {}

void useClassicLocale()
{
    uselocale(classicLocale());
}

} // namespace host::sys
