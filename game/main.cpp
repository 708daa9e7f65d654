// The process entry of the game: the single-instance guard, then the application main on the game folder given as
// the first argument (or the working directory). A second instance exits with 0, or with 3 under TARN_TEST_SCRIPT; a
// driven run in which a script error reached the error screen exits with 4.
#include <cstdio>

#include "base/hlog.h"
#include "base/hresource.h"
#include "engine/lua/LuaInterface.h"
#include "game/TestDriver.h"
#include "game/tarnplayer.h"
#include "host/sys/Environment.h"
#include "host/sys/Heap.h"
#include "host/sys/Signals.h"
#include "platform/Application.h"

int main(int argc, char** argv)
{
    host::sys::tuneHeap();
    // The log's debug lines (a character a font lacks, a CFG file parsed) are for finding a fault: asked for only.
    if (host::sys::environmentVariable("TARN_LOG_DEBUG").value_or("") == "1")
    {
        stratum::Log::setDebugMode(true);
    }
    // A request arriving while an ordinary script runs lets it finish (the frame then takes the request); only a
    // script that runs away is interrupted.
    host::sys::handleTerminationSignals(LuaInterface::interruptRunawayScript);
    const stratum::String program = argc > 0 && argv[0] != nullptr ? argv[0] : "tarn";
    if (!lumen::checkSingleInstance(tarnplayer::getInstanceName(), program))
    {
        // A player's second start is turned away as a success; a headless test script that never ran must fail.
        if (host::sys::environmentVariable("TARN_TEST_SCRIPT"))
        {
            std::fprintf(stderr, "TARN_TEST_SCRIPT not run: another tarn (of any game) is already running.\n");
            return tarnplayer::TestDriver::ALREADY_RUNNING_EXIT_CODE;
        }
        return 0;
    }
    if (argc > 1 && argv[1] != nullptr && argv[1][0] != '\0')
    {
        stratum::Resource::setWorkingDirectory(argv[1]);
    }
    const int result = lumen::runApplication(argc, argv);
    lumen::closeInstanceMutex();
    return tarnplayer::TestDriver::exitCode(result);
}
