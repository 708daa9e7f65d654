/*
 * Checks a Theora clip from loading to the end of playback, on clips encoded in memory and driven
 * by hand on the test's own thread. A test plays the worker by calling decodeNextFrame and doSeek,
 * which fill the clip's frame queue, and plays the game by calling getNextFrame and popFrame,
 * which empty it. The clip's timer, moved by update or set directly, decides which frame is due,
 * late or early. Expected pictures come from a separate plain decode of the same bytes.
 */
#include "host/sys/Clock.h"
#include "tests/video/VideoTestSupport.h"
#include "video/OgvDataSource.h"
#include "video/OgvException.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoFrame.h"
#include "video/Theora/OgvVideoClip_Theora.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{

using tarn::test::Bytes;

// Theora codes pictures in 16 x 16 macroblocks, so 60 x 44 is stored as 64 x 48. A size that is no
// multiple of 16 keeps the visible and the coded size apart, and a mix-up of the two shows.
tarn::test::ClipSpec smallClip(int frames)
{
    tarn::test::ClipSpec spec;
    spec.width = 60;
    spec.height = 44;
    spec.frames = frames;
    return spec;
}

// Encoded on first use and kept for the whole run, so a test may hold the reference but has to
// copy the bytes to change them.
const Bytes& clip30()
{
    static const Bytes bytes = tarn::test::encodeClip(smallClip(30));
    return bytes;
}

// Long enough to seek to frame 100 and still have frames to play after it.
const Bytes& clip130()
{
    static const Bytes bytes = tarn::test::encodeClip(smallClip(130));
    return bytes;
}

// Decodes until a frame is ready at the front, as a worker would; false when the decoder has nothing more.
bool decodeUntilReady(OgvVideoClip& clip)
{
    // A false from decodeNextFrame is not enough to give up; the clip must also report the end of
    // its data. The bound turns a decoder that makes no progress into a failed test instead of a
    // hang.
    for (int attempts = 0; attempts < 1000; ++attempts)
    {
        {
            // The lock covers just the look at the queue and is released with this block, before
            // decodeNextFrame works on the same queue.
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
        // Decodes as far as the decoder will go before each step, so no frame is missing merely
        // because nobody asked for it.
        while (clip.decodeNextFrame())
        {
        }
        if (OgvVideoFrame* frame = clip.getNextFrame())
        {
            shown.push_back(frame->frameNumber);
            clip.popFrame();
        }
        // Half a frame period, 0.02 s at 25 frames a second, so 30 frames take about 60 steps. In
        // the steps between, getNextFrame has nothing due and the list does not grow.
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
    // 30 frames at 25 a second.
    EXPECT_FLOAT_EQ(clip->getDuration(), 1.2f);
    EXPECT_EQ(clip->getFrameQueue()->getSize(), 4);

    // Width 100 rounds up to seven macroblocks, 112, and TH_BGR keeps that full width, unlike
    // TH_RGBA above. The rate 30000 / 1001 is not a whole number.
    tarn::test::ClipSpec spec = smallClip(10);
    spec.width = 100;
    spec.fpsNumerator = 30000;
    spec.fpsDenominator = 1001;
    auto other = tarn::test::loadClip(tarn::test::encodeClip(spec), TH_BGR, 2);
    EXPECT_EQ(other->getWidth(), 112);
    EXPECT_NEAR(other->getFps(), 29.97f, 0.001f);
    EXPECT_EQ(other->getNumFrames(), 10);
    // The data source becomes the owner of its array, so it gets a copy and the shared clip stays
    // intact.
    auto data = std::make_unique<unsigned char[]>(clip30().size());
    std::memcpy(data.get(), clip30().data(), clip30().size());
    OgvVideoClip_Theora power2(std::make_unique<OgvMemoryFileDataSource>(std::move(data), clip30().size(), "p"),
                               TH_RGB, 1, true);
    power2.load();
    EXPECT_EQ(power2.getStride(), 64);
    // The buffer holds whole coded rows, 3 x 64 x 48 = 9216 bytes, not just the visible 60 x 44.
    EXPECT_EQ(power2.getFrameQueue()->front()->getBufferSize(), 3u * 64 * 48);
}

TEST(OgvVideoClip, PlaysEveryFrameInOrderAndReportsDone)
{
    tarn::test::LogCapture log;
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 4);
    EXPECT_EQ(playToEnd(*clip, 200), sequence(0, 30));
    EXPECT_TRUE(clip->isDone());
    // The clip can be done before the clock reaches 1.2 s, because the last frame is due at 1.16
    // s. Four more steps add 0.08 s, enough to reach the end and to show that the clock does not
    // pass it.
    for (int i = 0; i < 4; ++i)
    {
        clip->update(0.02f);
    }
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), clip->getDuration()) << "the clock stops at the end";
    EXPECT_FALSE(clip->decodeNextFrame());
    // One line in all, although update ran again after the clip was done: the message must not
    // repeat.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("MEM:clip.ogv finished playing"));
}

