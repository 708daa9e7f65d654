// Prints stratum::String in test failures as quoted text rather than as a list of characters.
#pragma once

#include <ostream>

#include "base/hstring.h"

namespace stratum
{
inline void PrintTo(const String& text, std::ostream* out)
{
    *out << '"' << static_cast<const std::string&>(text) << '"';
}
} // namespace stratum
