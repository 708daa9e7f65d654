// Secondary buffers: locking across the wrap, play once and looping, cursor, volume and frequency.
#include "SoundTestDevice.h"

#include <gtest/gtest.h>

#include <cmath>

using host::sound::Buffer;
using host::sound::LockedRegions;
using soundtest::left;
using soundtest::ramp;
using soundtest::TestDevice;

TEST(SoundBuffer, LockGivesTwoRegionsAcrossTheWrap)
{
    // The buffer holds 8 mono 16-bit frames, 16 bytes. A range running past the end is split
    // there: offset 12 with 8 bytes gives 4 up to the end and 4 from the start. Offsets need not
    // fall on a frame, as 15 shows. Refused are an offset equal to the size, more bytes than the
    // buffer holds, and zero bytes.
    struct Case
    {
        uint32_t offset, bytes;
        bool ok;
        uint32_t first, second;
    };
    const Case cases[] = {
        {0, 16, true, 16, 0}, {4, 8, true, 8, 0},   {12, 8, true, 4, 4}, {15, 16, true, 1, 15},
        {16, 1, false, 0, 0}, {0, 17, false, 0, 0}, {0, 0, false, 0, 0},
    };
    TestDevice t;
    auto buffer = t.buffer(1, 44100, std::vector<int16_t>(8, 0));
    auto* base = static_cast<uint8_t*>(nullptr);
    // Locking the whole buffer once yields its base address. The cases compare their pointers with
    // it, so the storage has to stay where it is between locks.
    LockedRegions whole;
    ASSERT_TRUE(buffer->lock(0, 16, whole));
    base = static_cast<uint8_t*>(whole.first);
    buffer->unlock();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " bytes " << c.bytes);
        LockedRegions regions;
        ASSERT_EQ(c.ok, buffer->lock(c.offset, c.bytes, regions));
        // A refused lock holds nothing, so there is nothing to unlock before the next case.
        if (!c.ok)
        {
            continue;
        }
        EXPECT_EQ(base + c.offset, regions.first);
        EXPECT_EQ(c.first, regions.firstBytes);
        EXPECT_EQ(c.second, regions.secondBytes);
        // Without a wrap the second region is a null pointer, not an empty range at the base.
        EXPECT_EQ(c.second ? base : nullptr, regions.second);
        buffer->unlock();
    }
}

TEST(SoundBuffer, SecondLockIsRefusedUntilUnlock)
{
    TestDevice t;
    auto buffer = t.buffer(1, 44100, std::vector<int16_t>(8, 0));
    LockedRegions a, b;
    ASSERT_TRUE(buffer->lock(0, 4, a));
    // Bytes 8 to 11 do not overlap the locked 0 to 3, yet the lock is refused: one lock is held
    // per buffer, not per range.
    EXPECT_FALSE(buffer->lock(8, 4, b));
    buffer->unlock();
    EXPECT_TRUE(buffer->lock(8, 4, b));
    buffer->unlock();
}

TEST(SoundBuffer, WrappedWriteLandsAtTheStart)
{
    TestDevice t;
    auto buffer = t.buffer(1, 44100, std::vector<int16_t>(4, 0));
    LockedRegions regions;
    ASSERT_TRUE(buffer->lock(6, 4, regions)); // last frame, then the first one
    const int16_t tail = 40, head = 10;
    std::memcpy(regions.first, &tail, 2);
    std::memcpy(regions.second, &head, 2);
    buffer->unlock();
    buffer->play(false);
    // Bytes 6 and 7 are frame 3 and the wrapped bytes 0 and 1 are frame 0, so 10 plays first and
    // 40 last. The fifth frame lies past the end and is silent.
    EXPECT_EQ((std::vector<int16_t>{10, 0, 0, 40, 0}), left(t.output->pull(5)));
}