// Grey output is the luma itself at one byte a pixel, so a frame can be compared byte for byte
// with the luma plane of the plain decode.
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
        // Puts the clock in the middle of frame i + 1: after frame 0 it reads 0.06 s, between 0.04
        // and 0.08. The next frame is then due but not yet late, so the decoder does not skip it.
        clip->getTimer()->seek((i + 1.5f) / 25.0f);
    }
}

// Also a clip whose length is not found from its end (bytes trail the stream beyond the search): it learns the
// length from its last frame when it rewinds, so its second pass is timed after the first and plays on.
TEST(OgvVideoClip, LoopsBackToTheFirstFrame)
{
    Bytes trailing = clip30();
    trailing.insert(trailing.end(), 230000, 'x');
    const struct
    {
        const char* name;
        // A reference, so the vector behind it has to outlive the table.
        const Bytes& bytes;
        // -1 means that the length is still unknown after loading.
        float durationAtLoad;
    } cases[] = {{"length in the file", clip30(), 1.2f}, {"trailing bytes", trailing, -1.0f}};
    std::vector<tarn::test::Planes> reference = tarn::test::decodeBare(clip30());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tarn::test::LogCapture log;
        auto clip = tarn::test::loadClip(c.bytes, TH_GREY, 4);
        EXPECT_FLOAT_EQ(clip->getDuration(), c.durationAtLoad);
        clip->setAutoRestart(true);
        std::vector<int> shown;
        std::vector<int> iterations;
        for (int step = 0; step < 150; ++step)
        {
            // A looping clip has no end of data to stop at, so the ready count also ends this
            // loop, once all 4 frames are filled.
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
        // 150 steps of half a frame cover 75 frames: two whole passes of 30 and the first 15
        // frames of a third.
        std::vector<int> expected = sequence(0, 30);
        std::vector<int> second = sequence(0, 30);
        expected.insert(expected.end(), second.begin(), second.end());
        std::vector<int> third = sequence(0, 15);
        expected.insert(expected.end(), third.begin(), third.end());
        EXPECT_EQ(shown, expected);
        // Guards the indexing below. Index 29 is the last frame of pass 0, 30 the first of pass 1
        // and 60 the first of pass 2.
        ASSERT_GE(iterations.size(), 61u);
        EXPECT_EQ(iterations[29], 0);
        EXPECT_EQ(iterations[30], 1);
        EXPECT_EQ(iterations[60], 2);
        EXPECT_EQ(clip->getPlaybackIteration(), 2);
        EXPECT_FLOAT_EQ(clip->getDuration(), 1.2f);
        EXPECT_EQ(clip->getNumFrames(), 30);
        EXPECT_FALSE(clip->isDone());
        EXPECT_FALSE(log.contains("finished playing"));
    }
}

