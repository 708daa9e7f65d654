// Reading a CFG resource text ("[section]" lines followed by "key:value" lines).
#include "base/hexception.h"
#include "base/hstring.h"
#include "engine/vask.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    if (size > 1 << 20)
    {
        return 0;
    }
    // Malformed lines only warn, so any exception here is a fault and reaches the fuzzer.
    harray<vask::CfgCategory*>* categories =
        vask::parseCfgText(stratum::String(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    vask::destroyCfgCategories(categories);
    return 0;
}
