// The Win32 window driven by injected host messages: hotkeys, wheel, activation, sizing, cursors and input modes.
#include "WindowFixture.h"

#include "base/hresource.h"
#include "host/window/Cursor.h"
#include "host/window/Keys.h"
#include "platform/Win32_Cursor.h"

#include <filesystem>
#include <fstream>
#include <vector>

using host::window::Message;
using host::window::MessageKind;
namespace key = host::window::key;
using lumen_test::WindowFixture;
using Calls = std::vector<std::string>;

namespace
{

Message activation(int value)
{
    Message m;
    m.kind = MessageKind::Activate;
    m.activation = value;
    return m;
}

Message wheel(MessageKind kind, int amount, bool shift)
{
    Message m;
    m.kind = kind;
    m.wheel = amount;
    m.shift = shift;
    return m;
}

Message size(host::window::SizeKind kind, int w, int h)
{
    Message m;
    m.kind = MessageKind::Size;
    m.size = kind;
    m.x = w;
    m.y = h;
    return m;
}

} // namespace

TEST_F(WindowFixture, AltF4AsksTheSystemDelegateAndNeverReachesTheKeyQueue)
{
    open();
    for (const bool allow : {false, true})
    {
        SCOPED_TRACE(allow);
        recorder.calls.clear();
        recorder.allowQuit = allow;
        inject(MessageKind::SysKeyDown, key::Menu);
        inject(MessageKind::SysKeyDown, key::F4);
        inject(MessageKind::SysKeyUp, key::F4);
        inject(MessageKind::SysKeyUp, key::Menu);
        pump();
        EXPECT_EQ((Calls{"quit cancellable", "keydown 18", "keyup 115", "keyup 18"}), recorder.calls);
        EXPECT_EQ(!allow, window->isRunning());
    }
}

TEST_F(WindowFixture, CloseEndsTheLoopOnlyWhenTheDelegateAgrees)
{
    for (const bool allow : {true, false})
    {
        SCOPED_TRACE(allow);
        open();
        recorder.allowQuit = allow;
        int frames = 0;
        struct Stopper : lumen::UpdateDelegate
        {
            int* frames;
            lumen_test::WindowFixture* fixture;
            host::window::NullWindow* host;
            bool onUpdate(float) override
            {
                // Close on the first frame; stop by ourselves after three if the close was refused.
                if (++*frames == 1)
                {
                    Message m;
                    m.kind = MessageKind::Close;
                    host->post(m);
                }
                return *frames < 3;
            }
            void onPresent() override {}
        } stopper;
        stopper.frames = &frames;
        stopper.host = host;
        window->setUpdateDelegate(&stopper);
        window->enterMainLoop();
        EXPECT_EQ(allow ? 2 : 3, frames);
        window->destroy();
    }
}

TEST_F(WindowFixture, DefaultSystemDelegateLetsTheWindowClose)
{
    open();
    lumen::SystemDelegate defaults;
    window->setSystemDelegate(&defaults);
    inject(MessageKind::Close);
    pump();
    EXPECT_FALSE(window->isRunning());
}

TEST_F(WindowFixture, AltEnterTogglesFullscreenOnlyWithTheHotkeyOption)
{
    for (const bool hotkey : {false, true})
    {
        SCOPED_TRACE(hotkey);
        lumen::Window::Options options;
        options.hotkeyFullscreen = hotkey;
        open(options);
        recorder.calls.clear();
        inject(MessageKind::SysKeyDown, key::Menu);
        inject(MessageKind::SysKeyDown, key::Return);
        pump();
        if (hotkey)
        {
            EXPECT_TRUE(window->isFullscreen());
            EXPECT_EQ(host::window::Style::Frame::Borderless, host->style().frame);
            EXPECT_TRUE(host->style().topmost);
            EXPECT_EQ(1920, window->getWidth());
            EXPECT_EQ(1080, window->getHeight());
            ASSERT_GE(recorder.calls.size(), 2u);
            EXPECT_EQ("size 1920x1080 fullscreen", recorder.calls[recorder.calls.size() - 2]);
            EXPECT_EQ("keydown 18", recorder.calls.back()); // Alt's own key; Enter is swallowed
            // And back to the remembered windowed size.
            inject(MessageKind::SysKeyDown, key::Return);
            pump();
            EXPECT_FALSE(window->isFullscreen());
            EXPECT_EQ(640, window->getWidth());
            EXPECT_EQ(host::window::Style::Frame::Fixed, host->style().frame);
        }
        else
        {
            EXPECT_FALSE(window->isFullscreen());
            EXPECT_EQ((Calls{"keydown 18"}), recorder.calls); // Enter itself is swallowed
        }
        window->destroy();
    }
}