TEST(OgvVideoClip, SeekDecodesFromTheKeyFrameAndShowsTheTarget)
{
    std::vector<tarn::test::Planes> reference = tarn::test::decodeBare(clip130());
    ASSERT_EQ(reference.size(), 130u);
    auto clip = tarn::test::loadClip(clip130(), TH_GREY, 4);
    ASSERT_TRUE(decodeUntilReady(*clip));
    // 4.0 s is frame 100. The call records the target; the decoding work waits for doSeek, which a
    // worker would call.
    clip->seek(100 / 25.0f);
    EXPECT_EQ(clip->getSeekFrame(), 100);
    EXPECT_EQ(clip->getNextFrame(), nullptr) << "nothing is shown while the seek is pending";
    // Takes the decoder to the target and clears the pending seek, for which -1 means none.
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

    // Going back after playing on: frame 0 must match exactly too, so nothing of the pictures
    // around frame 103 may be left in the decoder.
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
    // The target is the time multiplied by 25 and rounded down: 0.5 s gives 12.5 and so 12, 1.19 s
    // gives 29.75 and so 29. The upper limit is the frame count, 30, one past the last frame, so a
    // seek to the very end is possible.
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

// Frame 0 is handed out although the clock lies before it, so a clip shows a picture at once.
// Frame 1 has to wait for its own time, 1 / 25 = 0.04 s.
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

// With frames 0, 1 and 2 ready and the clock far beyond them, getNextFrame throws away 0 and 1 and
// returns 2. Keeping the newest leaves a picture to show when decoding falls behind.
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
    // Three decode calls fill the three slots, so one call passes over a whole run of late frames
    // by itself. Frame 0 is kept for the same reason as 16, being a multiple of 16.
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
    // Two steps make 2.0 s, past the length of 1.2 s, so the clock is held at the end.
    clip->update(1.0f);
    clip->update(1.0f);
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 1.2f);
    clip->update(1.0f);
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 1.2f);

    clip->setAutoRestart(true);
    clip->update(0.5f);
    EXPECT_FLOAT_EQ(clip->getTimer()->getTime(), 1.2f) << "no wrap before the decoder looped";
    EXPECT_EQ(clip->getPlaybackIteration(), 0);
    // Stands in for a decoder that reached the end and started over. The held 1.2 s plus 0.5 s is
    // 1.7 s, which less one period leaves 0.5 s in pass 1.
    clip->rewind();
    clip->update(0.5f);
    EXPECT_NEAR(clip->getTimer()->getTime(), 0.5f, 1e-5f);
    EXPECT_EQ(clip->getPlaybackIteration(), 1);
    // 0.5 + 2.5 = 3.0 s is two periods of 1.2 s and 0.6 s more, so the pass goes from 1 to 3.
    clip->update(2.5f);
    EXPECT_NEAR(clip->getTimer()->getTime(), 0.6f, 1e-5f);
    EXPECT_EQ(clip->getPlaybackIteration(), 3);
    clip->getTimer()->pause();
    clip->update(0.5f);
    EXPECT_NEAR(clip->getTimer()->getTime(), 0.6f, 1e-5f);
}

// Speeds and periods that a subtraction of one period a pass would never get through.
TEST(OgvVideoClip, ALoopingClockWrapsByWholePeriodsAtAnySpeed)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Each case makes two updates. At speed 2.5 they add 5.0 s, four periods of 1.2 s and 0.2 s
    // more. At 1e12 one step is 4e10 s, about 3.3e10 periods, more than an int holds, so the pass
    // count has to stop at INT_MAX instead of overflowing. Infinity and NaN leave no remainder to
    // take, and the clock goes to 0.
    const struct
    {
        float speed;
        float step;
        float time;
        // The least number of passes; INT_MAX has to be met exactly.
        int passes;
    } cases[] = {
        {2.5f, 1.0f, 0.2f, 4},
        {1e12f, 0.04f, -1.0f, INT_MAX}, // any time within the period
        {inf, 0.04f, 0.0f, 1},
        {std::nanf(""), 0.04f, 0.0f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.speed);
        auto clip = tarn::test::loadClip(clip30(), TH_GREY, 2);
        clip->setAutoRestart(true);
        clip->rewind();
        clip->getTimer()->setSpeed(c.speed);
        clip->update(c.step);
        clip->update(c.step);
        float time = clip->getTimer()->getTime();
        EXPECT_GE(time, 0.0f);
        EXPECT_LT(time, 1.2f);
        if (c.time >= 0.0f)
        {
            EXPECT_NEAR(time, c.time, 1e-4f);
        }
        EXPECT_GE(clip->getPlaybackIteration(), c.passes);
        EXPECT_TRUE(c.passes < INT_MAX || clip->getPlaybackIteration() == INT_MAX);
    }
    // Not looping, the clock lands on the end whatever the speed.
    for (float speed : {1e12f, inf})
    {
        auto clip = tarn::test::loadClip(clip30(), TH_GREY, 2);
        clip->getTimer()->setSpeed(speed);
        clip->update(0.04f);
        EXPECT_NEAR(clip->getTimer()->getTime(), 1.2f, 1e-4f) << speed;
    }
}

