// Application entry: message boxes, the single-instance check (also from a second process) and the application main.
#include "WindowFixture.h"

#include "host/sys/MessageBox.h"
#include "host/sys/SingleInstance.h"
#include "platform/Application.h"
#include "platform/GameShell.h"
#include "tests/TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

using lumen_test::WindowFixture;

// The game shell as seen by these tests: records what the application main hands it.
namespace
{
// Holds the shell calls in the order they came, so one comparison checks both which calls were
// made and their sequence. SetUp empties it before each test.
std::vector<std::string> shellCalls;
} // namespace

namespace tarnplayer
{
// Records one line per call, with a space before each argument: {"tarn", "-x"} becomes "init tarn
// -x", and an empty array gives plain "init" with no trailing space.
void init(const harray<stratum::String>& args)
{
    std::string line = "init";
    for (const stratum::String& a : args)
        line += " " + std::string(a);
    shellCalls.push_back(line);
}

void destroy()
{
    shellCalls.push_back("destroy");
}
} // namespace tarnplayer

namespace
{

// The hook installed in SetUp captures nothing and recordPressed is passed as a plain function, so
// what they record and answer with has to live at namespace scope.
std::vector<host::sys::BoxRequest> boxes;
host::sys::BoxAnswer nextAnswer = host::sys::BoxAnswer::Ok;
std::vector<int> pressed;

void recordPressed(int button)
{
    pressed.push_back(button);
}

// Replaces real message boxes with a hook that stores each request in boxes and replies with
// nextAnswer. A test sets nextAnswer before it shows a box and reads boxes afterwards.
class ApplicationTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        boxes.clear();
        pressed.clear();
        shellCalls.clear();
        nextAnswer = host::sys::BoxAnswer::Ok;
        // The call hands back the hook it replaces. TearDown must reinstall that one, or boxes
        // shown by later tests would still land in this file's vector.
        previousHook = host::sys::setMessageBoxHook(
            [](const host::sys::BoxRequest& r)
            {
                boxes.push_back(r);
                return nextAnswer;
            });
    }
    void TearDown() override
    {
        host::sys::setMessageBoxHook(std::move(previousHook));
        // A successful checkSingleInstance keeps its lock after returning, and some tests end in
        // that state, so the lock is dropped here for all of them.
        lumen::closeInstanceMutex();
        WindowFixture::TearDown();
    }
    host::sys::MessageBoxHook previousHook;
};

std::string uniqueName(const char* what)
{
    // Drawn once per process, so two calls with the same argument return the same name, which the
    // fallback test relies on. The random part makes a clash with another run on the same machine
    // unlikely.
    static const std::string run = std::to_string(std::random_device()());
    return std::string("lumen-test-") + what + "-" + run;
}

} // namespace

TEST_F(ApplicationTest, ButtonsAndStylesChooseTheBox)
{
    using B = lumen::MessageBoxButton;
    using S = lumen::MessageBoxStyle;
    using host::sys::BoxButtons;
    using host::sys::BoxIcon;
    // OK without CANCEL wins over YES and NO, so YES|NO|OK expects a plain Ok box, and CANCEL
    // alone also ends up as Ok. Style 0 means no icon, and adding MODAL leaves the icon unchanged.
    const struct
    {
        int buttons;
        int style;
        BoxButtons box;
        BoxIcon icon;
    } cases[] = {
        {B::YES | B::NO, 0, BoxButtons::YesNo, BoxIcon::None},
        {B::YES | B::NO | B::OK, S::INFO, BoxButtons::Ok, BoxIcon::Information},
        {B::OK | B::CANCEL, S::WARNING, BoxButtons::OkCancel, BoxIcon::Warning},
        {B::YES | B::NO | B::CANCEL, S::CRITICAL, BoxButtons::YesNoCancel, BoxIcon::Error},
        {B::OK, S::QUESTION, BoxButtons::Ok, BoxIcon::Question},
        {B::CANCEL, S::QUESTION | S::MODAL, BoxButtons::Ok, BoxIcon::Question},
    };
    for (const auto& c : cases)
    {
        boxes.clear();
        lumen::showMessageBox("Title", "Text", c.buttons, c.style);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(c.box, boxes[0].buttons) << c.buttons << "/" << c.style;
        EXPECT_EQ(c.icon, boxes[0].icon) << c.buttons << "/" << c.style;
        EXPECT_EQ("Title", boxes[0].title);
        EXPECT_EQ("Text", boxes[0].text);
    }
}

