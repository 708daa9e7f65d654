// Message delivery of the display-less window: queued, capped per pump, and synchronous where the system is.
#include "host/window/Cursor.h"
#include "host/window/NullPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace host::window;

namespace
{

// Drives a NullWindow without any display and checks which messages its procedure gets, in what
// order and at what moment. Posted messages wait in a queue until pump hands them out, while show,
// setGeometry and destroy call the procedure before they return. The recorder keeps arrivals in
// order; its procedure holds a pointer to it, so it must outlive the window, as the fixture's
// member does for windows local to a test. The last tests cover creation failure, swapping the
// global platform, and mapping client positions to drawable pixels.
struct Recorder
{
    std::vector<Message> seen;
    Window::Procedure procedure()
    {
        return [this](const Message& m) { seen.push_back(m); };
    }
    std::vector<MessageKind> kinds() const
    {
        std::vector<MessageKind> k;
        for (const Message& m : seen)
            k.push_back(m.kind);
        return k;
    }
};

Message make(MessageKind kind, int x = 0, int y = 0)
{
    Message m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    return m;
}

// The framework builds a new fixture for each test, so platform and recorder start out fresh.
class NullWindowTest : public ::testing::Test
{
protected:
    std::unique_ptr<NullWindow> open(int w = 640, int h = 480)
    {
        std::string error;
        WindowParams params;
        params.title = "t";
        params.width = w;
        params.height = h;
        auto window = platform.createWindow(params, error);
        // Ownership moves to a pointer of the derived type so that tests can reach post and
        // pending. The unchecked cast relies on NullPlatform creating NullWindow objects.
        auto* nw = static_cast<NullWindow*>(window.release());
        nw->setProcedure(recorder.procedure());
        return std::unique_ptr<NullWindow>(nw);
    }
    NullPlatform platform;
    Recorder recorder;
};

} // namespace

TEST_F(NullWindowTest, PumpDeliversAtMostTheGivenNumber)
{
    auto w = open();
    for (int i = 0; i < 150; ++i)
        w->post(make(MessageKind::KeyDown));
    EXPECT_TRUE(recorder.seen.empty()); // nothing before the pump
    // The result is the number delivered: 150 posted messages come out as 100, then 50, then 0.
    EXPECT_EQ(100, w->pump(100));
    EXPECT_EQ(100u, recorder.seen.size());
    EXPECT_EQ(50u, w->pending());
    EXPECT_EQ(50, w->pump(100));
    EXPECT_EQ(0, w->pump(100));
}

TEST_F(NullWindowTest, EveryMoveIsPrecededBySetCursor)
{
    auto w = open(100, 50);
    w->post(make(MessageKind::MouseMove, 10, 10));
    // With a width of 100 the client area covers x from 0 to 99, so 100 is the first position
    // outside.
    w->post(make(MessageKind::MouseMove, 100, 10)); // just right of the client area
    w->pump(10);
    ASSERT_EQ((std::vector<MessageKind>{MessageKind::SetCursor, MessageKind::MouseMove, MessageKind::SetCursor,
                                        MessageKind::MouseMove}),
              recorder.kinds());
    // The flag is read from the SetCursor messages, at indexes 0 and 2, each describing the move
    // right after it.
    EXPECT_TRUE(recorder.seen[0].inClient);
    EXPECT_FALSE(recorder.seen[2].inClient);
}

TEST_F(NullWindowTest, ShowAndGeometryDeliverSizeDuringTheCall)
{
    auto w = open(640, 480);
    w->show();
    // There has been no pump yet, so this Size can only have come from inside show.
    ASSERT_EQ(1u, recorder.seen.size());
    EXPECT_EQ(MessageKind::Size, recorder.seen[0].kind);
    EXPECT_EQ(640, recorder.seen[0].x);
    w->setGeometry(0, 0, 800, 600);
    ASSERT_EQ(2u, recorder.seen.size());
    EXPECT_EQ(800, recorder.seen[1].x);
    EXPECT_EQ(600, recorder.seen[1].y);
    // The system repeating the same size later is not news.
    Message same = make(MessageKind::Size, 800, 600);
    w->post(same);
    w->pump(10);
    EXPECT_EQ(2u, recorder.seen.size());
}

TEST_F(NullWindowTest, RestoreAfterMinimiseIsDeliveredEvenAtTheSameSize)
{
    auto w = open(640, 480);
    w->show();
    Message minimised = make(MessageKind::Size);
    minimised.size = SizeKind::Minimized;
    w->post(minimised);
    // Equal to the size that show delivered, so it would be dropped as a repeat if the minimise
    // did not stand between them.
    w->post(make(MessageKind::Size, 640, 480));
    w->pump(10);
    ASSERT_EQ(3u, recorder.seen.size());
    EXPECT_EQ(SizeKind::Minimized, recorder.seen[1].size);
    EXPECT_EQ(SizeKind::Restored, recorder.seen[2].size);
}