TEST(SoundBuffer, RampAtFullVolumeAndOutputRateComesOutSampleForSample)
{
    TestDevice t;
    std::vector<int16_t> stereo;
    // The right channel is the negated left, so swapped or mixed channels would show. The peak of
    // 30000 stays within 16 bits.
    for (int i = 1; i <= 1000; ++i)
    {
        stereo.push_back(static_cast<int16_t>(i * 30));
        stereo.push_back(static_cast<int16_t>(-i * 30));
    }
    auto buffer = t.buffer(2, 44100, stereo);
    buffer->play(false);
    std::vector<int16_t> out = t.output->pull(1000);
    EXPECT_EQ(stereo, out);
    // Pulling exactly the buffer's 1000 frames already ends the playback: no further pull is
    // needed for it to stop and for the cursor to return to 0.
    EXPECT_FALSE(buffer->isPlaying());
    EXPECT_EQ(0u, buffer->playCursor());
    EXPECT_EQ(std::vector<int16_t>(20, 0), t.output->pull(10));
}

TEST(SoundBuffer, PlayOnceStopsInsideAPull)
{
    TestDevice t;
    auto buffer = t.buffer(1, 44100, ramp(3));
    buffer->play(false);
    EXPECT_EQ((std::vector<int16_t>{1, 2, 3, 0, 0}), left(t.output->pull(5)));
    EXPECT_FALSE(buffer->isPlaying());
}

TEST(SoundBuffer, LoopingRepeatsUntilStopped)
{
    TestDevice t;
    auto buffer = t.buffer(1, 44100, ramp(4));
    buffer->play(true);
    EXPECT_EQ((std::vector<int16_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2}), left(t.output->pull(10)));
    EXPECT_TRUE(buffer->isPlaying());
    // Ten frames over a loop of four leave the cursor at frame 2, which is byte 4.
    EXPECT_EQ(4u, buffer->playCursor());
}

TEST(SoundBuffer, StopKeepsTheCursorAndPlayContinues)
{
    TestDevice t;
    auto buffer = t.buffer(1, 44100, ramp(8));
    buffer->play(false);
    EXPECT_EQ((std::vector<int16_t>{1, 2, 3}), left(t.output->pull(3)));
    buffer->stop();
    // Three 2-byte frames were played. The pull made while stopped must not move this position, or
    // the samples after the second play would not begin with 4.
    EXPECT_EQ(6u, buffer->playCursor());
    EXPECT_EQ((std::vector<int16_t>{0, 0}), left(t.output->pull(2)));
    buffer->play(false);
    EXPECT_EQ((std::vector<int16_t>{4, 5, 6}), left(t.output->pull(3)));
}

TEST(SoundBuffer, PlayCursorCanBeSetWithinTheBuffer)
{
    TestDevice t;
    auto buffer = t.buffer(2, 44100, ramp(16)); // 8 stereo frames
    EXPECT_TRUE(buffer->setPlayCursor(12));     // frame 3
    EXPECT_EQ(12u, buffer->playCursor());
    EXPECT_TRUE(buffer->setPlayCursor(14)); // inside a frame: its start
    EXPECT_EQ(12u, buffer->playCursor());
    // The size itself, 32, is already out of range. The refusal leaves the cursor at byte 12, so
    // play starts at frame 3, whose two samples are 7 and 8.
    EXPECT_FALSE(buffer->setPlayCursor(32));
    buffer->play(false);
    EXPECT_EQ((std::vector<int16_t>{7, 8, 9, 10}), t.output->pull(2));
}

