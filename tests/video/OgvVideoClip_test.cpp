#include "host/sys/Clock.h"
#include "tests/video/VideoTestSupport.h"
#include "video/OgvDataSource.h"
#include "video/OgvException.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoFrame.h"
#include "video/Theora/OgvVideoClip_Theora.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using tarn::test::Bytes;

tarn::test::ClipSpec smallClip(int frames)
{
    tarn::test::ClipSpec spec;
    spec.width = 60;
    spec.height = 44;
    spec.frames = frames;
    return spec;
}

const Bytes& clip30()
{
    static const Bytes bytes = tarn::test::encodeClip(smallClip(30));
    return bytes;
}

const Bytes& clip130()
{
    static const Bytes bytes = tarn::test::encodeClip(smallClip(130));
    return bytes;
}

// Decodes until a frame is ready at the front, as a worker would; false when the decoder has nothing more.
bool decodeUntilReady(OgvVideoClip& clip)
{
    for (int attempts = 0; attempts < 1000; ++attempts)
    {
        {
            OgvFrameQueue* queue = clip.getFrameQueue();
            stratum::Mutex::ScopeLock lock(&queue->getMutex());
            if (queue->getFirstAvailableFrame() != nullptr)
            {
                return true;
            }
        }
        if (!clip.decodeNextFrame() && clip.isEndOfFile())
        {
            return false;
        }
    }
    return false;
}

// Plays the clip with two drawn frames per video frame (as a game drawing faster than the video does), decoding
// as needed; the frame numbers shown, in order.
std::vector<int> playToEnd(OgvVideoClip& clip, int maxSteps)
{
    std::vector<int> shown;
    for (int step = 0; step < maxSteps && !clip.isDone(); ++step)
    {
        while (clip.decodeNextFrame())
        {
        }
        if (OgvVideoFrame* frame = clip.getNextFrame())
        {
            shown.push_back(frame->frameNumber);
            clip.popFrame();
        }
        clip.update(0.5f / clip.getFps());
    }
    return shown;
}

std::vector<int> sequence(int from, int count)
{
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i)
    {
        numbers.push_back(from + i);
    }
    return numbers;
}

TEST(OgvVideoClip, GeometryRateAndLengthOfAGeneratedClip)
{
    auto clip = tarn::test::loadClip(clip30(), TH_RGBA, 4);
    EXPECT_EQ(clip->getName(), "MEM:clip.ogv");
    EXPECT_EQ(clip->getDecoderName(), "Theora");
    EXPECT_EQ(clip->getWidth(), 32); // the alpha layout halves the coded 64
    EXPECT_EQ(clip->getHeight(), 48);
    EXPECT_EQ(clip->getStride(), 32);
    EXPECT_EQ(clip->getSubFrameWidth(), 60);
    EXPECT_EQ(clip->getSubFrameHeight(), 44);
    EXPECT_FLOAT_EQ(clip->getFps(), 25.0f);
    EXPECT_EQ(clip->getNumFrames(), 30);
    EXPECT_FLOAT_EQ(clip->getDuration(), 1.2f);
    EXPECT_EQ(clip->getFrameQueue()->getSize(), 4);

    tarn::test::ClipSpec spec = smallClip(10);
    spec.width = 100;
    spec.fpsNumerator = 30000;
    spec.fpsDenominator = 1001;
    auto other = tarn::test::loadClip(tarn::test::encodeClip(spec), TH_BGR, 2);
    EXPECT_EQ(other->getWidth(), 112);
    EXPECT_NEAR(other->getFps(), 29.97f, 0.001f);
    EXPECT_EQ(other->getNumFrames(), 10);
    auto data = std::make_unique<unsigned char[]>(clip30().size());
    std::memcpy(data.get(), clip30().data(), clip30().size());
    OgvVideoClip_Theora power2(std::make_unique<OgvMemoryFileDataSource>(std::move(data), clip30().size(), "p"),
                               TH_RGB, 1, true);
    power2.load();
    EXPECT_EQ(power2.getStride(), 64);
    EXPECT_EQ(power2.getFrameQueue()->front()->getBufferSize(), 3u * 64 * 48);
}