TEST_F(WindowFixture, LosingFocusWhileAltIsHeldMakesF4AnOrdinaryKey)
{
    open();
    inject(MessageKind::SysKeyDown, key::Menu);
    injectMessage(activation(host::window::Inactive));
    injectMessage(activation(host::window::Active));
    inject(MessageKind::KeyDown, key::F4);
    pump();
    EXPECT_EQ((Calls{"blur", "focus", "keydown 18", "keydown 115"}), recorder.calls);
    EXPECT_TRUE(window->isRunning());
}

TEST_F(WindowFixture, ActivationValues)
{
    open();
    const struct
    {
        int value;
        bool focused;
    } cases[] = {
        {host::window::Active, true}, {host::window::Inactive, false}, {host::window::ClickActive, true}, {3, false}};
    for (const auto& c : cases)
    {
        injectMessage(activation(c.value));
        pump();
        EXPECT_EQ(c.focused, window->isFocused()) << c.value;
    }
}

TEST_F(WindowFixture, WheelSignsAndShiftSwapTheAxes)
{
    open();
    const struct
    {
        Message message;
        const char* expected;
    } cases[] = {
        {wheel(MessageKind::MouseWheel, 120, false), "scroll 0,-1"},
        {wheel(MessageKind::MouseWheel, -240, false), "scroll 0,2"},
        {wheel(MessageKind::MouseWheel, 120, true), "scroll -1,0"},
        {wheel(MessageKind::MouseHWheel, 120, false), "scroll -1,0"},
        {wheel(MessageKind::MouseHWheel, -120, true), "scroll 0,1"},
        {wheel(MessageKind::MouseWheel, 60, false), "scroll 0,-0.5"},
    };
    for (const auto& c : cases)
    {
        recorder.calls.clear();
        injectMessage(c.message);
        pump();
        EXPECT_EQ((Calls{c.expected}), recorder.calls) << c.expected;
    }
    // Consecutive wheel steps of one frame arrive as one sum.
    recorder.calls.clear();
    injectMessage(wheel(MessageKind::MouseWheel, -120, false));
    injectMessage(wheel(MessageKind::MouseWheel, -120, false));
    pump();
    EXPECT_EQ((Calls{"scroll 0,2"}), recorder.calls);
}

TEST_F(WindowFixture, ResizingFollowsTheFrameButMinimisingChangesNothing)
{
    lumen::Window::Options options;
    options.resizable = true;
    open(options);
    EXPECT_EQ(host::window::Style::Frame::Resizable, host->style().frame);
    EXPECT_TRUE(recorder.calls.empty()); // the size of the first show is skipped
    injectMessage(size(host::window::SizeKind::Minimized, 0, 0));
    pump();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(recorder.steps.empty());
    // The user drags the frame: the host reports the new size and the picture follows at once.
    inject(MessageKind::EnterSizeMove);
    pump();
    host->setGeometry(0, 0, 700, 500);
    EXPECT_EQ((Calls{"size 700x500"}), recorder.calls);
    ASSERT_EQ(1u, recorder.steps.size());
    EXPECT_EQ(0.0f, recorder.steps[0]);
    inject(MessageKind::ExitSizeMove);
    injectMessage(size(host::window::SizeKind::Maximized, 700, 500));
    pump();
    EXPECT_EQ(2u, recorder.calls.size());
}

