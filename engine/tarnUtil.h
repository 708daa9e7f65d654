// Engine-wide services: the fatal error report, its box and the way the process ends after it.
#pragma once

#include "base/hstring.h"

namespace stratum
{
class _Exception;
}

namespace tarn
{

// True while the fatal error box is on screen.
extern bool fatalBoxShown;
// Called just before the process exits on an error; null unless another module sets it.
extern void (*exitHook)();

// Logs the exception's block, detaches input from the main window and shows the "TARN ERROR!" box; ends the process.
void reportFatalException(const stratum::_Exception& e);
// Shows the box once and ends the process with exit code 1 when it is closed. A second call while the box
// is shown returns at once.
void showFatalErrorBox(const stratum::String& title, const stratum::String& text);
// Ends the main window's loop, calls exitHook and exits with code 1.
[[noreturn]] void exitWithError();
void onFatalErrorBoxClosed(int button);

} // namespace tarn
