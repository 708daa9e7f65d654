// The abstract window's frame timing, main loop, input queues, touch emulation and input mode.
#include "WindowFixture.h"

#include "platform/Timer.h"

using lumen_test::WindowFixture;
using Calls = std::vector<std::string>;

// Runs the abstract window through the fixture, with time coming from a clock the tests advance by
// hand. Events go into the window's queues and are delivered by checkEvents(), while frames are
// run through performUpdate(), updateOneFrame() or the main loop. What reaches the delegates is
// read back from the recorder, whose calls and steps pile up until a test clears them, so tests
// with several stages clear between stages. A test that installs its own delegate sees those
// callbacks there and not in the recorder.
TEST_F(WindowFixture, TimeStepTable)
{
    open();
    window->calculateTimeDelta(); // start measuring from now
    const struct
    {
        double gapMs;
        bool focused;
        float expected;
    } cases[] = {
        {16.0, true, 0.016f},  {500.0, true, 0.5f}, {600.0, true, 0.05f},
        {3000.0, true, 0.05f}, {16.0, false, 0.0f}, {600.0, false, 0.0f},
    };
    // The rows share one window, and each call measures only the gap since the previous one. 500
    // ms still passes whole as 0.5 s, while 600 ms and 3000 ms both come back as 0.05 s, so a long
    // stall turns into a short step instead of a jump.
    for (const auto& c : cases)
    {
        window->handleFocusChangeEvent(c.focused);
        clock.advance(c.gapMs);
        EXPECT_FLOAT_EQ(c.expected, window->calculateTimeDelta()) << c.gapMs << " " << c.focused;
    }
}

TEST_F(WindowFixture, UpdateCapsTheStep)
{
    open();
    const struct
    {
        float step;
        float delivered;
    } cases[] = {{0.3f, 0.2f}, {0.2f, 0.2f}, {0.1f, 0.1f}, {0.0f, 0.0f}};
    // The cap is 0.2 s: 0.3 is cut to it and 0.2 itself passes. A zero step is still delivered, so
    // the delegate hears of every update.
    for (const auto& c : cases)
    {
        recorder.steps.clear();
        EXPECT_TRUE(window->performUpdate(c.step));
        ASSERT_EQ(1u, recorder.steps.size());
        EXPECT_FLOAT_EQ(c.delivered, recorder.steps[0]) << c.step;
    }
}

TEST_F(WindowFixture, UnfocusedFrameSleepsAndGetsNoTime)
{
    open();
    // A focused frame first, so that the 100 ms below are the time the unfocused frame would
    // otherwise report.
    window->updateOneFrame();
    window->handleFocusChangeEvent(false);
    // Sleep is compared with this mark because the clock's total also holds whatever was slept
    // earlier.
    const double before = clock.sleptMilliseconds();
    clock.advance(100.0);
    recorder.steps.clear();
    window->updateOneFrame();
    EXPECT_EQ(40.0, clock.sleptMilliseconds() - before);
    // Losing focus stops time, not updates: the delegate is still called, with a step of 0.
    ASSERT_EQ(1u, recorder.steps.size());
    EXPECT_EQ(0.0f, recorder.steps[0]);
    window->handleFocusChangeEvent(true);
    window->updateOneFrame();
    EXPECT_EQ(40.0, clock.sleptMilliseconds() - before); // no sleep once focused again
}

TEST_F(WindowFixture, FramesPerSecond)
{
    open();
    // Five steps of 0.1 s make 0.5 s, and 5 / 0.5 = 10.
    for (int i = 0; i < 5; ++i)
        window->performUpdate(0.1f);
    EXPECT_EQ(10, window->getFps());
    // Seven frames in 0.52 s give 13.46. Had the first five frames still counted, 12 / 1.02 = 11.8
    // would give 12, so this also shows that the count restarts after a result.
    for (int i = 0; i < 7; ++i)
        window->performUpdate(0.52f / 7.0f);
    EXPECT_EQ(14, window->getFps()); // 13.46 rounds up
    window->performUpdate(0.0f);
    EXPECT_EQ(0, window->getFps()); // a zero step with nothing accumulated
}

TEST_F(WindowFixture, MainLoopEndsAfterTheFrameThatSaysSo)
{
    open();
    struct CountDown : lumen::UpdateDelegate
    {
        int left = 3;
        int presents = 0;
        // Answers true at 2 and 1 left and false at 0, which makes three updates.
        bool onUpdate(float) override { return --left > 0; }
        void onPresent() override { ++presents; }
    } countDown;
    window->setUpdateDelegate(&countDown);
    window->enterMainLoop();
    EXPECT_EQ(0, countDown.left);
    EXPECT_EQ(3, countDown.presents); // the last frame is presented too
}