// The system may finish a switch to fullscreen after it was asked (X11's window managers do) or change the display
// under the window: the picture follows the size it gives; a minimise changes nothing.
TEST_F(WindowFixture, FullscreenWindowFollowsTheSizeTheSystemGivesIt)
{
    open(lumen::Window::Options(), true);
    EXPECT_EQ(1920, window->getWidth());
    EXPECT_EQ(host::window::Style::Frame::Borderless, host->style().frame);
    injectMessage(size(host::window::SizeKind::Minimized, 0, 0));
    pump();
    EXPECT_TRUE(recorder.calls.empty());
    host->setGeometry(0, 0, 1280, 1024);
    EXPECT_EQ((Calls{"size 1280x1024 fullscreen"}), recorder.calls);
}

// The window manager's own fullscreen (a desktop's key, a tool) is the game's switch, and so is its leaving it; a
// state the window already has changes nothing.
TEST_F(WindowFixture, TheWindowManagersFullscreenIsTheGamesSwitch)
{
    open();
    host::window::Message state;
    state.kind = MessageKind::Fullscreen;
    state.x = 1;
    injectMessage(state);
    pump();
    EXPECT_TRUE(window->isFullscreen());
    EXPECT_EQ(host::window::Style::Frame::Borderless, host->style().frame);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ("size 1920x1080 fullscreen", recorder.calls.back());
    const std::size_t told = recorder.calls.size();
    injectMessage(state);
    pump();
    EXPECT_EQ(told, recorder.calls.size());
    state.x = 0;
    injectMessage(state);
    pump();
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_EQ(host::window::Style::Frame::Fixed, host->style().frame);
    EXPECT_EQ("size 1632x918", recorder.calls.back());
}

TEST_F(WindowFixture, CharactersAreFilteredAndKeysKeepTheirCodes)
{
    open();
    const struct
    {
        MessageKind kind;
        int key;
        std::uint16_t unit;
        Calls expected;
    } cases[] = {
        {MessageKind::Char, 0, 8, {}},
        {MessageKind::Char, 0, 127, {}},
        {MessageKind::Char, 0, 0xE001, {}},
        {MessageKind::Char, 0, 'a', {"char 97"}},
        {MessageKind::Char, 0, 0xE9, {"char 233"}},
        {MessageKind::KeyDown, key::Back, 0, {"keydown 8"}},
        {MessageKind::KeyUp, 'A', 0, {"keyup 65"}},
    };
    for (const auto& c : cases)
    {
        recorder.calls.clear();
        Message m;
        m.kind = c.kind;
        m.key = c.key;
        m.unit = c.unit;
        injectMessage(m);
        pump();
        EXPECT_EQ(c.expected, recorder.calls) << c.unit << " " << c.key;
    }
}

// The pointer may jump and press within one frame, after the frame read the cursor (a touch screen's tap, a remote
// desktop's click): moves collapse into the last, and each press and release acts where its message says.
TEST_F(WindowFixture, MovesCollapseAndButtonsActWhereTheirMessagesSayAndCaptureWhileWindowed)
{
    open();
    host->setCursorPosition(30, 40);
    window->updateOneFrame(); // reads the cursor position
    recorder.calls.clear();
    const auto post = [this](MessageKind kind, int x, int y)
    {
        Message m;
        m.kind = kind;
        m.x = x;
        m.y = y;
        injectMessage(m);
    };
    for (int i = 1; i <= 3; ++i)
        post(MessageKind::MouseMove, 30 + 50 * i, 40 + 30 * i);
    post(MessageKind::LButtonDown, 180, 130);
    pump();
    EXPECT_EQ((Calls{"move@180,130", "down 1@180,130"}), recorder.calls);
    EXPECT_TRUE(host->hasCapture());
    // A press and release with no move before them: where they happen, not where the pointer was last.
    post(MessageKind::LButtonUp, 180, 130);
    post(MessageKind::RButtonDown, 250, 160);
    pump();
    EXPECT_TRUE(host->hasCapture()); // released by the left button, taken again by the right one
    EXPECT_EQ("up 1@180,130", recorder.calls[2]);
    EXPECT_EQ("down 2@250,160", recorder.calls[3]);
    post(MessageKind::RButtonUp, 251, 161);
    pump();
    EXPECT_EQ("up 2@251,161", recorder.calls[4]);
    EXPECT_FALSE(host->hasCapture());
    // Under a scaled desktop the messages' client pixels become drawable pixels, as the frame's cursor does.
    host->fakeDrawableScale(2);
    post(MessageKind::LButtonDown, 100, 50);
    pump();
    EXPECT_EQ("down 1@200,100", recorder.calls[5]);
    host->fakeDrawableScale(0);
}

