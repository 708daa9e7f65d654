// Opening a .wav sound held in memory, loading it whole and then chunk by chunk as streaming does.
#include "audio/WAV_Source.h"
#include "fuzz/SoundHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return tarn::fuzz::decodeSound<vox::WAV_Source>(data, size, "input.wav");
}
