// Decoding a .jpg file held in memory; a refusal is fine, a crash or a sanitizer report is not.
#include "fuzz/ImageHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return tarn::fuzz::decodeImage(data, size, "input.jpg");
}