TEST_F(NullWindowTest, DestroyDeactivatesThenDestroys)
{
    struct Case
    {
        bool activeFirst;
        std::vector<MessageKind> expected;
    };
    // The first Activate is the posted one; the second comes from destroy and carries Inactive. A
    // window that was never active gets Destroy alone.
    const Case cases[] = {
        {true, {MessageKind::Activate, MessageKind::Activate, MessageKind::Destroy}},
        {false, {MessageKind::Destroy}},
    };
    for (const Case& c : cases)
    {
        // Both cases share one fixture, so the messages of the first must be cleared away.
        recorder.seen.clear();
        auto w = open();
        if (c.activeFirst)
        {
            Message activate = make(MessageKind::Activate);
            activate.activation = ClickActive;
            w->post(activate);
            w->pump(10);
            EXPECT_TRUE(w->isActive());
        }
        w->post(make(MessageKind::KeyDown)); // never delivered: the window is gone
        w->destroy();
        EXPECT_EQ(c.expected, recorder.kinds());
        if (c.activeFirst)
        {
            EXPECT_EQ(Inactive, recorder.seen[1].activation);
        }
        EXPECT_TRUE(w->isDestroyed());
        EXPECT_EQ(0, w->pump(10));
        // The platform forgets the window at destroy, although the test still owns the object.
        EXPECT_TRUE(platform.windows().empty());
    }
}

TEST_F(NullWindowTest, ProcedureMayCallBackIntoTheWindow)
{
    auto w = open(640, 480);
    std::vector<MessageKind> order;
    // Replaces the recorder's procedure with one that resizes the window in the middle of a pump,
    // so delivery has to cope with being re-entered.
    w->setProcedure(
        [&](const Message& m)
        {
            order.push_back(m.kind);
            if (m.kind == MessageKind::KeyDown)
                w->setGeometry(0, 0, 320, 200); // Size arrives inside this call, before the next queued message
        });
    w->post(make(MessageKind::KeyDown));
    w->post(make(MessageKind::KeyUp));
    w->pump(10);
    EXPECT_EQ((std::vector<MessageKind>{MessageKind::KeyDown, MessageKind::Size, MessageKind::KeyUp}), order);
}

TEST_F(NullWindowTest, CreationFailureIsReported)
{
    platform.failNextWindow = true;
    std::string error;
    WindowParams params;
    EXPECT_EQ(nullptr, platform.createWindow(params, error));
    EXPECT_FALSE(error.empty());
    // The failure is used up by one attempt: creation works again without the flag being reset.
    EXPECT_NE(nullptr, platform.createWindow(params, error));
}

TEST(Platform, InstalledPlatformIsUsedAndReplaced)
{
    // The platform is global to the process, so the earlier one is kept and put back at the end
    // for later tests.
    auto previous = installPlatform(std::make_unique<NullPlatform>());
    auto* null = dynamic_cast<NullPlatform*>(&platform());
    ASSERT_NE(nullptr, null);
    null->display = {1024, 768};
    EXPECT_EQ(1024, platform().displaySize().width);
    std::string error;
    EXPECT_EQ(nullptr, platform().loadCursor("/nonexistent/arrow.cur", error));
    // The error must name the file that could not be loaded.
    EXPECT_NE(std::string::npos, error.find("/nonexistent/arrow.cur"));
    installPlatform(std::move(previous));
}


TEST_F(NullWindowTest, ScaledDrawableMapsClientPositionsOntoItsPixels)
{
    auto window = open(100, 50);
    EXPECT_EQ(window->drawableSize().width, 100);
    EXPECT_EQ(window->toDrawable({7, 9}).x, 7) << "unscaled positions stay as they are";
    window->fakeDrawableScale(2);
    EXPECT_EQ(window->drawableSize().width, 200);
    EXPECT_EQ(window->drawableSize().height, 100);
    struct Case
    {
        Point client, drawable;
    };
    // Both coordinates are simply doubled, with no clamping: (-1, -1) becomes (-2, -2), and (100,
    // 50), just past the corner, becomes (200, 100).
    const Case cases[] = {{{0, 0}, {0, 0}},     {{10, 5}, {20, 10}},   {{99, 49}, {198, 98}},
                          {{-1, -1}, {-2, -2}}, {{100, 50}, {200, 100}}};
    for (const Case& c : cases)
    {
        Point p = window->toDrawable(c.client);
        EXPECT_EQ(p.x, c.drawable.x) << c.client.x;
        EXPECT_EQ(p.y, c.drawable.y) << c.client.y;
    }
    // The drawable follows the client size.
    window->setGeometry(0, 0, 30, 20);
    EXPECT_EQ(window->drawableSize().width, 60);
    // A scale of 0 counts as unscaled, so the drawable is 30 wide again, like the client area, and
    // not empty.
    window->fakeDrawableScale(0);
    EXPECT_EQ(window->drawableSize().width, 30);
}