TEST(SoundBuffer, VolumeInHundredthsOfADecibel)
{
    struct Case
    {
        int32_t volume;
        double gain;
    };
    // The gain is 10 to the power of volume / 2000: -600 gives 10^-0.3, about 0.501. The lowest
    // volume, -10000, is expected as silence.
    const Case cases[] = {{0, 1.0}, {-600, 0.501187}, {-2000, 0.1}, {-6000, 0.001}, {-10000, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.volume);
        TestDevice t;
        auto buffer = t.buffer(1, 44100, std::vector<int16_t>(4, 20000));
        ASSERT_TRUE(buffer->setVolume(c.volume));
        EXPECT_EQ(c.volume, buffer->volume());
        buffer->play(false);
        std::vector<int16_t> out = left(t.output->pull(4));
        for (int16_t sample : out)
        {
            // The tolerance of one step absorbs rounding: 20000 * 0.501187 is 10023.74, which no
            // integer sample can hit.
            EXPECT_NEAR(20000 * c.gain, sample, 1.0);
        }
    }
    TestDevice t;
    auto buffer = t.buffer(1, 44100, ramp(4));
    // One step beyond either end of the range is refused rather than clamped, and the volume stays
    // at its initial 0.
    EXPECT_FALSE(buffer->setVolume(1));
    EXPECT_FALSE(buffer->setVolume(-10001));
    EXPECT_EQ(0, buffer->volume());
}

TEST(SoundBuffer, VolumeChangeAppliesFromTheNextMix)
{
    TestDevice t;
    auto buffer = t.buffer(1, 44100, std::vector<int16_t>(8, 1000));
    buffer->play(false);
    EXPECT_EQ((std::vector<int16_t>{1000, 1000}), left(t.output->pull(2)));
    buffer->setVolume(-10000);
    EXPECT_EQ((std::vector<int16_t>{0, 0}), left(t.output->pull(2)));
    EXPECT_EQ(8u, buffer->playCursor()); // silent, yet still moving
}

TEST(SoundBuffer, HalfRateIsLinearlyInterpolated)
{
    TestDevice t;
    auto buffer = t.buffer(1, 22050, ramp(4, 100));
    EXPECT_EQ(22050u, buffer->frequency());
    buffer->play(false);
    // At half the output rate each output frame advances half a source frame, so every second
    // value is the mean of its neighbours, such as 150 between 100 and 200. After the last frame
    // there is nothing to blend with, so 400 is held once before silence.
    EXPECT_EQ((std::vector<int16_t>{100, 150, 200, 250, 300, 350, 400, 400, 0}), left(t.output->pull(9)));
}

TEST(SoundBuffer, FrequencyChangesThePitch)
{
    TestDevice t;
    auto buffer = t.buffer(1, 44100, ramp(12));
    ASSERT_TRUE(buffer->setFrequency(88200));
    buffer->play(true);
    // Twice the output rate steps two source frames at a time. Four output frames consume eight,
    // so the next pull, back at one frame per step, goes on at 9 and wraps after 12.
    EXPECT_EQ((std::vector<int16_t>{1, 3, 5, 7}), left(t.output->pull(4)));
    ASSERT_TRUE(buffer->setFrequency(0)); // back to the format's own rate
    EXPECT_EQ(44100u, buffer->frequency());
    EXPECT_EQ((std::vector<int16_t>{9, 10, 11, 12, 1}), left(t.output->pull(5)));
    // Rates outside the accepted range are refused and the current one stays.
    EXPECT_FALSE(buffer->setFrequency(50));
    EXPECT_FALSE(buffer->setFrequency(Buffer::maxFrequency + 1));
    EXPECT_EQ(44100u, buffer->frequency());
}

TEST(SoundBuffer, EightBitSamplesAreUnsignedAroundTheMiddle)
{
    TestDevice t;
    auto buffer = t.device->createBuffer({1, 44100, 8}, 3);
    ASSERT_NE(nullptr, buffer);
    LockedRegions regions;
    ASSERT_TRUE(buffer->lock(0, 3, regions));
    const uint8_t bytes[] = {0x80, 0xFF, 0x00};
    std::memcpy(regions.first, bytes, 3);
    buffer->unlock();
    buffer->play(false);
    // A byte b becomes (b - 128) * 256: 0x80 is silence, 0xFF gives 127 * 256 = 32512 and 0x00
    // gives -32768. Each mono sample appears in both output channels.
    EXPECT_EQ((std::vector<int16_t>{0, 0, 32512, 32512, -32768, -32768}), t.output->pull(3));
}