// The period a header claiming 4.29e9 frames a second gave before such rates were refused.
TEST(OgvVideoClip, ATinyPeriodReturnsFromUpdateAtOnce)
{
    // Gives access to the stored duration, so the test can replace the length after load has set
    // it.
    struct Probe : OgvVideoClip_Theora
    {
        using OgvVideoClip_Theora::OgvVideoClip_Theora;
        void setLength(float seconds) { duration.store(seconds); }
    };
    auto data = std::make_unique<unsigned char[]>(clip30().size());
    std::memcpy(data.get(), clip30().data(), clip30().size());
    Probe clip(std::make_unique<OgvMemoryFileDataSource>(std::move(data), clip30().size(), "tiny"), TH_GREY, 2, false);
    clip.load();
    // About 7e-9 s. One update of 1/60 s then spans some 2.39 million periods, hence the 2000000
    // passes expected below; taking off one period at a time would need as many rounds.
    clip.setLength(30.0f / 4294967295.0f);
    clip.setAutoRestart(true);
    clip.rewind();
    clip.update(1.0f / 60.0f);
    EXPECT_LT(clip.getTimer()->getTime(), 30.0f / 4294967295.0f);
    EXPECT_GT(clip.getPlaybackIteration(), 2000000);
}

// Nothing is allocated for the pictures of a clip beyond the limits; a ring over its budget is shortened.
TEST(OgvVideoClip, FrameLimitsAreCheckedBeforeTheRingIsMade)
{
    // Returns the clip not yet loaded, because load is what checks the limits set here: the
    // largest side and the bytes for the whole ring of 8 frames.
    auto make = [](int maxSide, int64_t ringBytes) {
        auto data = std::make_unique<unsigned char[]>(clip30().size());
        std::memcpy(data.get(), clip30().data(), clip30().size());
        auto clip = std::make_unique<OgvVideoClip_Theora>(
            std::make_unique<OgvMemoryFileDataSource>(std::move(data), clip30().size(), "limited.ogv"), TH_RGBX, 8,
            false);
        clip->setFrameLimits(maxSide, ringBytes);
        return clip;
    };
    // TH_RGBX takes 4 bytes for each pixel of the coded size: 12288 bytes, or 12 KiB.
    const int64_t frameBytes = 4 * 64 * 48;
    // The count covers all frames made so far, other tests' included, so it is compared with its
    // value here and not with 0.
    int64_t before = OgvVideoFrame::getBytesAsked();
    auto narrow = make(32, int64_t(1) << 30);
    try
    {
        narrow->load();
        ADD_FAILURE() << "no exception";
    }
    catch (const _OgvGenericException& e)
    {
        EXPECT_EQ(e.getMessage(), "Invalid video size 64x48 in: MEM:limited.ogv (the largest side is 32)");
    }
    // One and a half frames, 18432 bytes: a single frame would fit, yet load refuses the clip
    // rather than go on with a ring of one. The message counts in whole MiB, so both sizes read 0.
    auto tight = make(16384, frameBytes + frameBytes / 2);
    try
    {
        tight->load();
        ADD_FAILURE() << "no exception";
    }
    catch (const _OgvGenericException& e)
    {
        EXPECT_EQ(e.getMessage(), "Video too large: 64x48 in: MEM:limited.ogv needs 0 MiB a frame, the frame ring may "
                                  "use 0 MiB");
    }
    EXPECT_EQ(narrow->getFrameQueue(), nullptr);
    EXPECT_EQ(tight->getFrameQueue(), nullptr);
    EXPECT_EQ(OgvVideoFrame::getBytesAsked(), before);

    tarn::test::LogCapture log;
    // 36964 bytes hold three frames of 12288, so the ring of 8 is cut to 3. A side equal to the
    // limit, 64, is accepted.
    auto shortened = make(64, 3 * frameBytes + 100);
    shortened->load();
    EXPECT_EQ(shortened->getFrameQueue()->getSize(), 3);
    EXPECT_EQ(OgvVideoFrame::getBytesAsked(), before + 3 * frameBytes);
    EXPECT_TRUE(log.contains("MEM:limited.ogv: 8 precached frames of 12 KiB do not fit 0 MiB, keeping 3"));
}

