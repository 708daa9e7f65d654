// The font file the text tests that load a real face read (installed with the build's packages).
#pragma once

inline constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
