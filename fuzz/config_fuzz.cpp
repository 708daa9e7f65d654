// Reading a settings text ("<key>: <value>" lines, sections, conditional and "cfg." keys).
#include "base/hexception.h"
#include "base/hstring.h"
#include "engine/Config.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    if (size > 1 << 20)
    {
        return 0;
    }
    try
    {
        tarn::parseConfigText(stratum::String(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    }
    catch (const stratum::_Exception&)
    {
        // A bad line is refused with an exception; that is the expected outcome.
    }
    return 0;
}
