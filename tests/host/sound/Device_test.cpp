// The device: buffer creation rules, scripted faults, the opener hook and the SDL output.
#include "SoundTestDevice.h"

#include "host/sound/Mixer.h"
#include "host/sound/SdlOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using host::sound::Caps;
using host::sound::Device;
using host::sound::Format;
using host::sound::LockedRegions;
using soundtest::TestDevice;

TEST(SoundDevice, RefusesBuffersItCannotPlay)
{
    TestDevice t;
    // In turn: too many channels, an unsupported sample width and a rate of zero.
    const Format bad[] = {{3, 44100, 16}, {2, 44100, 24}, {2, 0, 16}};
    for (const Format& format : bad)
    {
        EXPECT_EQ(nullptr, t.device->createBuffer(format, 64));
    }
    EXPECT_EQ(nullptr, t.device->createBuffer({2, 44100, 16}, 0));
    // A stereo 16-bit frame takes 4 bytes, so 3 bytes are not a whole number of frames.
    EXPECT_EQ(nullptr, t.device->createBuffer({2, 44100, 16}, 3));
    auto buffer = t.device->createBuffer({2, 44100, 16}, 64);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(64u, buffer->size());
}

TEST(SoundDevice, ScriptedFaultsAreReported)
{
    TestDevice t;
    Caps caps;
    EXPECT_TRUE(t.device->setCooperativeLevel(nullptr));
    ASSERT_TRUE(t.device->getCaps(caps));
    EXPECT_EQ(200000u, caps.maxSecondarySampleRate);
    t.device->setCaps({48000});
    ASSERT_TRUE(t.device->getCaps(caps));
    EXPECT_EQ(48000u, caps.maxSecondarySampleRate);

    // Created before the faults are switched on, because the createBuffer fault would refuse it.
    // The lock fault still reaches this existing buffer.
    auto buffer = t.device->createBuffer({2, 44100, 16}, 64);
    t.device->faults().cooperativeLevel = true;
    t.device->faults().caps = true;
    t.device->faults().createBuffer = true;
    t.device->faults().lock = true;
    EXPECT_FALSE(t.device->setCooperativeLevel(nullptr));
    EXPECT_FALSE(t.device->getCaps(caps));
    EXPECT_EQ(nullptr, t.device->createBuffer({2, 44100, 16}, 64));
    LockedRegions regions;
    EXPECT_FALSE(buffer->lock(0, 4, regions));
    // Faults are read at the time of the call: once cleared, the same lock succeeds, and the
    // refused attempt has left no lock behind.
    t.device->faults().lock = false;
    EXPECT_TRUE(buffer->lock(0, 4, regions));
    buffer->unlock();
}

TEST(SoundDevice, OpenerReplacesTheDefaultDevice)
{
    host::sound::ManualOutput* made = nullptr;
    // The opener is shared by the whole process, so the previous one is kept and put back at the
    // end. Otherwise later calls to Device::create would go through the one that returns null.
    Device::Opener previous = Device::setOpener(
        [&made]
        {
            auto output = std::make_unique<host::sound::ManualOutput>(8000);
            // The raw pointer is taken before ownership moves to the device, so the test can check
            // that the device uses this very output, and its rate of 8000.
            made = output.get();
            return Device::open(std::move(output));
        });
    auto device = Device::create();
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(made, &device->output());
    EXPECT_EQ(8000, device->mixer().outputRate());

    Device::setOpener([] { return std::unique_ptr<Device>(); });
    EXPECT_EQ(nullptr, Device::create());
    Device::setOpener(previous);
}

TEST(SoundDevice, SdlOutputPullsTheMixer)
{
    // The last argument, 0, keeps a driver already chosen in the environment; the dummy one is
    // only the fallback.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto sdl = std::make_unique<host::sound::SdlOutput>();
    auto* output = sdl.get();
    auto device = Device::open(std::move(sdl));
    ASSERT_NE(nullptr, device) << "no SDL audio device, not even the dummy driver";
    EXPECT_GT(device->mixer().outputRate(), 0);
    // 4 bytes per frame times 44100 frames is one second of sound. Looping keeps it playing
    // however long the first callback takes.
    auto buffer = device->createBuffer({2, 44100, 16}, 4 * 44100);
    ASSERT_NE(nullptr, buffer);
    buffer->play(true);
    // SDL calls back on its own thread, so the test polls for progress, and the deadline keeps a
    // silent device from hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (buffer->playCursor() == 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(output->callbackCount(), 0u);
    EXPECT_GT(buffer->playCursor(), 0u);
}

// SDL's dummy driver keeps one device open at a time, as a loaded machine's CI meets it: the output that ran dry
// still gets its longer buffer and pulls the mixer on from where it was.
TEST(SoundDevice, AnSdlOutputLengthensOnADriverThatOpensOneDeviceAtATime)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto sdl = std::make_unique<host::sound::SdlOutput>();
    auto* output = sdl.get();
    auto device = Device::open(std::move(sdl));
    ASSERT_NE(nullptr, device);
    auto buffer = device->createBuffer({2, 44100, 16}, 4 * 44100);
    ASSERT_NE(nullptr, buffer);
    buffer->play(true);
    ASSERT_TRUE(output->lengthen());
    EXPECT_EQ(output->bufferFrames(), host::sound::SdlOutput::kLongFrames);
    // The lengthened output is started again with the same mixer, whose buffer is still playing.
    output->start(&device->mixer());
    // Read after the start, so that only a callback arriving from here on ends the loop below.
    const uint64_t before = output->callbackCount();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output->callbackCount() == before && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(output->callbackCount(), before) << "the long device does not pull";
}

// An SDL output that cannot open says why, in SDL's words, so the game can tell the player it plays silent.
TEST(SoundDevice, AnSdlOutputThatCannotOpenSaysWhy)
{
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // that pointer only tells whether the variable was set at all.
    const std::string previous = saved != nullptr ? saved : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    std::string whyNot;
    auto device = Device::open(std::make_unique<host::sound::SdlOutput>(), &whyNot);
    // The environment belongs to the whole process, and the other SDL tests do not overwrite a
    // driver that is already set, so a leftover name would make them fail to open. A variable that
    // was unset is removed again, not set to an empty string.
    if (saved != nullptr)
    {
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    }
    else
    {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_EQ(nullptr, device);
    // rfind with position 0 matches only at the very start, so this is a prefix check. The
    // driver's name is looked for anywhere in the text.
    EXPECT_EQ(0u, whyNot.rfind("no SDL audio driver could start (", 0)) << whyNot;
    EXPECT_NE(std::string::npos, whyNot.find("no_such_driver")) << whyNot;
}
