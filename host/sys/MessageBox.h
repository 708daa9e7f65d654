// Modal message boxes through a replaceable hook: the system's box when a display exists, else a line on stderr.
#pragma once

#include <functional>
#include <string>

namespace host::sys
{

enum class BoxButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel
};

enum class BoxIcon
{
    None,
    Information,
    Warning,
    Error,
    Question
};

enum class BoxAnswer
{
    Ok,
    Cancel,
    Yes,
    No,
    None // the box gave no answer
};

struct BoxRequest
{
    std::string title;
    std::string text;
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::None;
    void* owner = nullptr; // the owning window's native handle (host::window::Window::nativeHandle), or null
};

using MessageBoxHook = std::function<BoxAnswer(const BoxRequest&)>;

// Shows a box and waits for the answer, through the installed hook.
BoxAnswer showMessageBox(const BoxRequest& request);
// Installs a hook (an empty one restores the default) and returns the one it replaces.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);
// What a box answers when nobody can press a button: OK, or Yes for a yes/no question.
BoxAnswer defaultAnswer(BoxButtons buttons);
// The default hook: the system's box when a display is there, otherwise the text on stderr and the default answer.
BoxAnswer systemMessageBox(const BoxRequest& request);

} // namespace host::sys