// Each frame takes the system pointer's position, unless a driver places the pointer with queued events: then a
// queued press holds the cursor where it was made until the next event, whatever the system pointer says.
TEST_F(WindowFixture, AQueuedPressHoldsTheCursorOnlyWhileTheSystemPointerIsNotFollowed)
{
    open();
    for (const bool followed : {true, false})
    {
        SCOPED_TRACE(followed ? "followed" : "driven");
        window->setSystemPointerFollowed(followed);
        host->setCursorPosition(3, 4);
        window->queueMouseEvent(lumen::MouseEventType::MOUSE_DOWN, 125.0f, 555.0f, 1);
        window->updateOneFrame();
        EXPECT_EQ(planar::Vector2(125.0f, 555.0f), window->getCursorPosition());
        for (int frame = 0; frame < 3; ++frame)
        {
            window->updateOneFrame();
        }
        EXPECT_EQ(followed ? planar::Vector2(3.0f, 4.0f) : planar::Vector2(125.0f, 555.0f),
                  window->getCursorPosition());
        window->queueMouseEvent(lumen::MouseEventType::MOUSE_UP, 60.0f, 70.0f, 1);
        window->updateOneFrame();
        window->updateOneFrame();
        EXPECT_EQ(followed ? planar::Vector2(3.0f, 4.0f) : planar::Vector2(60.0f, 70.0f), window->getCursorPosition());
    }
}

TEST_F(WindowFixture, GesturesSwitchToTouchAndMouseMovesSwitchBack)
{
    open();
    inject(MessageKind::GestureNotify);
    pump();
    EXPECT_EQ(lumen::InputMode::TOUCH, window->getInputMode());
    Message end;
    end.kind = MessageKind::Gesture;
    end.gesture = host::window::Gesture::End;
    injectMessage(end);
    for (int i = 0; i < 10; ++i)
        inject(MessageKind::MouseMove);
    pump();
    EXPECT_EQ(lumen::InputMode::TOUCH, window->getInputMode()); // ten moves only count
    inject(MessageKind::MouseMove);
    pump();
    EXPECT_EQ(lumen::InputMode::MOUSE, window->getInputMode());
    EXPECT_EQ((Calls{"mode 1", "move@0,0", "mode 0", "move@0,0"}), recorder.calls);
}

TEST_F(WindowFixture, TwoFingerTapIsButtonSeven)
{
    open();
    Message g;
    g.kind = MessageKind::Gesture;
    for (const auto id :
         {host::window::Gesture::Begin, host::window::Gesture::TwoFingerTap, host::window::Gesture::End})
    {
        g.gesture = id;
        injectMessage(g);
    }
    pump();
    EXPECT_EQ((Calls{"down 7@0,0", "up 7@0,0"}), recorder.calls);
}

