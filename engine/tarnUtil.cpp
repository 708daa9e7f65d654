#include "engine/tarnUtil.h"

#include <cstdlib>

#include "base/hexception.h"
#include "base/hlog.h"
#include "host/sys/Clock.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "platform/lumen.h"

namespace tarn
{

bool fatalBoxShown = false;
void (*exitHook)() = nullptr;

namespace
{

const char* const FATAL_TEXT_START = "An error has ocurred!\n\nDetails:\n";
const char* const FATAL_TEXT_END =
    "\n---------------\nPlease check if you're running the latest version of the game, it's possible this issue has "
    "previously been reported and fixed.\nIf not, please contact Tech Support responsible for your copy of the "
    "game.\n\nSorry for the inconvenience!";

} // namespace

void reportFatalException(const stratum::_Exception& e)
{
    try
    {
        stratum::Log::error("tarn",
                            "\n----------------------\nEXCEPTION: " + e.getMessage() + "\n----------------------\n");
        if (lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->setMouseDelegate(nullptr);
            lumen::mainWindow->setKeyboardDelegate(nullptr);
        }
    }
    catch (const stratum::_Exception&)
    {
        // The box still shows; the log may be what failed.
    }
    showFatalErrorBox("TARN ERROR!", FATAL_TEXT_START + e.getMessage() + FATAL_TEXT_END);
}

void showFatalErrorBox(const stratum::String& title, const stratum::String& text)
{
    if (fatalBoxShown)
    {
        return;
    }
    fatalBoxShown = true;
    lumen::showMessageBox(title, text, 1, 3, onFatalErrorBoxClosed);
    while (fatalBoxShown)
    {
        host::sys::sleep(100);
    }
    std::exit(1);
}

void exitWithError()
{
    if (lumen::mainWindow != nullptr)
    {
        lumen::mainWindow->terminateMainLoop();
    }
    if (exitHook != nullptr)
    {
        exitHook();
    }
    std::exit(1);
}

void onFatalErrorBoxClosed(int)
{
    fatalBoxShown = false;
    exitWithError();
}

} // namespace tarn