TEST_F(WindowFixture, AnEndAskedForBeforeTheLoopRunsNoFrame)
{
    open();
    struct Counter : lumen::UpdateDelegate
    {
        int updates = 0;
        // Gives up after three updates, so if the loop did run the test would fail on the count
        // instead of hanging.
        bool onUpdate(float) override { return ++updates < 3; }
    } counter;
    window->setUpdateDelegate(&counter);
    // As a script of the game's start does, before the application enters the loop.
    window->terminateMainLoop();
    window->enterMainLoop();
    EXPECT_EQ(0, counter.updates);
    EXPECT_FALSE(window->isRunning());
}

TEST_F(WindowFixture, DefaultUpdateDelegateEndsTheLoopAfterOneFrame)
{
    open();
    lumen::UpdateDelegate defaults;
    window->setUpdateDelegate(&defaults);
    // That this call returns at all is part of the check, since nothing else here would end the
    // loop.
    window->enterMainLoop();
    EXPECT_FALSE(window->isRunning());
}

TEST_F(WindowFixture, WithoutUpdateDelegateTheLoopRunsUntilTerminated)
{
    open();
    // With no delegate to answer false, terminateMainLoop() is the only way out of this loop.
    window->setUpdateDelegate(nullptr);
    // Every key handled puts the next key into the host's message queue, so each pump delivers exactly one.
    struct Relay : lumen::KeyboardDelegate
    {
        lumen::Window* window;
        host::window::NullWindow* host;
        int keys = 0;
        void onKeyDown(int) override
        {
            // The sixth key ends the loop and posts no successor, so the count cannot pass six.
            if (++keys == 6)
            {
                window->terminateMainLoop();
                return;
            }
            host::window::Message next;
            next.kind = host::window::MessageKind::KeyDown;
            next.key = 'K';
            // Posted to the host and not to the window's own queue: an event queued by a handler
            // is drained in the same checkEvents() call, so all six keys would be handled in one
            // go.
            host->post(next);
        }
    } relay;
    relay.window = window;
    relay.host = host;
    window->setKeyboardDelegate(&relay);
    // The first key starts the chain; without it no handler would run and the loop would never be
    // told to stop.
    inject(host::window::MessageKind::KeyDown, 'K');
    window->enterMainLoop();
    EXPECT_EQ(6, relay.keys); // three frames of two pumps each
    EXPECT_FALSE(window->isRunning());
}

TEST_F(WindowFixture, QueuesDrainInOrderWithMovesCollapsedAndScrollsSummed)
{
    open();
    using lumen::MouseEventType;
    window->queueMouseEvent(MouseEventType::MOUSE_MOVE, 1, 1, 0);
    window->queueMouseEvent(MouseEventType::MOUSE_MOVE, 2, 2, 0);
    window->queueMouseEvent(MouseEventType::MOUSE_MOVE, 3, 3, 0);
    window->queueMouseEvent(MouseEventType::MOUSE_DOWN, 3, 3, 1);
    window->queueMouseEvent(MouseEventType::MOUSE_SCROLL, 0, -1, 0);
    window->queueMouseEvent(MouseEventType::MOUSE_SCROLL, 0, -1, 0);
    window->queueMouseEvent(MouseEventType::MOUSE_CANCEL, 50, 50, 1); // a cancel does not move the cursor
    // Merging works on neighbours only. This move is kept apart from the one to 3,3 by the events
    // between them, and the scroll after it is not added to the earlier two.
    window->queueMouseEvent(MouseEventType::MOUSE_MOVE, 4, 4, 0);
    window->queueMouseEvent(MouseEventType::MOUSE_SCROLL, 1, 0, 0);
    window->queueKeyEvent(lumen::KeyEventType::KEY_DOWN, -1, 0);  // no key at all
    window->queueKeyEvent(lumen::KeyEventType::KEY_DOWN, 0, 'x'); // character only
    window->queueControllerEvent(lumen::ControllerEventType::CONTROLLER_DOWN, 5);
    window->queueControllerEvent(lumen::ControllerEventType::CONTROLLER_DOWN, 0); // no button
    window->queueControllerAxisEvent(0, 2, 0.5f);
    window->checkEvents();
    // Order holds within a kind of input, not across kinds: the character (120 is 'x') was queued
    // after the mouse events but arrives first, then come mouse and controller. The cancel queued
    // at 50,50 reports 3,3, the cursor's last place.
    EXPECT_EQ((Calls{"char 120", "move@3,3", "down 1@3,3", "scroll 0,-2", "cancel 1@3,3", "move@4,4", "scroll 1,0",
                     "button down 5", "axis 2 0.5"}),
              recorder.calls);
}

TEST_F(WindowFixture, HandlersMayQueueEventsDrainedInTheSameCall)
{
    open();
    struct Chain : lumen::KeyboardDelegate
    {
        lumen::Window* window;
        std::vector<int> seen;
        void onKeyDown(int keyCode) override
        {
            seen.push_back(keyCode);
            if (keyCode == 1)
            {
                // Queued while the key queue is being drained, and still handled before
                // checkEvents() returns.
                window->queueKeyEvent(lumen::KeyEventType::KEY_DOWN, 2, 0);
                window->queueMouseEvent(lumen::MouseEventType::MOUSE_DOWN, 0, 0, 1);
            }
        }
    } chain;
    chain.window = window;
    window->setKeyboardDelegate(&chain);
    window->queueKeyEvent(lumen::KeyEventType::KEY_DOWN, 1, 0);
    window->checkEvents();
    EXPECT_EQ((std::vector<int>{1, 2}), chain.seen);
    // The mouse press made by the key handler arrives in the same call because mouse events are
    // drained after keys. No key calls show up here, as the chain has replaced the recorder as
    // keyboard delegate.
    EXPECT_EQ((Calls{"down 1@0,0"}), recorder.calls);
}

