// The output's watch: a device that goes away or stops asking for sound is told once, tried again while none is
// available, and once back pulls the same mixer from where it stopped; nothing is told while the output plays. An
// output that ran dry is reopened once with its longer buffer.
#include "SoundTestDevice.h"

#include "host/sound/Mixer.h"
#include "host/sound/OutputWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using host::sound::OutputWatch;

// An output the test loses and gives back by hand.
class LosableOutput : public host::sound::ManualOutput
{
public:
    using ManualOutput::ManualOutput;
    bool gone = false;
    bool available = true;
    int reopens = 0;
    uint64_t served = 0;

    std::vector<int16_t> pullCounted(size_t frames)
    {
        ++served;
        return pull(frames);
    }
    bool dry = false;
    int lengthens = 0;
    int frames = 1024;

    uint64_t pulls() const override { return served; }
    bool lost() const override { return gone; }
    bool starved() const override { return dry; }
    bool lengthen() override
    {
        ++lengthens;
        if (!available)
        {
            return false;
        }
        dry = false;
        frames = 4096;
        return true;
    }
    int bufferFrames() const override { return frames; }
    bool reopen() override
    {
        ++reopens;
        if (!available)
        {
            return false;
        }
        gone = false;
        return true;
    }
};

// A ramp 1, 2, 3 ... 1000 playing in a loop on the device.
std::unique_ptr<host::sound::Buffer> loopingRamp(host::sound::Device& device)
{
    auto buffer = device.createBuffer(host::sound::Format{1, 44100, 16}, 2 * 1000);
    host::sound::LockedRegions regions;
    if (!buffer || !buffer->lock(0, buffer->size(), regions))
    {
        return nullptr;
    }
    const std::vector<int16_t> ramp = soundtest::ramp(1000);
    std::memcpy(regions.first, ramp.data(), regions.firstBytes);
    buffer->unlock();
    buffer->play(true);
    return buffer;
}

struct Told
{
    std::vector<std::pair<bool, std::string>> lines;
    OutputWatch::Report report()
    {
        return [this](bool lost, const std::string& line) { lines.emplace_back(lost, line); };
    }
};

// The ramp looping on a device whose losable output a watch looks at, as the game's output is watched.
struct WatchedRamp
{
    LosableOutput* output = nullptr;
    std::unique_ptr<host::sound::Device> device;
    std::unique_ptr<host::sound::Buffer> buffer;
    Told told;
    std::unique_ptr<OutputWatch> watch; // null when the device or the ramp could not be made

    WatchedRamp()
    {
        auto made = std::make_unique<LosableOutput>(44100);
        output = made.get();
        device = host::sound::Device::open(std::move(made));
        buffer = device ? loopingRamp(*device) : nullptr;
        if (buffer)
        {
            watch = std::make_unique<OutputWatch>(*output, device->mixer(), told.report());
        }
    }
};

TEST(SoundOutputWatch, ALostOutputIsToldOnceAndComesBackWhereTheMixerWas)
{
    enum class Loss
    {
        Gone,
        Stalled
    };
    const struct
    {
        Loss loss;
        const char* why;
        double toldAt;
    } cases[] = {
        {Loss::Gone, "the device is gone", 1.0},
        {Loss::Stalled, "it asked for no sound for 3 s", 3.75}, // three seconds after the last pull
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        WatchedRamp watched;
        ASSERT_NE(watched.watch, nullptr);
        LosableOutput* output = watched.output;
        OutputWatch& watch = *watched.watch;
        Told& told = watched.told;
        double now = 0.0;
        // Plays for a second, pulled between the looks.
        for (; now < 1.0; now += 0.25)
        {
            EXPECT_EQ(soundtest::left(output->pullCounted(2)).size(), 2u);
            watch.check(now);
        }
        EXPECT_TRUE(told.lines.empty());
        if (c.loss == Loss::Gone)
        {
            output->gone = true;
        }
        output->available = false;
        // No device for five seconds: one line, and a try a second at most.
        double lostAt = -1.0;
        for (; now < 6.0; now += 0.25)
        {
            watch.check(now);
            if (watch.isLost() && lostAt < 0.0)
            {
                lostAt = now;
            }
        }
        EXPECT_DOUBLE_EQ(lostAt, c.toldAt);
        ASSERT_EQ(told.lines.size(), 1u);
        EXPECT_TRUE(told.lines[0].first);
        EXPECT_NE(told.lines[0].second.find("Sound output lost (" + std::string(c.why) + "; it played through "),
                  std::string::npos)
            << told.lines[0].second;
        EXPECT_TRUE(watch.isLost());
        EXPECT_GE(output->reopens, 1);
        EXPECT_LE(output->reopens, 5);
        EXPECT_EQ(output->pull(2), std::vector<int16_t>(4, 0)) << "a lost output is not pulled";

        // A device again: back within a second, told once, and the sound goes on from where it was.
        output->available = true;
        const double available = now;
        while (watch.isLost() && now < available + 5.0)
        {
            now += 0.25;
            watch.check(now);
        }
        EXPECT_LE(now - available, OutputWatch::kRetrySeconds + 0.25);
        ASSERT_EQ(told.lines.size(), 2u);
        EXPECT_FALSE(told.lines[1].first);
        EXPECT_EQ(told.lines[1].second, "Sound output back: through an output pulled by hand");
        EXPECT_EQ(soundtest::left(output->pullCounted(2)), (std::vector<int16_t>{9, 10}));
        for (int i = 0; i < 40; ++i)
        {
            now += 0.25;
            output->pullCounted(1);
            watch.check(now);
        }
        EXPECT_EQ(told.lines.size(), 2u);
    }
}

