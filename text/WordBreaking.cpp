// Closing punctuation and ideograph ranges for word breaking.
#include "text/WordBreaking.h"

#include <algorithm>
#include <iterator>

namespace scrib
{

namespace
{

// Sorted, so it can be searched.
constexpr unsigned int closingPunctuation[] = {
    0x2015, 0x2025, 0x2026, 0x3000, 0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F,
    0x3011, 0x3015, 0x3017, 0x3019, 0x301B, 0x301C, 0x30FB, 0x30FC, 0x4E00, 0xFF01,
    0xFF09, 0xFF0C, 0xFF1A, 0xFF1E, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60, 0xFF63,
};

// Both ends belong to the range: {0x3040, 0x309F} covers 0x309F itself.
struct Range
{
    unsigned int first;
    unsigned int last;
};

constexpr Range ideographs[] = {
    {0x3040, 0x309F}, {0x30A0, 0x30FF},   {0x3400, 0x4DFF},   {0x4E00, 0x9FFF},
    {0xF900, 0xFAFF}, {0x20000, 0x2A6DF}, {0x2F800, 0x2FA1F},
};

} // namespace

bool isClosingPunctuation(unsigned int code)
{
    // The search halves the table at each step, so a new code must be inserted at its ascending
    // place, not appended.
    return std::binary_search(std::begin(closingPunctuation), std::end(closingPunctuation), code);
}

// A code can satisfy both tests: 0x30FC is closing punctuation and lies in the second range here,
// so the order in which a caller asks matters.
bool isIdeograph(unsigned int code)
{
    for (const Range& range : ideographs)
    {
        if (code >= range.first && code <= range.last)
        {
            return true;
        }
    }
    return false;
}

} // namespace scrib