TEST_F(WindowFixture, TouchEmulatesTheMouseUntilASecondFingerCancelsIt)
{
    open();
    using lumen::TouchEventType;
    window->queueTouchEvent(TouchEventType::TOUCH_DOWN, 10, 10, 0);
    window->queueTouchEvent(TouchEventType::TOUCH_MOVE, 12, 12, 0);
    window->checkEvents();
    EXPECT_EQ((Calls{"down 1@10,10", "move@12,12", "touch 1"}), recorder.calls); // only the latest list
    recorder.calls.clear();

    // The second finger turns the emulated press into a cancel at 12,12, the last emulated
    // position, and not at the new finger's 50,50.
    window->queueTouchEvent(TouchEventType::TOUCH_DOWN, 50, 50, 1);
    EXPECT_TRUE(window->isMultiTouchActive());
    window->queueTouchEvent(TouchEventType::TOUCH_UP, 50, 50, 1);
    window->queueTouchEvent(TouchEventType::TOUCH_MOVE, 14, 14, 0); // still no emulation: one finger is down
    window->checkEvents();
    EXPECT_EQ((Calls{"cancel 1@12,12", "touch 1"}), recorder.calls);
    recorder.calls.clear();

    // Lifting the last finger ends the multi-touch state. No mouse up follows, because the press
    // was already cancelled.
    window->queueTouchEvent(TouchEventType::TOUCH_UP, 14, 14, 0);
    EXPECT_FALSE(window->isMultiTouchActive());
    window->queueTouchEvent(TouchEventType::TOUCH_DOWN, 20, 20, 0); // a fresh press is emulated again
    window->checkEvents();
    EXPECT_EQ((Calls{"down 1@20,20", "touch 1"}), recorder.calls);
    recorder.calls.clear();

    // Out-of-range indices are ignored; a cancel removes the finger and queues nothing.
    window->queueTouchEvent(TouchEventType::TOUCH_DOWN, 0, 0, 0);
    // With one finger down, only index 0 names a finger and only index 1 could add one, so a
    // second press of 0, a lift of 5 and a move of 3 all fall outside.
    window->queueTouchEvent(TouchEventType::TOUCH_UP, 0, 0, 5);
    window->queueTouchEvent(TouchEventType::TOUCH_MOVE, 0, 0, 3);
    window->checkEvents();
    EXPECT_TRUE(recorder.calls.empty());
    window->queueTouchEvent(TouchEventType::TOUCH_CANCEL, 0, 0, 0);
    window->checkEvents();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(window->getTouches().empty());
}

TEST_F(WindowFixture, InputModeChangesParkTheCursorForControllers)
{
    open();
    window->setInputMode(lumen::InputMode::CONTROLLER);
    EXPECT_EQ(lumen::InputMode::CONTROLLER, window->getInputMode());
    EXPECT_EQ(-10000.0f, window->getCursorPosition().x);
    EXPECT_EQ(-10000.0f, window->getCursorPosition().y);
    // Setting the mode already in force must not notify again, hence a single "mode 2" below.
    window->setInputMode(lumen::InputMode::CONTROLLER);
    EXPECT_EQ((Calls{"mode 2"}), recorder.calls);
    EXPECT_EQ("UNDEFINED", lumen::InputMode::getName(7));
    EXPECT_EQ("TOUCH", lumen::InputMode::getName(lumen::InputMode::TOUCH));
}

TEST_F(WindowFixture, OptionsText)
{
    lumen::Window::Options options;
    EXPECT_EQ("none", options.toString());
    options.fpsCounter = true;
    options.hotkeyFullscreen = true;
    // "none" speaks only of the options the text lists; these two are set but not among them.
    EXPECT_EQ("none", options.toString());
    options.resizable = true;
    EXPECT_EQ("resizable", options.toString());
}

TEST_F(WindowFixture, TimerKeepsMillisecondStepsAfterHoursOfRunning)
{
    clock.set(0.0);
    lumen::Timer timer;
    // Five hours are 18,000,000 ms, beyond 2^24 = 16,777,216, where a 32-bit float can only step
    // by 2 ms. A time held in a float would lose the 1 ms below; a double keeps even the quarter
    // exactly.
    clock.advance(5.0 * 3600.0 * 1000.0); // five hours
    const double before = timer.getTime();
    clock.advance(1.0);
    EXPECT_EQ(1.0, timer.getTime() - before);
    clock.advance(0.25);
    EXPECT_EQ(1.25, timer.getTime() - before);
}
