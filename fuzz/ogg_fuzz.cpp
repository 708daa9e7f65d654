// Opening a .ogg sound held in memory, loading it whole and then chunk by chunk as streaming does.
#include "audio/OGG_Source.h"
#include "fuzz/SoundHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return tarn::fuzz::decodeSound<vox::OGG_Source>(data, size, "input.ogg");
}