TEST_F(ApplicationTest, ModalBoxIsOwnedByTheMainWindow)
{
    open();
    // Both calls run with the window open, so the MODAL flag alone decides whether the box gets an
    // owner.
    lumen::showMessageBox("T", "x", lumen::MessageBoxButton::OK,
                          lumen::MessageBoxStyle::INFO | lumen::MessageBoxStyle::MODAL);
    lumen::showMessageBox("T", "x", lumen::MessageBoxButton::OK, lumen::MessageBoxStyle::INFO);
    ASSERT_EQ(2u, boxes.size());
    // The display-less window has no native object; the owner is what the host window reports.
    EXPECT_EQ(host->nativeHandle(), boxes[0].owner);
    EXPECT_EQ(nullptr, boxes[1].owner);
}

TEST_F(ApplicationTest, PressedButtonReachesTheCallback)
{
    // The box offers only YES and NO each time, but the answer comes from the hook, so the mapping
    // is checked for every row regardless of the buttons. None expects that the callback is not
    // called at all.
    const struct
    {
        host::sys::BoxAnswer answer;
        std::vector<int> expected;
    } cases[] = {
        {host::sys::BoxAnswer::Ok, {lumen::MessageBoxButton::OK}},
        {host::sys::BoxAnswer::Cancel, {lumen::MessageBoxButton::CANCEL}},
        {host::sys::BoxAnswer::Yes, {lumen::MessageBoxButton::YES}},
        {host::sys::BoxAnswer::No, {lumen::MessageBoxButton::NO}},
        {host::sys::BoxAnswer::None, {}},
    };
    for (const auto& c : cases)
    {
        pressed.clear();
        nextAnswer = c.answer;
        lumen::showMessageBox("T", "x", lumen::MessageBoxButton::YES | lumen::MessageBoxButton::NO, 0, &recordPressed);
        EXPECT_EQ(c.expected, pressed);
    }
}

