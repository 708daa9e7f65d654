/*
 * Checks how a video manager shares its worker threads among clips, and how clips behave while
 * workers decode them. The scheduling tests stop the threads and request work themselves, over
 * fake clips with ready counts set by hand, so an answer depends just on the clips' state and the
 * history of work. Others run real workers on encoded clips: the test thread takes frames and
 * moves the clocks while the workers fill the queues. A gated source can hold a read, which
 * catches an opening or a seek in the middle.
 */
#include "tests/video/VideoTestSupport.h"
#include "video/OgvDataSource.h"
#include "video/OgvException.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoFrame.h"
#include "video/OgvVideoManager.h"
#include "video/OgvWorkerThread.h"
#include "video/Theora/OgvVideoClip_Theora.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace
{

// A clip with a queue of its own size and no decoder, for the scheduler.
class FakeClip : public OgvVideoClip
{
public:
    FakeClip(const char* name, int queueSize, float fps = 25.0f)
        : OgvVideoClip(std::make_unique<OgvMemoryFileDataSource>(nullptr, 0, name), TH_GREY, queueSize, false)
    {
        width = height = stride = 16;
        this->fps = fps;
        frameQueue = std::make_unique<OgvFrameQueue>(this);
        frameQueue->setSize(queueSize);
    }

    // Marks the first count frames as ready and clears the rest, so the number can also go down: 2
    // of 4 sets frames 0 and 1 and clears 2 and 3. Both flags change under the queue's lock.
    void setReady(int count)
    {
        stratum::Mutex::ScopeLock lock(&frameQueue->getMutex());
        int i = 0;
        for (const auto& frame : frameQueue->getFrames())
        {
            frame->ready = frame->inUse = i++ < count;
        }
    }

    // Does nothing, so a seek asked of a fake clip stays pending for the scheduler to see.
    void doSeek() override {}
    bool readData() override { return false; }
    void load() override {}
    void rewind() override {}
    stratum::String getDecoderName() override { return "Fake"; }
    bool decodeNextFrame() override { return false; }
};

// A manager whose scheduler the test drives alone.
struct Scheduler
{
    OgvVideoManager manager{1};
    std::vector<FakeClip*> clips;
    // A non-null mark for who took a clip. No thread object stands behind it, so it must not be
    // dereferenced.
    OgvWorkerThread* worker = reinterpret_cast<OgvWorkerThread*>(0x10);

    // A manager cannot be made without a worker, but a running one would take work between the
    // test's own requests.
    Scheduler() { manager.destroyWorkerThreads(); }

    FakeClip* add(const char* name, int ready, int queueSize = 4)
    {
        auto clip = std::make_unique<FakeClip>(name, queueSize);
        clip->setReady(ready);
        // The pointer is taken before the manager becomes the owner, and is good until the clip is
        // destroyed through the manager.
        clips.push_back(clip.get());
        manager.addVideoClip(std::move(clip));
        return clips.back();
    }

    // The name of the clip handed out (released again at once, as a finished worker does), or "".
    std::string next()
    {
        OgvVideoClip* clip = manager.requestWork(worker);
        if (clip == nullptr)
        {
            return "";
        }
        // Otherwise the clip would count as being decoded, and the next request would pass it
        // over.
        clip->assignedWorker.store(nullptr);
        // Cuts off the "MEM:" that a memory source puts before its name.
        return clip->getName().substr(4);
    }
};

TEST(OgvVideoManager, ZeroWorkersAreRefused)
{
    try
    {
        OgvVideoManager manager(0);
        FAIL() << "no exception";
    }
    catch (const _OgvGenericException& e)
    {
        EXPECT_EQ(e.getMessage(), "Unable to create OgvVideoManager, at least one worker thread is reqired");
    }
}

// Each block makes a manager of its own, so no history carries over from one case to the next.
TEST(OgvVideoManager, SchedulerServesTheNeediestClipFirst)
{
    {
        Scheduler s;
        s.add("only", 1);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(s.next(), "only");
        }
        EXPECT_EQ(s.manager.getWorkLogSize(), 0) << "one clip keeps no history";
    }
    {
        Scheduler s;
        s.add("a", 1);
        s.add("b", 1);
        EXPECT_EQ(s.next(), "a") << "equal clips: the first";
        EXPECT_EQ(s.next(), "b") << "then the one served less";
        EXPECT_EQ(s.manager.getWorkLogSize(), 2);
    }
    {
        Scheduler s;
        s.add("full", 4);
        s.add("some", 2);
        EXPECT_EQ(s.next(), "some");
        s.clips[1]->setReady(4);
        EXPECT_EQ(s.next(), "") << "full queues get no work";
    }
    {
        Scheduler s;
        s.add("buffered", 3);
        FakeClip* seeking = s.add("seeking", 3);
        seeking->seek(0.5f);
        EXPECT_EQ(s.next(), "seeking") << "a pending seek counts as empty";
    }
    {
        Scheduler s;
        s.add("paused", 1)->getTimer()->pause();
        s.add("playing", 3);
        EXPECT_EQ(s.next(), "playing") << "playing clips come first";
        s.clips[1]->getTimer()->pause();
        EXPECT_EQ(s.next(), "paused") << "all paused: they still fill";
        // The paused clip has 1 of 4 frames ready and the playing one none, so the playing one
        // goes first; the history then lets the other in.
        s.clips[0]->waitingForCache.store(true);
        s.clips[1]->getTimer()->play();
        s.clips[1]->setReady(0);
        EXPECT_EQ(s.next(), "playing");
        EXPECT_EQ(s.next(), "paused") << "a paused clip waiting for its cache is served with the playing ones";
    }
    {
        Scheduler s;
        s.add("busy", 0)->assignedWorker.store(s.worker);
        EXPECT_EQ(s.next(), "") << "a clip being decoded is not handed out twice";
    }
}

