// The bytes of the font file the "debug" font is made from, built into the program so the overlay and the script
// error screen have their font whatever the game ships.
#pragma once

#include <cstdint>

namespace tarn
{
const unsigned char* debugFontData();
std::int64_t debugFontSize();
} // namespace tarn