TEST(OgvVideoClip, PlaysEveryFrameInOrderAndReportsDone)
{
    tarn::test::LogCapture log;
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 4);
    EXPECT_EQ(playToEnd(*clip, 200), sequence(0, 30));
    EXPECT_TRUE(clip->isDone());
    for (int i = 0; i < 4; ++i)
    {
        clip->update(0.02f);
    }
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), clip->getDuration()) << "the clock stops at the end";
    EXPECT_FALSE(clip->decodeNextFrame());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("MEM:clip.ogv finished playing"));
}

TEST(OgvVideoClip, FramesCarryTheDecodedPicture)
{
    std::vector<tarn::test::Planes> reference = tarn::test::decodeBare(clip30());
    ASSERT_EQ(reference.size(), 30u);
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 4);
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_TRUE(decodeUntilReady(*clip));
        OgvVideoFrame* frame = clip->getNextFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->frameNumber, i);
        EXPECT_FLOAT_EQ(frame->timeToDisplay, i / 25.0f);
        EXPECT_EQ(0, std::memcmp(frame->getBuffer(), reference[i].y.data(), reference[i].y.size())) << "frame " << i;
        clip->popFrame();
        clip->getTimer()->seek((i + 1.5f) / 25.0f);
    }
}

TEST(OgvVideoClip, LoopsBackToTheFirstFrame)
{
    tarn::test::LogCapture log;
    std::vector<tarn::test::Planes> reference = tarn::test::decodeBare(clip30());
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 4);
    clip->setAutoRestart(true);
    std::vector<int> shown;
    std::vector<int> iterations;
    for (int step = 0; step < 150; ++step)
    {
        while (clip->decodeNextFrame() && clip->getFrameQueue()->getReadyCount() < 4)
        {
        }
        if (OgvVideoFrame* frame = clip->getNextFrame())
        {
            shown.push_back(frame->frameNumber);
            iterations.push_back(frame->iteration);
            if (frame->frameNumber == 0 && frame->iteration == 1)
            {
                EXPECT_EQ(0, std::memcmp(frame->getBuffer(), reference[0].y.data(), reference[0].y.size()));
            }
            clip->popFrame();
        }
        clip->update(0.5f / 25.0f);
    }
    std::vector<int> expected = sequence(0, 30);
    std::vector<int> second = sequence(0, 30);
    expected.insert(expected.end(), second.begin(), second.end());
    std::vector<int> third = sequence(0, 15);
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(iterations[29], 0);
    EXPECT_EQ(iterations[30], 1);
    EXPECT_EQ(iterations[60], 2);
    EXPECT_EQ(clip->getPlaybackIteration(), 2);
    EXPECT_FALSE(clip->isDone());
    EXPECT_FALSE(log.contains("finished playing"));
}

TEST(OgvVideoClip, SeekDecodesFromTheKeyFrameAndShowsTheTarget)
{
    std::vector<tarn::test::Planes> reference = tarn::test::decodeBare(clip130());
    ASSERT_EQ(reference.size(), 130u);
    auto clip = tarn::test::loadClip(clip130(), TH_GREY, 4);
    ASSERT_TRUE(decodeUntilReady(*clip));
    clip->seek(100 / 25.0f);
    EXPECT_EQ(clip->getSeekFrame(), 100);
    EXPECT_EQ(clip->getNextFrame(), nullptr) << "nothing is shown while the seek is pending";
    clip->doSeek();
    EXPECT_EQ(clip->getSeekFrame(), -1);
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 4.0f);
    EXPECT_FALSE(clip->getTimer()->isPaused());
    for (int i = 100; i < 104; ++i)
    {
        ASSERT_TRUE(decodeUntilReady(*clip));
        OgvVideoFrame* frame = clip->getNextFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frameNumber, i);
        // Only a decode that started at the key frame before 100 reproduces the picture exactly.
        EXPECT_EQ(0, std::memcmp(frame->getBuffer(), reference[i].y.data(), reference[i].y.size())) << "frame " << i;
        clip->popFrame();
        clip->update(1.0f / 25.0f);
    }

    clip->seek(0.0f);
    clip->doSeek();
    ASSERT_TRUE(decodeUntilReady(*clip));
    OgvVideoFrame* first = clip->getNextFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->frameNumber, 0);
    EXPECT_EQ(0, std::memcmp(first->getBuffer(), reference[0].y.data(), reference[0].y.size()));
}

