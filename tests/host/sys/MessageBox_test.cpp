// Message boxes: the hook receives every request; without a display the text goes to stderr.
#include "host/sys/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace host::sys;

// Exercises both ways a message box request can be answered without a user. The first test
// installs a hook that copies the request and picks the answer; the second selects a video driver
// that shows nothing and captures stderr instead. Both change process-wide state, the hook or an
// environment variable, and put it back at the end.
TEST(MessageBox, HookReceivesTheRequestAndAnswers)
{
    BoxRequest seen;
    int calls = 0;
    MessageBoxHook previous = setMessageBoxHook(
        [&](const BoxRequest& r)
        {
            seen = r;
            ++calls;
            return BoxAnswer::No;
        });
    BoxRequest request;
    request.title = "Question";
    request.text = "Really?";
    request.buttons = BoxButtons::YesNo;
    request.icon = BoxIcon::Question;
    EXPECT_EQ(BoxAnswer::No, showMessageBox(request));
    EXPECT_EQ(1, calls);
    EXPECT_EQ("Question", seen.title);
    EXPECT_EQ("Really?", seen.text);
    EXPECT_EQ(BoxButtons::YesNo, seen.buttons);
    EXPECT_EQ(BoxIcon::Question, seen.icon);
    // The hook holds references to this test's locals, so it has to be out of place before they
    // go. The call hands back the hook it replaces, which must be the one installed above.
    MessageBoxHook mine = setMessageBoxHook(std::move(previous));
    EXPECT_TRUE(static_cast<bool>(mine));
}

TEST(MessageBox, WithoutDisplayTheTextGoesToStderrWithTheDefaultAnswer)
{
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // Copied because the setenv below may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const struct
    {
        BoxButtons buttons;
        BoxAnswer answer;
    } cases[] = {
        {BoxButtons::Ok, BoxAnswer::Ok},
        {BoxButtons::OkCancel, BoxAnswer::Ok},
        {BoxButtons::YesNo, BoxAnswer::Yes},
        {BoxButtons::YesNoCancel, BoxAnswer::Yes},
    };
    for (const auto& c : cases)
    {
        BoxRequest request;
        request.title = "Warning";
        request.text = "Disk is full";
        request.buttons = c.buttons;
        ::testing::internal::CaptureStderr();
        const BoxAnswer answer = showMessageBox(request);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.answer, answer);
        EXPECT_EQ("Warning: Disk is full\n", err);
    }
    // The pointer is only tested for null here, which tells a variable that was unset from one set
    // to an empty text.
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