TEST_F(WindowFixture, SetCursorShowsTheArrowTheCustomCursorOrNothing)
{
    open();
    Message over;
    over.kind = MessageKind::SetCursor;
    over.inClient = true;
    injectMessage(over);
    pump();
    EXPECT_EQ(null->arrowCursor(), null->currentCursor());

    // A custom cursor shows while the game wants a cursor; a hidden one hides the pointer inside the client area.
    const std::string dir = ::testing::TempDir() + "lumen_cursor_test";
    std::filesystem::create_directories(dir);
    // A 1x1 cursor: directory, one entry, a 40-byte bitmap header, one BGRA pixel and a mask row.
    std::vector<char> file = {0, 0, 2, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 48, 0, 0, 0, 22, 0, 0, 0};
    const char header[16] = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0};
    file.insert(file.end(), header, header + 16);
    file.resize(file.size() + 24, 0);
    const char pixelAndMask[8] = {1, 2, 3, 127, 0, 0, 0, 0};
    file.insert(file.end(), pixelAndMask, pixelAndMask + 8);
    std::ofstream(dir + "/hand.cur", std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
    std::ofstream(dir + "/broken.cur", std::ios::binary) << "not a cursor at all";
    const stratum::String previousDir = stratum::Resource::getWorkingDirectory();
    stratum::Resource::setWorkingDirectory(dir.c_str());

    EXPECT_EQ(nullptr, window->createCursorFromFile("missing"));
    EXPECT_EQ(nullptr, window->createCursorFromFile("broken")); // found, but the host cannot read it
    lumen::Cursor* hand = window->createCursorFromFile("hand");
    ASSERT_NE(nullptr, hand);
    window->setCursor(hand);
    auto* handCursor = dynamic_cast<lumen::Win32_Cursor*>(hand);
    ASSERT_NE(nullptr, handCursor);
    EXPECT_EQ(handCursor->getHandle(), null->currentCursor());

    host->setCursorPosition(5, 5);
    window->updateOneFrame();
    window->setCursorVisible(false);
    EXPECT_EQ(nullptr, null->currentCursor());
    injectMessage(over);
    pump();
    EXPECT_EQ(nullptr, null->currentCursor());
    // Over the frame the pointer shows again, since the game's hidden cursor only applies inside.
    host->setCursorPosition(-5, 5);
    window->updateOneFrame();
    EXPECT_TRUE(window->isCursorVisible());

    window->setCursor(nullptr);
    delete hand;
    stratum::Resource::setWorkingDirectory(previousDir);
}

TEST_F(WindowFixture, CreationFailureIsReported)
{
    null->failNextWindow = true;
    EXPECT_FALSE(window->create(640, 480, false, "Test", lumen::Window::Options()));
    EXPECT_FALSE(window->isCreated());
    EXPECT_EQ(nullptr, window->getBackendId());
    EXPECT_TRUE(window->create(640, 480, false, "Test", lumen::Window::Options()));
}

TEST_F(WindowFixture, DestroyIgnoresLaterMessagesAndAWindowCanBeCreatedAgain)
{
    open();
    window->destroy();
    EXPECT_EQ(nullptr, window->getBackendId());
    EXPECT_EQ(nullptr, window->getSystemDelegate());
    EXPECT_TRUE(null->windows().empty());
    EXPECT_FALSE(window->destroy());
    open();
    inject(MessageKind::KeyDown, 'B');
    pump();
    EXPECT_EQ((Calls{"keydown 66"}), recorder.calls);
}

TEST_F(WindowFixture, FpsCaptionOnlyWithTheOption)
{
    for (const bool counter : {false, true})
    {
        lumen::Window::Options options;
        options.fpsCounter = counter;
        open(options);
        window->updateOneFrame();
        EXPECT_EQ(counter ? "Test [FPS: 0]" : "Test", host->title());
        EXPECT_EQ("Test", window->getTitle());
        window->destroy();
    }
}

// A switch is often asked by a script: the sizes it causes at once tell the game once, with the new state, and run no
// frame inside the call, which would free objects the script destroyed while it still holds them.
TEST_F(WindowFixture, ASwitchTellsItsSizeOnceAndRunsNoFrameInsideTheCall)
{
    open();
    recorder.calls.clear();
    window->setFullscreen(true);
    EXPECT_EQ((Calls{"size 1920x1080 fullscreen"}), recorder.calls);
    window->setFullscreen(false);
    EXPECT_EQ((Calls{"size 1920x1080 fullscreen", "size 1632x918"}), recorder.calls);
    EXPECT_TRUE(recorder.steps.empty());
    // A size the system reports later, outside the switch, is followed with a frame as before.
    host->setGeometry(0, 0, 1000, 700);
    EXPECT_EQ("size 1000x700", recorder.calls.back());
    EXPECT_EQ(1u, recorder.steps.size());
}

TEST_F(WindowFixture, SetFullscreenUsesTheDisplayAndTheWindowedFactor)
{
    open();
    window->setFullscreen(true);
    EXPECT_TRUE(window->isFullscreen());
    EXPECT_EQ(1920, window->getWidth());
    window->setFullscreen(false);
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_EQ(1632, window->getWidth()); // 1920 * 0.85
    EXPECT_EQ(918, window->getHeight()); // 1080 * 0.85
    EXPECT_EQ(host::window::Style::Frame::Fixed, host->style().frame);
    EXPECT_FALSE(host->style().topmost);
}