TEST(OgvVideoClip, SeekTargetsAreClampedToTheClip)
{
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 2);
    const struct
    {
        float time;
        int frame;
    } cases[] = {{-3.0f, 0}, {0.0f, 0}, {0.5f, 12}, {1.19f, 29}, {1.2f, 30}, {100.0f, 30}};
    for (const auto& c : cases)
    {
        clip->seek(c.time);
        EXPECT_EQ(clip->getSeekFrame(), c.frame) << "time " << c.time;
    }
}

TEST(OgvVideoClip, FirstFrameShowsAtOnceLaterOnesOnTime)
{
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 4);
    clip->decodeNextFrame();
    clip->decodeNextFrame();
    clip->getTimer()->seek(-1.0f); // every frame lies ahead
    OgvVideoFrame* first = clip->getNextFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->frameNumber, 0);
    clip->popFrame();
    EXPECT_EQ(clip->getNextFrame(), nullptr) << "frame 1 is early";
    clip->getTimer()->seek(0.04f);
    ASSERT_NE(clip->getNextFrame(), nullptr);
    EXPECT_EQ(clip->getNextFrame()->frameNumber, 1);
}

TEST(OgvVideoClip, OverdueFramesAreDroppedButTheNewest)
{
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 4);
    for (int i = 0; i < 3; ++i)
    {
        clip->decodeNextFrame();
    }
    ASSERT_EQ(clip->getFrameQueue()->getReadyCount(), 3);
    clip->getTimer()->seek(10.0f);
    OgvVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameNumber, 2);
    EXPECT_EQ(clip->getFrameQueue()->getReadyCount(), 1);
    clip->getTimer()->seek(20.0f);
    EXPECT_EQ(clip->getNextFrame(), frame) << "the last ready frame is never dropped";
}

TEST(OgvVideoClip, LateFramesAreSkippedUnlessTheirNumberIsAMultipleOf16)
{
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 3);
    clip->getTimer()->seek(0.9f); // frame 22 is due: 1 ... 21 are late, of which 16 is still shown
    for (int i = 0; i < 3; ++i)
    {
        clip->decodeNextFrame();
    }
    std::vector<int> decoded;
    for (const auto& frame : clip->getFrameQueue()->getFrames())
    {
        decoded.push_back(frame->frameNumber);
    }
    EXPECT_EQ(decoded, (std::vector<int>{0, 16, 22}));
}

TEST(OgvVideoClip, ClockStopsAtTheEndOrWrapsOnceLooped)
{
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 2);
    clip->update(1.0f);
    clip->update(1.0f);
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 1.2f);
    clip->update(1.0f);
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 1.2f);

    clip->setAutoRestart(true);
    clip->update(0.5f);
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 1.2f) << "no wrap before the decoder looped";
    EXPECT_EQ(clip->getPlaybackIteration(), 0);
    clip->rewind();
    clip->update(0.5f);
    EXPECT_NEAR(clip->getTimer()->getTime(), 0.5f, 1e-5f);
    EXPECT_EQ(clip->getPlaybackIteration(), 1);
    clip->update(2.5f);
    EXPECT_NEAR(clip->getTimer()->getTime(), 0.6f, 1e-5f);
    EXPECT_EQ(clip->getPlaybackIteration(), 3);
    clip->getTimer()->pause();
    clip->update(0.5f);
    EXPECT_NEAR(clip->getTimer()->getTime(), 0.6f, 1e-5f);
}

TEST(OgvVideoClip, StopRewindsToTheStart)
{
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 4);
    clip->setAutoRestart(true);
    playToEnd(*clip, 40);
    clip->stop();
    EXPECT_TRUE(clip->getTimer()->isPaused());
    EXPECT_EQ(clip->getSeekFrame(), 0);
    EXPECT_EQ(clip->getFrameQueue()->getReadyCount(), 0);
    EXPECT_EQ(clip->getPlaybackIteration(), 0);
    clip->doSeek();
    clip->getTimer()->play();
    ASSERT_TRUE(decodeUntilReady(*clip));
    EXPECT_EQ(clip->getNextFrame()->frameNumber, 0);
    EXPECT_EQ(clip->getNextFrame()->iteration, 0);
}

