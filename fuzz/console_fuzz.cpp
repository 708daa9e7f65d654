// Loading the debug console's command history "console.txt" and browsing it both ways.
#include "debug/DebugUI_Console.h"
#include "engine/tarnUtil.h"
#include "fuzz/FuzzSupport.h"

// Points the shared user folder at the freshly written input before the console loads its history,
// and resets it once browsing ends.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    const std::string path = tarn::fuzz::writeInput(data, size, "console/console.txt");
    // Cutting the 11 characters of "console.txt" leaves the folder with its trailing separator.
    tarn::userFolder = path.substr(0, path.size() - std::string("console.txt").size());
    DebugUI_Console console;
    console.loadHistory();
    stratum::String entry;
    for (int direction : {-1, -1, +1, +1, +1, -1})
    {
        console.browseHistory(direction, entry);
    }
    tarn::userFolder = "";
    return 0;
}
