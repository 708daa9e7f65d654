// Reading an end-to-end test script ("<frame> <command> <arguments>" lines).
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/TestDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    if (size > 1 << 20)
    {
        return 0;
    }
    std::string error;
    const auto steps =
        tarnplayer::TestDriver::parse(std::string(reinterpret_cast<const char*>(data), size), error);
    // A script is read whole or refused whole, and every step it gives can be run as it stands.
    if (!error.empty() && !steps.empty())
    {
        std::abort();
    }
    for (const tarnplayer::TestDriver::Step& step : steps)
    {
        const std::size_t expected = step.command == "click" ? 2 : step.command == "quit" ? 0 : 1;
        if (step.frame < 1 || step.arguments.size() != expected)
        {
            std::abort();
        }
    }
    return 0;
}
