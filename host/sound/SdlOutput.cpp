// SDL2 audio output: interleaved stereo signed 16-bit, SDL converting to whatever the hardware wants.
#include "host/sound/SdlOutput.h"

#include "host/sound/Mixer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace host::sound
{
namespace
{
int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

SdlOutput::SdlOutput(int requestedRate) : requested(requestedRate), slots{{this, 0}, {this, 1}} {}

SdlOutput::~SdlOutput()
{
    stop();
    close();
}

void SdlOutput::close()
{
    if (deviceId != 0)
    {
        SDL_CloseAudioDevice(deviceId);
        deviceId = 0;
    }
    if (subsystemUp)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
    }
    mixer = nullptr;
}

bool SdlOutput::reopen()
{
    stop();
    close();
    return open();
}

uint64_t SdlOutput::pulls() const
{
    return callbacks.load();
}

bool SdlOutput::lost() const
{
    return deviceId != 0 && SDL_GetAudioDeviceStatus(deviceId) == SDL_AUDIO_STOPPED;
}

bool SdlOutput::open()
{
    if (deviceId != 0)
    {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        failure = std::string("no SDL audio driver could start (") + SDL_GetError() + ")";
        return false;
    }
    subsystemUp = true;
    if (!openDevice())
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
        return false;
    }
    return true;
}

bool SdlOutput::openDevice()
{
    SDL_AudioSpec want{};
    // A reopened device keeps the first one's rate, which the mixer was made for.
    const bool first = rate == 0;
    want.freq = first ? requested : rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<uint16_t>(frames);
    want.callback = &SdlOutput::callback;
    want.userdata = &slots[live.load()];
    SDL_AudioSpec have{};
    // No callback runs before the device opens.
    origin = 0;
    ranDry.store(false);
    heardUntil.store(0);
    deviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, first ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
    if (deviceId == 0)
    {
        const char* driver = SDL_GetCurrentAudioDriver();
        failure = std::string("SDL audio driver ") + (driver != nullptr ? driver : "(none)") + " opened no device (" +
                  SDL_GetError() + ")";
        return false;
    }
    rate = have.freq;
    granted.store(have.samples);
    return true;
}

int SdlOutput::sampleRate() const
{
    return rate;
}

std::string SdlOutput::describe() const
{
    if (deviceId == 0 && !failure.empty())
    {
        return failure;
    }
    const char* driver = deviceId != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return std::string("SDL audio driver ") + (driver != nullptr ? driver : "(none)");
}

void SdlOutput::start(Mixer* target)
{
    if (deviceId == 0)
    {
        return;
    }
    SDL_LockAudioDevice(deviceId);
    mixer = target;
    // The schedule starts again: the device paused asked for nothing.
    origin = 0;
    SDL_UnlockAudioDevice(deviceId);
    SDL_PauseAudioDevice(deviceId, 0);
}

void SdlOutput::stop()
{
    if (deviceId == 0)
    {
        return;
    }
    SDL_PauseAudioDevice(deviceId, 1);
    // The lock waits for a callback in progress, so the mixer is not touched after this returns.
    SDL_LockAudioDevice(deviceId);
    mixer = nullptr;
    SDL_UnlockAudioDevice(deviceId);
}

uint64_t SdlOutput::callbackCount() const
{
    return callbacks.load();
}

double SdlOutput::heldSeconds() const
{
    return std::max<int64_t>(0, heardUntil.load() - steadyNanoseconds()) * 1e-9;
}

bool SdlOutput::starved() const
{
    return frames < kLongFrames && ranDry.load();
}

bool SdlOutput::lengthen()
{
    frames = kLongFrames;
    if (deviceId == 0)
    {
        return open();
    }
    // The long device opens while the short one plays, and the short one closes once the long one pulls: closing
    // or opening a device first left up to two seconds of silence under load (bench/run_sound_underruns.sh).
    const int next = 1 - live.load();
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<uint16_t>(frames);
    want.callback = &SdlOutput::callback;
    want.userdata = &slots[next];
    SDL_AudioSpec have{};
    const uint32_t longer = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (longer == 0)
    {
        // A driver that keeps one device open at a time (SDL's dummy) refuses the second: the short one closes
        // first, at the cost of a short silence; SDL's audio stays up, as where a second device opens.
        stop();
        SDL_CloseAudioDevice(deviceId);
        deviceId = 0;
        if (openDevice())
        {
            return true;
        }
        // The short one again, which opened before; the watch's later tries ask for it too.
        frames = kShortFrames;
        return openDevice();
    }
    // Under the short device's lock no callback of it runs: after this it hands out silence, and the long one,
    // paused until now, starts a schedule of its own.
    SDL_LockAudioDevice(deviceId);
    live.store(next);
    origin = 0;
    ranDry.store(false);
    SDL_UnlockAudioDevice(deviceId);
    granted.store(have.samples);
    SDL_PauseAudioDevice(longer, 0);
    SDL_CloseAudioDevice(deviceId);
    deviceId = longer;
    return true;
}

int SdlOutput::bufferFrames() const
{
    return granted.load();
}

void SdlOutput::followSchedule(int64_t now, size_t count)
{
    if (origin == 0)
    {
        origin = now;
        handed = 0;
        judging = false;
    }
    const double since = static_cast<double>(now - origin) * 1e-9;
    const double behind = since - static_cast<double>(handed) / rate;
    handed += count;
    if (since < kSettleSeconds)
    {
        return;
    }
    if (!judging)
    {
        judging = true;
        windowStart = now;
        windowLeast = behind;
        reference = behind;
        return;
    }
    const double callbackSeconds = static_cast<double>(count) / rate;
    windowLeast = std::min(windowLeast, behind);
    reference = std::min(reference, behind);
    if (behind - reference > callbackSeconds)
    {
        ranDry.store(true);
    }
    if (static_cast<double>(now - windowStart) * 1e-9 >= kWindowSeconds)
    {
        // The best-kept callback of a window fell behind the previous one's: the server stopped for a while.
        if (windowLeast - reference > callbackSeconds / 4)
        {
            ranDry.store(true);
        }
        reference = windowLeast;
        windowLeast = behind;
        windowStart = now;
    }
}

void SdlOutput::callback(void* self, uint8_t* stream, int bytes)
{
    const auto* slot = static_cast<const Slot*>(self);
    SdlOutput* output = slot->owner;
    if (slot->index != output->live.load())
    {
        // A device given up for a longer one, until it closes.
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    output->callbacks.fetch_add(1);
    const size_t count = static_cast<size_t>(bytes) / 4;
    const int64_t now = steadyNanoseconds();
    output->heardUntil.store(now + static_cast<int64_t>(2e9 * static_cast<double>(count) / output->rate));
    output->followSchedule(now, count);
    if (output->mixer)
    {
        output->mixer->mix(reinterpret_cast<int16_t*>(stream), count);
    }
    else
    {
        std::memset(stream, 0, static_cast<size_t>(bytes));
    }
}
} // namespace host::sound