TEST(SoundOutputWatch, AnOutputThatRanDryIsReopenedOnceWithItsLongerBuffer)
{
    const struct
    {
        bool available;
        const char* told;
    } cases[] = {
        {true, "Sound output ran dry: the device now asks for 4096 frames at a time, through an output pulled by hand"},
        {false, "Sound output lost (it ran dry and could not be opened again with a longer buffer; it played through "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.told);
        WatchedRamp watched;
        ASSERT_NE(watched.watch, nullptr);
        LosableOutput* output = watched.output;
        OutputWatch& watch = *watched.watch;
        Told& told = watched.told;
        double now = 0.0;
        for (; now < 1.0; now += 0.25)
        {
            output->pullCounted(2);
            watch.check(now);
        }
        output->available = c.available;
        output->dry = true;
        for (; now < 3.0; now += 0.25)
        {
            output->pullCounted(2);
            watch.check(now);
        }
        ASSERT_FALSE(told.lines.empty());
        EXPECT_EQ(told.lines[0].first, !c.available);
        EXPECT_EQ(told.lines[0].second.rfind(c.told, 0), 0u) << told.lines[0].second;
        EXPECT_EQ(watch.isLost(), !c.available);
        if (c.available)
        {
            EXPECT_EQ(told.lines.size(), 1u);
            EXPECT_EQ(output->lengthens, 1);
            EXPECT_EQ(soundtest::left(output->pullCounted(2)), (std::vector<int16_t>{25, 26}))
                << "the same mixer, from where it was";
        }
    }
}

// An output always lost whose reopen, when it blocks, waits until the test lets it go, as SDL's waits on a sound
// server that was stopped.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool reopening = false;
    bool released = false;
    bool destroyed = false;

    template <class Predicate>
    bool await(Predicate predicate, double seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), predicate);
    }
    void set(bool Gate::*flag)
    {
        std::lock_guard<std::mutex> guard(mutex);
        this->*flag = true;
        changed.notify_all();
    }
};

class StuckOutput : public host::sound::Output
{
public:
    StuckOutput(Gate& gate, bool blocks) : gate(gate), blocks(blocks) {}
    ~StuckOutput() override { gate.set(&Gate::destroyed); }
    bool open() override { return true; }
    int sampleRate() const override { return 44100; }
    std::string describe() const override { return "a stuck output"; }
    void start(host::sound::Mixer*) override {}
    void stop() override {}
    bool pullsByItself() const override { return true; }
    bool lost() const override { return true; }
    bool reopen() override
    {
        gate.set(&Gate::reopening);
        if (blocks)
        {
            gate.await([this] { return gate.released; }, 3600.0);
        }
        return false;
    }

private:
    Gate& gate;
    bool blocks;
};

// The device closes within its deadline while the watch's thread is held in a reopen: the thread and the output are
// left, named, and kept whole until the reopen returns; one that does not block closes at once. A safety releases a
// stuck reopen after 20 s, so a close that waits for it fails instead of hanging.
TEST(SoundOutputWatch, TheDeviceClosesWithinItsDeadlineWhileAReopenBlocks)
{
    for (const bool blocks : {true, false})
    {
        SCOPED_TRACE(blocks ? "blocking reopen" : "reopen that returns");
        Gate gate;
        auto device = host::sound::Device::open(std::make_unique<StuckOutput>(gate, blocks));
        ASSERT_NE(device, nullptr);
        device->watchOutput([](bool, const std::string&) {});
        ASSERT_TRUE(gate.await([&] { return gate.reopening; }, 30.0));
        std::thread safety([&] { gate.await([&] { return gate.released; }, 20.0); gate.set(&Gate::released); });
        const auto before = std::chrono::steady_clock::now();
        const std::string left = device->close(blocks ? 0.5 : 30.0);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        device.reset();
        if (blocks)
        {
            EXPECT_LT(took, 10.0);
            EXPECT_EQ(left, "The sound output's watch thread and the sound output (a stuck output) did not close "
                            "within 0.5 s (its sound server does not answer): left to the process's end");
            EXPECT_FALSE(gate.await([&] { return gate.destroyed; }, 0.0)) << "freed under the stuck reopen";
        }
        else
        {
            EXPECT_EQ(left, "");
        }
        gate.set(&Gate::released);
        safety.join();
        EXPECT_TRUE(gate.await([&] { return gate.destroyed; }, 30.0)) << "the output was never closed";
    }
}
} // namespace
