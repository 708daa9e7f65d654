// Application entry: the single-instance check, the application main and the modal message box.
#pragma once

#include "base/hmap.h"
#include "base/hstring.h"

namespace host::sys
{
class InstanceLock;
}

namespace lumen
{

struct MessageBoxButton
{
    enum : int
    {
        OK = 1,
        CANCEL = 2,
        YES = 4,
        NO = 8,
    };
};

struct MessageBoxStyle
{
    enum : int
    {
        INFO = 1,
        WARNING = 2,
        CRITICAL = 3,
        QUESTION = 4,
        MODAL = 8,
        TERMINATE_ON_DISPLAY = 16,
    };
};

using MessageBoxCallback = void (*)(int button);

// The single-instance lock of this process; null until checkSingleInstance has run, and when it could not be taken.
extern host::sys::InstanceLock* instanceMutex;

// False when another process already runs under the name (after showing the "Warning" box); the caller then ends
// with exit code 0. An empty name falls back to fallbackName.
bool checkSingleInstance(stratum::String name, const stratum::String& fallbackName);
// Gives the instance lock up; the process entry calls it after runApplication.
void closeInstanceMutex();
// The game's init, the main loop of the main window and the game's destroy; returns 0.
int runApplication(int argc, char** argv);
// Blocks until the box is closed; the pressed button reaches the callback before it returns.
void showMessageBox(const stratum::String& title, const stratum::String& text, int buttons, int style,
                    MessageBoxCallback callback = nullptr,
                    const stratum::Map<int, stratum::String>& customButtonTexts = stratum::Map<int, stratum::String>());

} // namespace lumen
