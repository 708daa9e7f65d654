#include "debug/DebugFontData.h"

// The build names the font file (TARN_DEBUG_FONT_FILE) and the assembler copies it in as it is.
__asm__(".pushsection .rodata\n"
        ".balign 16\n"
        "tarn_debug_font_begin:\n"
        ".incbin \"" TARN_DEBUG_FONT_FILE "\"\n"
        "tarn_debug_font_end:\n"
        ".popsection\n");

extern "C" const unsigned char tarn_debug_font_begin[];
extern "C" const unsigned char tarn_debug_font_end[];

namespace tarn
{

const unsigned char* debugFontData()
{
    return tarn_debug_font_begin;
}

std::int64_t debugFontSize()
{
    return tarn_debug_font_end - tarn_debug_font_begin;
}

} // namespace tarn