TEST_F(ApplicationTest, TerminatingBoxStopsTheWindowFirstAndExitsWithZero)
{
    open();
    // The block runs in a child process, so the replaced hook and the stopped window don't affect
    // this one. The hook prints the window's state at the moment the box appears, which proves the
    // window went first. Exit code 3 is reached only if showMessageBox returns, and it fails the
    // expected code 0. The "(nil)" text is how glibc prints a null pointer.
    EXPECT_EXIT(
        {
            host::sys::setMessageBoxHook(
                [this](const host::sys::BoxRequest& r)
                {
                    std::fprintf(stderr, "running %d created %d owner %p\n", window->isRunning() ? 1 : 0,
                                 window->isCreated() ? 1 : 0, r.owner);
                    return host::sys::BoxAnswer::Ok;
                });
            lumen::showMessageBox("Fatal", "x", lumen::MessageBoxButton::OK,
                                  lumen::MessageBoxStyle::CRITICAL | lumen::MessageBoxStyle::TERMINATE_ON_DISPLAY,
                                  [](int button) { std::fprintf(stderr, "callback %d\n", button); });
            std::fprintf(stderr, "still here\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "running 0 created 0 owner \\(nil\\)\ncallback 1");
}

TEST_F(ApplicationTest, SecondCheckShowsTheWarningAndFails)
{
    const std::string name = uniqueName("second");
    // A lock held by another object in the same process is enough to make the check fail; no
    // second process is needed here.
    host::sys::InstanceLock first(name);
    ASSERT_EQ(host::sys::InstanceLock::State::Held, first.state());
    EXPECT_FALSE(lumen::checkSingleInstance(name.c_str(), "fallback"));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Warning", boxes[0].title);
    EXPECT_EQ("Cannot launch '" + name + "', already running!", boxes[0].text);
    EXPECT_EQ(host::sys::BoxButtons::Ok, boxes[0].buttons);
    EXPECT_EQ(host::sys::BoxIcon::Warning, boxes[0].icon);
    first.release();
    EXPECT_TRUE(lumen::checkSingleInstance(name.c_str(), "fallback"));
    // Still one box, the one from the refusal: a successful check shows nothing.
    EXPECT_EQ(1u, boxes.size());
}

TEST_F(ApplicationTest, EmptyNameFallsBackWithForwardSlashes)
{
    const std::string fallback = "C:\\Games\\" + uniqueName("fallback") + ".exe";
    const std::string expected = "C:/Games/" + uniqueName("fallback") + ".exe";
    // The lock is taken under the forward-slash spelling while the check gets backslashes, so a
    // refusal shows that the path was converted before it was used as the lock name.
    host::sys::InstanceLock first(expected);
    ASSERT_EQ(host::sys::InstanceLock::State::Held, first.state());
    EXPECT_FALSE(lumen::checkSingleInstance("", fallback.c_str()));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Cannot launch '" + expected + "', already running!", boxes[0].text);
}

TEST_F(ApplicationTest, SecondProcessExitsWithTheWarningWhileTheFirstHoldsTheLock)
{
    const std::string name = uniqueName("process");
    const std::string out = ::testing::TempDir() + name + ".out";
    const std::string command = std::string(testpaths::instanceProbe) + " " + name + " > " + out + " 2>&1";
    auto run = [&](std::string& output)
    {
        // The shell's redirection truncates the file, so each run's output replaces the previous
        // one. The probe is expected to exit with 0 even when refused, so only its text tells the
        // two outcomes apart.
        const int status = std::system(command.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        return status;
    };
    ASSERT_TRUE(lumen::checkSingleInstance(name.c_str(), "probe"));
    std::string output;
    EXPECT_EQ(0, run(output));
    EXPECT_EQ("box Warning|Cannot launch '" + name + "', already running!\nrefused\n", output);
    // Until here this process holds the lock, which is why the first run was refused; the second
    // can succeed only after this call.
    lumen::closeInstanceMutex();
    EXPECT_EQ(0, run(output));
    EXPECT_EQ("running\n", output);
    std::remove(out.c_str());
}

TEST_F(ApplicationTest, ApplicationMainRunsInitLoopAndDestroy)
{
    // With no main window there is no loop to run, so init is followed directly by destroy.
    lumen::mainWindow = nullptr;
    char a0[] = "tarn";
    char a1[] = "-x";
    char* argv[] = {a0, a1, nullptr};
    // A null first entry, or a null argv with a count of 3, must yield an empty argument list
    // instead of being read.
    char* nullFirst[] = {nullptr};
    EXPECT_EQ(0, lumen::runApplication(2, argv));
    EXPECT_EQ(0, lumen::runApplication(1, nullFirst));
    EXPECT_EQ(0, lumen::runApplication(3, nullptr));
    EXPECT_EQ((std::vector<std::string>{"init tarn -x", "destroy", "init", "destroy", "init", "destroy"}), shellCalls);
    lumen::mainWindow = window;
}

TEST_F(ApplicationTest, ApplicationMainRunsTheMainLoopOfTheWindow)
{
    open();
    // Returning false from the first onUpdate ends the main loop, so exactly one frame is counted
    // and runApplication can return.
    struct OneFrame : lumen::UpdateDelegate
    {
        int frames = 0;
        bool onUpdate(float) override
        {
            ++frames;
            return false;
        }
        void onPresent() override {}
    } oneFrame;
    window->setUpdateDelegate(&oneFrame);
    char a0[] = "tarn";
    char* argv[] = {a0};
    EXPECT_EQ(0, lumen::runApplication(1, argv));
    EXPECT_EQ(1, oneFrame.frames);
    EXPECT_EQ((std::vector<std::string>{"init tarn", "destroy"}), shellCalls);
}