TEST(OgvVideoManager, ClipAtSpeedZeroDoesNotStopTheOthers)
{
    Scheduler s;
    s.add("frozen", 0)->getTimer()->setSpeed(0.0f);
    s.add("moving", 1);
    // The ready counts stay the same throughout, so the order changes through the history of work
    // alone.
    std::vector<std::string> served;
    for (int i = 0; i < 5; ++i)
    {
        served.push_back(s.next());
    }
    // The empty frozen clip weighs twice the moving one (weighed as at speed 1), which the history evens out.
    EXPECT_EQ(served, (std::vector<std::string>{"frozen", "moving", "frozen", "frozen", "moving"}));
}

TEST(OgvVideoManager, HistoryIsBoundedAndForgetsDestroyedClips)
{
    Scheduler s;
    s.add("a", 0);
    s.add("b", 0);
    // Equal clips take turns, so the last 50 entries hold 25 for each, and 25 remain once one clip
    // is destroyed. Entries that drop out of the log are also taken off the clips' own counts,
    // which is why these add up to 50 and not 120.
    for (int i = 0; i < 120; ++i)
    {
        s.next();
    }
    EXPECT_EQ(s.manager.getWorkLogSize(), 50);
    EXPECT_EQ(s.clips[0]->assignedCount + s.clips[1]->assignedCount, 50);
    s.manager.destroyVideoClip(s.clips[0]);
    EXPECT_EQ(s.manager.getWorkLogSize(), 25);
    EXPECT_EQ(s.manager.getVideoClips().size(), 1u);
    s.manager.destroyVideoClip(nullptr);
}

