// Opening a TrueType font held in memory and laying out glyphs from it (no render system: no textures).
#include "base/hstream.h"
#include "fuzz/FuzzSupport.h"
#include "text/ttf/FontTtf.h"
#include "text/ttf/scribttf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    static const bool initialised = []
    {
        scribttf::init();
        return true;
    }();
    (void)initialised;
    stratum::Stream bytes(data, static_cast<int64_t>(size));
    scribttf::FontTtf font(bytes, "fuzz", 16.0f, 1.0f, 0.0f, 0.0f);
    // A font renders a glyph only when it is drawn: printable ASCII and a few others, as drawing asks for them.
    for (unsigned int code = 0x20; code < 0x7F; ++code)
    {
        font.getTexture(code);
    }
    for (unsigned int code : {0xE9u, 0x416u, 0x4E2Du, 0x1F600u})
    {
        if (font.hasChar(code))
        {
            font.getTexture(code);
        }
    }
    return 0;
}
