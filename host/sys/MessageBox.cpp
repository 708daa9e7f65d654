// Message boxes: the hook, SDL's modal box and the display-less fallback.
#include "host/sys/MessageBox.h"

#include "host/sys/Hook.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace host::sys
{
namespace
{

Hook<MessageBoxHook>& messageBoxHook()
{
    static Hook<MessageBoxHook> hook;
    return hook;
}

bool displayAvailable()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && x[0] != 0) || (wayland != nullptr && wayland[0] != 0);
}

// SDL shows its box in a child process of its own (a fork) and waits for it. The box must end with this process,
// killed or not, or it stays on the desktop, answering nobody, for as long as nobody clicks it.
std::atomic<pid_t> boxParent{0};

void endWithBoxParent()
{
    const pid_t parent = boxParent.load();
    if (parent == 0)
        return;
    // SIGKILL: the child keeps this process's handlers, which take a SIGTERM as a request to end cleanly.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
}

// While it lives, a process forked from this one is the box and ends with it.
class BoxChildEndsWithParent
{
public:
    BoxChildEndsWithParent()
    {
        static std::once_flag registered;
        std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, endWithBoxParent); });
        boxParent = getpid();
    }
    ~BoxChildEndsWithParent() { boxParent = 0; }
    BoxChildEndsWithParent(const BoxChildEndsWithParent&) = delete;
    BoxChildEndsWithParent& operator=(const BoxChildEndsWithParent&) = delete;
};

struct ButtonSpec
{
    BoxAnswer answer;
    const char* label;
};

} // namespace

BoxAnswer defaultAnswer(BoxButtons buttons)
{
    return buttons == BoxButtons::YesNo || buttons == BoxButtons::YesNoCancel ? BoxAnswer::Yes : BoxAnswer::Ok;
}

BoxAnswer systemMessageBox(const BoxRequest& request)
{
    if (displayAvailable())
    {
        std::vector<ButtonSpec> specs;
        switch (request.buttons)
        {
        case BoxButtons::Ok:
            specs = {{BoxAnswer::Ok, "OK"}};
            break;
        case BoxButtons::OkCancel:
            specs = {{BoxAnswer::Ok, "OK"}, {BoxAnswer::Cancel, "Cancel"}};
            break;
        case BoxButtons::YesNo:
            specs = {{BoxAnswer::Yes, "Yes"}, {BoxAnswer::No, "No"}};
            break;
        case BoxButtons::YesNoCancel:
            specs = {{BoxAnswer::Yes, "Yes"}, {BoxAnswer::No, "No"}, {BoxAnswer::Cancel, "Cancel"}};
            break;
        }
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (std::size_t i = 0; i < specs.size(); ++i)
        {
            Uint32 flags = 0;
            if (i == 0)
                flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (i + 1 == specs.size())
                flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            buttons.push_back({flags, static_cast<int>(i), specs[i].label});
        }
        Uint32 flags = 0;
        if (request.icon == BoxIcon::Error)
            flags = SDL_MESSAGEBOX_ERROR;
        else if (request.icon == BoxIcon::Warning)
            flags = SDL_MESSAGEBOX_WARNING;
        else if (request.icon == BoxIcon::Information || request.icon == BoxIcon::Question)
            flags = SDL_MESSAGEBOX_INFORMATION; // SDL has no question icon
        SDL_MessageBoxData data{};
        data.flags = flags;
        data.window = static_cast<SDL_Window*>(request.owner);
        data.title = request.title.c_str();
        data.message = request.text.c_str();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        int pressed = -1;
        const BoxChildEndsWithParent endsWithParent;
        if (SDL_ShowMessageBox(&data, &pressed) == 0)
        {
            // Closing the box without a button counts as its escape button.
            if (pressed < 0 || pressed >= static_cast<int>(specs.size()))
                pressed = static_cast<int>(specs.size()) - 1;
            return specs[static_cast<std::size_t>(pressed)].answer;
        }
    }
    std::fprintf(stderr, "%s: %s\n", request.title.c_str(), request.text.c_str());
    std::fflush(stderr);
    return defaultAnswer(request.buttons);
}

BoxAnswer showMessageBox(const BoxRequest& request)
{
    MessageBoxHook hook = messageBoxHook().get();
    return hook ? hook(request) : systemMessageBox(request);
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook)
{
    return messageBoxHook().replace(std::move(hook));
}

} // namespace host::sys