// Polls every 2 ms. The condition is tested before the deadline, so one that already holds
// succeeds whatever the limit, and a timeout returns false so that the caller can still clean up.
bool waitFor(const std::function<bool()>& condition, int seconds = 20)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The source owns its bytes, so each one gets a copy and several clips can be made from one
// encoding.
std::unique_ptr<OgvMemoryFileDataSource> memorySource(const tarn::test::Bytes& bytes, const char* name)
{
    auto data = std::make_unique<unsigned char[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    return std::make_unique<OgvMemoryFileDataSource>(std::move(data), bytes.size(), name);
}

TEST(OgvVideoManager, TwoWorkersDecodeTwoClips)
{
    tarn::test::LogCapture log;
    tarn::test::ClipSpec spec;
    spec.frames = 40;
    tarn::test::Bytes bytes = tarn::test::encodeClip(spec);
    std::vector<tarn::test::Planes> reference = tarn::test::decodeBare(bytes);
    OgvVideoManager manager(2);
    EXPECT_TRUE(log.contains("Initializing Velqor (1.1)\n  - libtheora version: "));
    EXPECT_EQ(manager.getWorkerThreadCount(), 2);
    OgvVideoClip* first = manager.createVideoClip(memorySource(bytes, "one.ogv"), TH_GREY, 4);
    OgvVideoClip* second = manager.createVideoClip(memorySource(bytes, "two.ogv"), TH_GREY);
    EXPECT_TRUE(log.contains("Creating video from data source: MEM:one.ogv [4 precached frames]."));
    // No count was passed for the second clip, so it gets the default of 8 frames.
    EXPECT_EQ(second->getFrameQueue()->getSize(), 8);
    // Both clips are played to their end on this thread while the workers decode ahead.
    for (OgvVideoClip* clip : {first, second})
    {
        for (int i = 0; i < 40; ++i)
        {
            OgvVideoFrame* frame = nullptr;
            ASSERT_TRUE(waitFor([&] { return (frame = clip->getNextFrame()) != nullptr; })) << "frame " << i;
            ASSERT_EQ(frame->frameNumber, i);
            EXPECT_EQ(0, std::memcmp(frame->getBuffer(), reference[i].y.data(), reference[i].y.size()));
            clip->popFrame();
            // Moves the clock exactly to the next frame's time, and not before this one is shown.
            // However slow a worker is, it then finds no frame late and skips none, so the numbers
            // come without gaps.
            clip->getTimer()->seek((i + 1) / 25.0f);
        }
        // A worker may find the end of the data just after the last frame was taken, so this has
        // to wait.
        EXPECT_TRUE(waitFor([&] { return clip->isDone(); }));
    }
    manager.destroyVideoClip(first);
    EXPECT_TRUE(log.contains("Destroying video clip: MEM:one.ogv"));
    EXPECT_EQ(manager.getVideoClips(), std::vector<OgvVideoClip*>{second});
}

tarn::test::Bytes clipOf(int frames)
{
    tarn::test::ClipSpec spec;
    spec.frames = frames;
    return tarn::test::encodeClip(spec);
}

// Shows the clip's frames from..to as a game would, advancing its clock; the frames that came in time.
int showFrames(OgvVideoClip* clip, int from, int to, int seconds = 20)
{
    for (int i = from; i < to; ++i)
    {
        OgvVideoFrame* frame = nullptr;
        if (!waitFor([&] { return (frame = clip->getNextFrame()) != nullptr; }, seconds))
        {
            // Frames from to i - 1 were shown in time.
            return i - from;
        }
        // EXPECT and not ASSERT, which returns without a value and so cannot be used in a function
        // that returns an int.
        EXPECT_EQ(frame->frameNumber, i);
        clip->popFrame();
        clip->getTimer()->seek((i + 1) / 25.0f);
    }
    return to - from;
}

TEST(OgvVideoManager, AClipBeingOpenedDoesNotHoldThePlayingOnesWorker)
{
    OgvVideoManager manager(1);
    tarn::test::Bytes bytes = clipOf(40);
    OgvVideoClip* playing = manager.createVideoClip(memorySource(bytes, "playing.ogv"), TH_GREY, 4);
    ASSERT_TRUE(waitFor([&] { return playing->getFrameQueue()->getReadyCount() == 4; }));
    auto gated = std::make_unique<tarn::test::GatedSource>(bytes, "opening.ogv");
    // Kept for working the gate after the source itself has moved into the clip.
    tarn::test::GatedSource* gate = gated.get();
    gate->close();
    OgvVideoClip* opening = nullptr;
    std::thread opener([&] { opening = manager.createVideoClip(std::move(gated), TH_GREY, 4); });
    bool held = gate->waitUntilHeld();
    // Twice the queue: the worker has to decode while the second clip is held in the middle of its opening.
    int shown = held ? showFrames(playing, 0, 8, 5) : 0;
    // Opened and joined before the first ASSERT below: a failing ASSERT returns from the test, and
    // destroying a std::thread that is still joinable ends the program.
    gate->open();
    opener.join();
    ASSERT_TRUE(held);
    EXPECT_EQ(shown, 8);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(manager.getVideoClips().size(), 2u);
    EXPECT_EQ(showFrames(opening, 0, 4), 4);
}

// The clock belongs to the main thread: a pause that lands while the worker is in the middle of a seek holds.
TEST(OgvVideoManager, APauseMadeDuringASeekHolds)
{
    OgvVideoManager manager(1);
    auto gated = std::make_unique<tarn::test::GatedSource>(clipOf(40), "seeking.ogv");
    tarn::test::GatedSource* gate = gated.get();
    OgvVideoClip* clip = manager.createVideoClip(std::move(gated), TH_GREY, 4);
    ASSERT_TRUE(waitFor([&] { return clip->getFrameQueue()->getReadyCount() == 4; }));
    // Closed once the queue is full and the worker has nothing left to read. The seek then gives
    // it work, and it stops at the gate.
    gate->close();
    clip->seek(1.0f);
    bool held = gate->waitUntilHeld();
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 1.0f);
    clip->update(0.5f);
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 1.0f) << "the clock holds while the seek is pending";
    clip->getTimer()->pause();
    // Comes before the ASSERT, so that a failing test does not leave the worker held while the
    // manager is being destroyed.
    gate->open();
    ASSERT_TRUE(held);
    // Waits for both the end of the seek and a first frame from the new position, which is frame
    // 25 at 1.0 s.
    ASSERT_TRUE(waitFor([&] { return clip->getSeekFrame() == -1 && clip->getFrameQueue()->getReadyCount() > 0; }));
    EXPECT_TRUE(clip->getTimer()->isPaused());
    for (int i = 0; i < 3; ++i)
    {
        clip->update(0.1f);
    }
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 1.0f);
    OgvVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameNumber, 25);
    clip->getTimer()->play();
    clip->update(0.1f);
    EXPECT_NEAR(clip->getTimer()->getTime(), 1.1f, 1e-5f);
}