TEST(OgvVideoClip, WaitForCacheReturnsTheReadyFraction)
{
    host::sys::ManualClock clock;
    host::sys::setClock(&clock);
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 8);
    clip->decodeNextFrame();
    clip->decodeNextFrame();
    EXPECT_FLOAT_EQ(clip->waitForCache(0.5f, 1.0f), 0.25f);
    EXPECT_NEAR(clock.sleptMilliseconds(), 1000.0, 10.0);
    EXPECT_FALSE(clip->getTimer()->isPaused()) << "the clock runs again";
    EXPECT_FALSE(clip->waitingForCache.load());
    clip->decodeNextFrame();
    clip->decodeNextFrame();
    double before = clock.sleptMilliseconds();
    EXPECT_FLOAT_EQ(clip->waitForCache(0.5f, 1.0f), 0.5f);
    EXPECT_EQ(clock.sleptMilliseconds(), before) << "enough frames: no wait";
    clip->seek(0.5f);
    EXPECT_FLOAT_EQ(clip->waitForCache(0.0f, 0.05f), 0.0f) << "a pending seek counts as empty";

    // A queue without frames answers 0 instead of dividing by its size.
    auto empty = tarn::test::loadClip(clip30(), TH_GREY, 0);
    EXPECT_EQ(empty->getFrameQueue()->getSize(), 0);
    EXPECT_EQ(empty->waitForCache(0.5f, 1.0f), 0.0f);
    EXPECT_FALSE(empty->decodeNextFrame());
    host::sys::setClock(nullptr);
}

TEST(OgvVideoClip, UndefinedOutputModeIsRefused)
{
    auto data = std::make_unique<unsigned char[]>(1);
    try
    {
        OgvVideoClip_Theora clip(std::make_unique<OgvMemoryFileDataSource>(std::move(data), 1, "x.ogv"), TH_UNDEFINED,
                                 4, false);
        FAIL() << "no exception";
    }
    catch (const _OgvGenericException& e)
    {
        EXPECT_EQ(e.getMessage(), "Invalid output mode: TH_UNDEFINED for video: MEM:x.ogv");
    }
}

// A file without a frame count (every granule position of the video pages removed) still plays to its end.
TEST(OgvVideoClip, ClipWithoutFrameCountPlaysToItsEnd)
{
    tarn::test::LogCapture log;
    Bytes bytes = tarn::test::editPages(clip30(), [](int index, Bytes& header, Bytes&) {
        if (index >= 2)
        {
            tarn::test::setGranule(header, -1);
        }
        return true;
    });
    auto clip = tarn::test::loadClip(bytes, TH_GREY, 4);
    EXPECT_TRUE(log.contains("unable to determine file duration!"));
    EXPECT_LT(clip->getDuration(), 0.0f);
    EXPECT_EQ(playToEnd(*clip, 200), sequence(0, 30));
    EXPECT_TRUE(clip->isDone());
    for (int i = 0; i < 4; ++i)
    {
        clip->update(0.02f);
    }
    EXPECT_FLOAT_EQ(clip->getDuration(), 1.2f) << "learned at the end of the data";
    EXPECT_GE(clip->getTimer()->getTime(), 1.16f);
}

// The last page claims 30 frames more than the file holds: a seek to the claimed end runs out of data.
TEST(OgvVideoClip, FailedFineSeekIsGivenUpAndTheClipStaysUsable)
{
    tarn::test::LogCapture log;
    int pages = 0;
    tarn::test::editPages(clip30(), [&](int, Bytes&, Bytes&) { return ++pages > 0; });
    Bytes bytes = tarn::test::editPages(clip30(), [&](int index, Bytes& header, Bytes&) {
        if (index == pages - 1)
        {
            tarn::test::setGranule(header, tarn::test::getGranule(header) + 30);
        }
        return true;
    });
    auto clip = tarn::test::loadClip(bytes, TH_GREY, 4);
    ASSERT_EQ(clip->getNumFrames(), 60);
    clip->seek(100.0f);
    clip->doSeek();
    EXPECT_TRUE(log.contains("MEM:clip.ogv [seek]: fineseeking failed, _readData failed!"));
    EXPECT_EQ(clip->getSeekFrame(), -1) << "the seek is not retried for ever";
    EXPECT_FALSE(clip->getTimer()->isPaused());
    EXPECT_TRUE(clip->isDone());

    clip->seek(0.0f);
    clip->doSeek();
    ASSERT_TRUE(decodeUntilReady(*clip));
    EXPECT_EQ(clip->getNextFrame()->frameNumber, 0);
}

} // namespace
