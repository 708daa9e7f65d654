// Reading an end-to-end test script ("<frame> <command> <arguments>" lines), and the same bytes as its seed and as a
// click-from file of points.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/TestDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    if (size > tarnplayer::TestDriver::SCRIPT_LIMIT_BYTES)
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
    // A seed is accepted only as the whole number written, below 2^32.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::uint32_t seed = 0;
    if (tarnplayer::TestDriver::readSeed(text, seed) &&
        (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || std::stoull(text) != seed))
    {
        std::abort();
    }
    const auto commands = tarnplayer::TestDriver::commands();
    for (const tarnplayer::TestDriver::Step& step : steps)
    {
        const auto command = std::find_if(commands.begin(), commands.end(),
                                          [&](const auto& known) { return step.command == known.name; });
        if (step.frame < 1 || command == commands.end() || step.arguments.size() != command->arguments)
        {
            std::abort();
        }
        // A gesture's moves, its release included, stay inside the frames a script has.
        const std::string last = step.arguments.empty() ? std::string() : step.arguments.back();
        if ((step.command == "move" || step.command == "swipe" || step.command == "pinch") &&
            (std::atoi(last.c_str()) < 1 ||
             step.frame + std::atoi(last.c_str()) + 1 >= tarnplayer::TestDriver::FRAME_LIMIT))
        {
            std::abort();
        }
    }
    // A line's point is read from that line alone: no line holds a point before the first, and the first reads the
    // same with the rest of the file cut off.
    float x = 0.0f;
    float y = 0.0f;
    if (tarnplayer::TestDriver::pointOnLine(text, 0, x, y))
    {
        std::abort();
    }
    const bool found = tarnplayer::TestDriver::pointOnLine(text, 1, x, y);
    float aloneX = 0.0f;
    float aloneY = 0.0f;
    const bool foundAlone = tarnplayer::TestDriver::pointOnLine(text.substr(0, text.find('\n')), 1, aloneX, aloneY);
    const bool same = std::memcmp(&x, &aloneX, sizeof x) == 0 && std::memcmp(&y, &aloneY, sizeof y) == 0;
    if (found != foundAlone || (found && !same))
    {
        std::abort();
    }
    return 0;
}