// 4:2:2 and 4:4:4 clips: a checkerboard of 8 x 8 red and blue blocks, whose chroma a 4:2:0 reading would smear
// across the blocks' edges.
TEST(OgvVideoClip, ChromaLayoutsShowTheirColours)
{
    const struct
    {
        int mode;
        int bytes;
        // Byte offsets of red, green and blue within a pixel. In the four-byte layouts the offset
        // not listed is the X byte, which is not checked.
        int r, g, b;
    } layouts[] = {
        {TH_RGB, 3, 0, 1, 2}, {TH_BGR, 3, 2, 1, 0}, {TH_BGRX, 4, 2, 1, 0}, {TH_XRGB, 4, 1, 2, 3}, {TH_XBGR, 4, 3, 2, 1},
        {TH_RGBX, 4, 0, 1, 2},
    };
    for (int format : {420, 422, 444})
    {
        // Shifts from chroma to luma positions: 4:2:0 halves both directions, 4:2:2 just the
        // width, 4:4:4 neither.
        const int shiftX = format == 444 ? 0 : 1;
        const int shiftY = format == 420 ? 1 : 0;
        auto red = [](int x, int y) { return ((x / 8) + (y / 8)) % 2 == 0; };
        tarn::test::ClipSpec spec;
        spec.width = 64;
        spec.height = 48;
        spec.frames = 1;
        spec.quality = 63;
        spec.pixelFormat = format;
        // As Y, Cb, Cr the red blocks are 81, 90, 240 and the blue ones 41, 240, 110.
        spec.luma = [&](int x, int y, int) { return red(x, y) ? 81 : 41; };
        // Called with positions in the chroma plane, so they are scaled up before the block is
        // looked up. In 4:2:0 the sample (4, 0) belongs to pixel (8, 0), which lies in the second
        // block and is blue.
        spec.cb = [&](int x, int y, int) { return red(x << shiftX, y << shiftY) ? 90 : 240; };
        spec.cr = [&](int x, int y, int) { return red(x << shiftX, y << shiftY) ? 240 : 110; };
        Bytes bytes = tarn::test::encodeClip(spec);
        for (const auto& layout : layouts)
        {
            SCOPED_TRACE(testing::Message() << format << " mode " << layout.mode);
            auto clip = tarn::test::loadClip(bytes, layout.mode, 2);
            ASSERT_TRUE(decodeUntilReady(*clip));
            const unsigned char* pixels = clip->getNextFrame()->getBuffer();
            int wrong = 0;
            // One pixel row for each row of blocks. If 4:2:2 chroma were read as 4:2:0, pixel row
            // 9 would take chroma row 4, which lies in the blocks above, and red and blue would
            // change places.
            for (int y = 1; y < 48; y += 8)
            {
                for (int x = 1; x < 64; x += 2)
                {
                    // Pixels beside the next block can pick up its colour from the lossy coding.
                    // As x is odd here, this leaves columns 1, 3 and 5 of each block.
                    if (x % 8 == 0 || x % 8 == 7)
                    {
                        continue;
                    }
                    const unsigned char* p = pixels + (y * 64 + x) * layout.bytes;
                    bool isRed = p[layout.r] > 180 && p[layout.g] < 80 && p[layout.b] < 80;
                    bool isBlue = p[layout.b] > 180 && p[layout.g] < 80 && p[layout.r] < 80;
                    // Counted instead of checked one by one, so a wrong layout gives one failure
                    // with a total.
                    wrong += (red(x, y) ? isRed : isBlue) ? 0 : 1;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
        auto yuv = tarn::test::loadClip(bytes, TH_YUV, 2);
        ASSERT_TRUE(decodeUntilReady(*yuv));
        const unsigned char* pixels = yuv->getNextFrame()->getBuffer();
        // Points inside the first three blocks in each direction. The second and third bytes are
        // the chroma as coded, so they are compared with the source values, with 12 allowed for
        // coding loss.
        for (int y : {3, 11, 20})
        {
            for (int x : {3, 11, 20})
            {
                const unsigned char* p = pixels + (y * 64 + x) * 3;
                EXPECT_NEAR(p[1], red(x, y) ? 90 : 240, 12) << format << " at " << x << "," << y;
                EXPECT_NEAR(p[2], red(x, y) ? 240 : 110, 12) << format << " at " << x << "," << y;
            }
        }
    }
}

TEST(OgvVideoClip, StopRewindsToTheStart)
{
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 4);
    clip->setAutoRestart(true);
    // 40 half steps get about 20 frames into the clip, so stop has ready frames and a running
    // clock to deal with.
    playToEnd(*clip, 40);
    clip->stop();
    EXPECT_TRUE(clip->getTimer()->isPaused());
    EXPECT_EQ(clip->getSeekFrame(), 0);
    EXPECT_EQ(clip->getFrameQueue()->getReadyCount(), 0);
    EXPECT_EQ(clip->getPlaybackIteration(), 0);
    // stop has just recorded the seek to frame 0. It still has to be carried out, and the paused
    // clock started again.
    clip->doSeek();
    clip->getTimer()->play();
    ASSERT_TRUE(decodeUntilReady(*clip));
    EXPECT_EQ(clip->getNextFrame()->frameNumber, 0);
    EXPECT_EQ(clip->getNextFrame()->iteration, 0);
}

TEST(OgvVideoClip, WaitForCacheReturnsTheReadyFraction)
{
    host::sys::ManualClock clock;
    // The clock is installed globally but lives in this function, so it has to be taken out again
    // before the test returns.
    host::sys::setClock(&clock);
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 8);
    clip->decodeNextFrame();
    clip->decodeNextFrame();
    // 2 of 8 frames are ready, and nothing decodes during the wait, so it runs to its limit of 1
    // s. The time spent is read off the manual clock.
    EXPECT_FLOAT_EQ(clip->waitForCache(0.5f, 1.0f), 0.25f);
    EXPECT_NEAR(clock.sleptMilliseconds(), 1000.0, 10.0);
    EXPECT_FALSE(clip->getTimer()->isPaused()) << "the clock runs again";
    EXPECT_FALSE(clip->waitingForCache.load());
    clip->decodeNextFrame();
    clip->decodeNextFrame();
    double before = clock.sleptMilliseconds();
    // 4 of 8 is exactly the wanted half, and reaching it is enough.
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

// In lockstep the game waits for the frame due at the clock's time and the one after it, however slowly the decoder
// goes; a paused clock waits for nothing, and at the end of the data nothing more is waited for.
TEST(OgvVideoClip, WaitForDueFrameHoldsUntilTheDueFrameAndTheNextAreDecoded)
{
    host::sys::ManualClock clock;
    host::sys::setClock(&clock);
    auto clip = tarn::test::loadClip(clip30(), TH_GREY, 4);
    // A quarter into frame 5.
    clip->getTimer()->seek(5.25f / clip->getFps());
    EXPECT_FALSE(clip->waitForDueFrame(0.05f)) << "nothing decoded";
    EXPECT_NEAR(clock.sleptMilliseconds(), 50.0, 2.0);
    // One frame at a time, as a slow worker would: frame 0 (kept although late), then 5 and 6.
    int decoded = 0;
    // With a limit of 0 the call just asks whether the frames are there, so the loop counts how
    // many decodes it takes.
    while (!clip->waitForDueFrame(0.0f))
    {
        ASSERT_TRUE(clip->decodeNextFrame());
        ASSERT_LT(++decoded, 30);
    }
    EXPECT_EQ(decoded, 3);
    {
        OgvFrameQueue* queue = clip->getFrameQueue();
        stratum::Mutex::ScopeLock lock(&queue->getMutex());
        // Two of the three decoded frames are left: waitForDueFrame itself has dropped the overdue
        // frame 0, as nothing else here takes frames out. The unlocked count is used because the
        // mutex is already held.
        ASSERT_EQ(queue->getReadyCountUnlocked(), 2);
        EXPECT_EQ((*std::next(queue->getFrames().begin()))->frameNumber, 6);
    }
    OgvVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameNumber, 5);

    clip->getTimer()->pause();
    // Frame 20 is not decoded yet, so the true below comes from the pause alone. Once the clock
    // runs, the same question gets false.
    clip->getTimer()->seek(20.0f / clip->getFps());
    const double slept = clock.sleptMilliseconds();
    EXPECT_TRUE(clip->waitForDueFrame(1.0f)) << "a paused clock";
    clip->getTimer()->play();
    EXPECT_FALSE(clip->waitForDueFrame(0.0f));
    while (!clip->isEndOfFile())
    {
        // Makes room for the next decode, as a full queue would keep the decoder from ever
        // reaching the end of the data.
        clip->popFrame();
        clip->decodeNextFrame();
    }
    clip->getTimer()->seek(40.0f / clip->getFps());
    EXPECT_TRUE(clip->waitForDueFrame(1.0f)) << "past the end of the data";
    // Neither of the true answers slept, although each was allowed a second.
    EXPECT_EQ(clock.sleptMilliseconds(), slept);
    host::sys::setClock(nullptr);
}

TEST(OgvVideoClip, UndefinedOutputModeIsRefused)
{
    auto data = std::make_unique<unsigned char[]>(1);
    try
    {
        // The constructor itself refuses the mode; load is not called, so the single byte of data
        // does not matter.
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
        // Pages 0 and 1 carry the headers and stay as they are. In Ogg a granule position of -1
        // says that no packet ends on the page, so the search for the length finds nothing to go
        // by.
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
    // 1.16 s is the time of the last frame, 29 / 25.
    EXPECT_GE(clip->getTimer()->getTime(), 1.16f);
}

// The last page claims 30 frames more than the file holds: a seek to the claimed end runs out of data.
TEST(OgvVideoClip, FailedFineSeekIsGivenUpAndTheClipStaysUsable)
{
    tarn::test::LogCapture log;
    int pages = 0;
    // This pass just counts the pages, so that the next one can tell which is the last; the bytes
    // it returns are not used.
    tarn::test::editPages(clip30(), [&](int, Bytes&, Bytes&) { return ++pages > 0; });
    Bytes bytes = tarn::test::editPages(clip30(), [&](int index, Bytes& header, Bytes&) {
        if (index == pages - 1)
        {
            // The low bits of a Theora granule position count the frames since the last key frame,
            // so adding 30 raises the clip's frame count from 30 to 60.
            tarn::test::setGranule(header, tarn::test::getGranule(header) + 30);
        }
        return true;
    });
    auto clip = tarn::test::loadClip(bytes, TH_GREY, 4);
    ASSERT_EQ(clip->getNumFrames(), 60);
    // Clamped to the claimed count, frame 60, so doSeek reads on past the real last frame until
    // the data ends.
    clip->seek(100.0f);
    clip->doSeek();
    EXPECT_TRUE(log.contains("MEM:clip.ogv [seek]: fineseeking failed, _readData failed!"));
    EXPECT_EQ(clip->getSeekFrame(), -1) << "the seek is not retried for ever";
    EXPECT_FALSE(clip->getTimer()->isPaused());
    EXPECT_TRUE(clip->isDone());

    // The failed seek left the decoder at the end of the data; a new one has to bring it back to
    // frames that exist.
    clip->seek(0.0f);
    clip->doSeek();
    ASSERT_TRUE(decodeUntilReady(*clip));
    EXPECT_EQ(clip->getNextFrame()->frameNumber, 0);
}

} // namespace