TEST(OgvVideoManager, AFinishedClipCostsTheWorkersNothing)
{
    OgvVideoManager manager(2);
    OgvVideoClip* clip = manager.createVideoClip(memorySource(clipOf(10), "short.ogv"), TH_GREY, 4);
    ASSERT_EQ(showFrames(clip, 0, 10), 10);
    ASSERT_TRUE(waitFor([&] { return clip->isDone(); }));
    // Lets the workers finish their last requests, so that the count taken next is one of idle
    // workers.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    uint64_t before = manager.getWorkRequestCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(manager.getWorkRequestCount(), before) << "idle workers wait for a signal";
    // A seek makes it work again.
    clip->seek(0.0f);
    clip->getTimer()->seek(0.0f);
    EXPECT_EQ(showFrames(clip, 0, 3), 3);
    EXPECT_GT(manager.getWorkRequestCount(), before);
}

TEST(OgvVideoManager, ClipThatFailsToLoadIsReleased)
{
    OgvVideoManager manager(1);
    // The first source is no Ogg stream and the second names a file that does not exist. Both fail
    // inside createVideoClip, and the manager must not keep a clip from either.
    EXPECT_THROW(manager.createVideoClip(memorySource(tarn::test::Bytes(100, 'x'), "bad.ogv"), TH_RGB),
                 _OgvGenericException);
    EXPECT_THROW(manager.createVideoClip("/nonexistent/tarn/clip.ogv", TH_RGB), _OgvGenericException);
    EXPECT_TRUE(manager.getVideoClips().empty());
}

} // namespace
