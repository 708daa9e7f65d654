// Application entry: single instance, application main and message boxes.
#include "platform/Application.h"

#include "base/hcontainer.h"
#include "base/hlog.h"
#include "host/sys/MessageBox.h"
#include "host/sys/SingleInstance.h"
#include "host/window/Window.h"
#include "platform/GameShell.h"
#include "platform/Window.h"
#include "platform/lumen.h"

#include <cstdlib>

namespace lumen
{

host::sys::InstanceLock* instanceMutex = nullptr;

namespace
{

MessageBoxCallback messageBoxCallback = nullptr;

} // namespace

bool checkSingleInstance(stratum::String name, const stratum::String& fallbackName)
{
    if (name == "")
        name = fallbackName;
    // The lock and the warning text both use this form, so names that differ only in the direction
    // of their slashes share one lock.
    name = name.replaced("\\", "/");
    // A repeated call gives up the earlier lock first; overwriting the pointer would leak it.
    closeInstanceMutex();
    instanceMutex = new host::sys::InstanceLock(name);
    if (instanceMutex->state() == host::sys::InstanceLock::State::AlreadyRunning)
    {
        // Released before the box, which blocks, so instanceMutex is already null while the
        // warning is open and when false is returned.
        closeInstanceMutex();
        showMessageBox("Warning", "Cannot launch '" + name + "', already running!", MessageBoxButton::OK,
                       MessageBoxStyle::WARNING);
        return false;
    }
    // A lock that could not be made does not keep the game from running.
    return true;
}

void closeInstanceMutex()
{
    delete instanceMutex;
    instanceMutex = nullptr;
}

int runApplication(int argc, char** argv)
{
    harray<stratum::String> args;
    // Without a program name the game gets an empty list. Null entries become empty strings, which
    // keeps the positions equal to those in argv.
    if (argv != nullptr && argv[0] != nullptr)
    {
        for (int i = 0; i < argc; ++i)
            args.add(stratum::String(argv[i] != nullptr ? argv[i] : ""));
    }
    tarnplayer::init(args);
    // Read only after init, which is where the window gets created. Without a window the loop is
    // skipped, but destroy still runs.
    if (mainWindow)
        mainWindow->enterMainLoop();
    tarnplayer::destroy();
    return 0;
}

void showMessageBox(const stratum::String& title, const stratum::String& text, int buttons, int style,
                    MessageBoxCallback callback, const stratum::Map<int, stratum::String>&)
{
    if ((style & MessageBoxStyle::TERMINATE_ON_DISPLAY) != 0 && mainWindow)
    {
        mainWindow->terminateMainLoop();
        mainWindow->destroy();
        style |= MessageBoxStyle::MODAL;
    }
    messageBoxCallback = callback;

    host::sys::BoxRequest request;
    request.title = title;
    request.text = text;
    const bool ok = (buttons & MessageBoxButton::OK) != 0;
    const bool cancel = (buttons & MessageBoxButton::CANCEL) != 0;
    const bool yes = (buttons & MessageBoxButton::YES) != 0;
    const bool no = (buttons & MessageBoxButton::NO) != 0;
    // The order decides mixed requests: OK with CANCEL wins even if YES and NO are set too. Sets
    // without a match, such as YES alone or YES, NO and OK, end as a plain OK box.
    if (ok && cancel)
        request.buttons = host::sys::BoxButtons::OkCancel;
    else if (yes && no && cancel)
        request.buttons = host::sys::BoxButtons::YesNoCancel;
    else if (yes && no && !ok)
        request.buttons = host::sys::BoxButtons::YesNo;
    else
        request.buttons = host::sys::BoxButtons::Ok;
    // CRITICAL is 3, the bits of INFO and WARNING together, so it has to be tested before either
    // single bit.
    if ((style & 3) == 3)
        request.icon = host::sys::BoxIcon::Error;
    else if ((style & 1) != 0)
        request.icon = host::sys::BoxIcon::Information;
    else if ((style & 2) != 0)
        request.icon = host::sys::BoxIcon::Warning;
    else if ((style & 4) != 0)
        request.icon = host::sys::BoxIcon::Question;
    if (mainWindow && (style & MessageBoxStyle::MODAL) != 0)
    {
        if (auto* owner = static_cast<host::window::Window*>(mainWindow->getBackendId()))
            request.owner = owner->nativeHandle();
    }

    const host::sys::BoxAnswer answer = host::sys::showMessageBox(request);
    int pressed = 0;
    switch (answer)
    {
    case host::sys::BoxAnswer::Ok:
        pressed = MessageBoxButton::OK;
        break;
    case host::sys::BoxAnswer::Cancel:
        pressed = MessageBoxButton::CANCEL;
        break;
    case host::sys::BoxAnswer::Yes:
        pressed = MessageBoxButton::YES;
        break;
    case host::sys::BoxAnswer::No:
        pressed = MessageBoxButton::NO;
        break;
    case host::sys::BoxAnswer::None:
        break;
    }
    // The None answer leaves pressed at 0, which is logged and does not reach the callback.
    if (pressed == 0)
        stratum::Log::error(logTag, stratum::format("Unknown message box callback: %d", static_cast<int>(answer)));
    else if (messageBoxCallback)
        messageBoxCallback(pressed);
    // Comes last so that the callback still runs; with this style the function does not return to
    // its caller.
    if ((style & MessageBoxStyle::TERMINATE_ON_DISPLAY) != 0)
        std::exit(0);
}

} // namespace lumen
