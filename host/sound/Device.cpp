// The sound device: opens an output, runs its mixer and makes buffers on it.
#include "host/sound/Device.h"

#include "host/sound/Buffer.h"
#include "host/sound/Mixer.h"
#include "host/sound/Output.h"
#include "host/sound/OutputWatch.h"
#include "host/sound/SdlOutput.h"

#include "host/sys/Thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>

namespace host::sound
{
namespace
{
// Ties an output to a mixer for as long as the device lives. open() accepts only an output that
// opens, the constructor builds the mixer at that output's rate and starts the output on it, and
// createBuffer() makes buffers that refer to the mixer. close() hands watch, output and mixer to a
// helper thread and waits only up to a deadline. The opener used by create() is shared by the
// whole process and guarded by openerMutex.
std::mutex openerMutex;
Device::Opener installedOpener;
} // namespace

std::unique_ptr<Device> Device::open(std::unique_ptr<Output> output, std::string* whyNot)
{
    if (!output || !output->open())
    {
        // A null output has no reason to give, so whyNot keeps its old text.
        if (output && whyNot != nullptr)
        {
            *whyNot = output->describe();
        }
        return nullptr;
    }
    return std::unique_ptr<Device>(new Device(std::move(output)));
}

std::unique_ptr<Device> Device::create(std::string* whyNot)
{
    Opener opener;
    {
        std::lock_guard<std::mutex> guard(openerMutex);
        // Copied under the mutex and called outside it, so an opener may itself call setOpener()
        // without a deadlock.
        opener = installedOpener;
    }
    if (opener)
    {
        return opener();
    }
    return open(std::make_unique<SdlOutput>(), whyNot);
}

Device::Opener Device::setOpener(Opener opener)
{
    std::lock_guard<std::mutex> guard(openerMutex);
    Opener previous = std::move(installedOpener);
    installedOpener = std::move(opener);
    return previous;
}

// The members are built in the order the header declares them, so out is ready when the mixer asks
// for its rate; output has been moved from.
Device::Device(std::unique_ptr<Output> output)
    : out(std::move(output)), mix(std::make_unique<Mixer>(out->sampleRate())), described(out->describe())
{
    out->start(mix.get());
}

Device::~Device()
{
    close(kCloseSeconds);
}

std::string Device::close(double seconds)
{
    // Lets the destructor follow an explicit close() without touching the members already moved
    // away.
    if (closed)
    {
        return {};
    }
    closed = true;
    // What the closing thread owns: given up whole when it outlives the deadline.
    struct Closing
    {
        std::unique_ptr<OutputWatch> watch;
        std::unique_ptr<Output> out;
        std::unique_ptr<Mixer> mix;
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;

        void run()
        {
            // The watch first: it may be reopening the output.
            watch.reset();
            // The output goes before the mixer it was started on; mix stays until the last owner
            // drops Closing.
            out->stop();
            out.reset();
            // Set under the mutex, so the waiting side cannot miss the signal between its test and
            // its sleep.
            std::lock_guard<std::mutex> guard(mutex);
            finished = true;
            done.notify_all();
        }
    };
    // Read before the move below, which leaves watch null.
    const bool watched = watch != nullptr;
    // Shared by this call and the thread, so a timeout here frees nothing the thread still uses.
    auto closing = std::make_shared<Closing>();
    closing->watch = std::move(watch);
    closing->out = std::move(out);
    closing->mix = std::move(mix);
    host::sys::Thread closer;
    // With no thread to be had, the close runs here and the time limit does not apply.
    if (!closer.start([closing] { closing->run(); }, "sound close"))
    {
        closing->run();
        return {};
    }
    std::unique_lock<std::mutex> lock(closing->mutex);
    if (closing->done.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return closing->finished; }))
    {
        lock.unlock();
        closer.join();
        return {};
    }
    // The closer goes on detached as it leaves (host::sys::Thread), holding all it closes.
    std::ostringstream line;
    line << (watched ? "The sound output's watch thread and the sound output (" : "The sound output (") << described
         << ") did not close within " << seconds << " s (its sound server does not answer): left to the process's end";
    return line.str();
}

void Device::watchOutput(std::function<void(bool lost, const std::string& line)> report)
{
    // A second call keeps the first watch and its report.
    if (watch || !out->pullsByItself())
    {
        return;
    }
    watch = std::make_unique<OutputWatch>(*out, *mix, std::move(report));
    if (!watch->start())
    {
        // Left null after a failed start, so a later call can try again.
        watch.reset();
    }
}

bool Device::setCooperativeLevel(void*)
{
    return !scripted.cooperativeLevel.load();
}

bool Device::getCaps(Caps& caps) const
{
    if (scripted.caps.load())
    {
        return false;
    }
    caps = capabilities;
    return true;
}

void Device::setCaps(const Caps& caps)
{
    capabilities = caps;
}

std::unique_ptr<Buffer> Device::createBuffer(const Format& format, uint32_t bytes)
{
    // Room for one whole frame is required: 3 bytes of a 4-byte frame are refused.
    if (scripted.createBuffer.load() || !format.isValid() || bytes < format.blockAlign())
    {
        return nullptr;
    }
    // The buffer keeps a reference to scripted.lock, so a lock fault set later also reaches
    // buffers already made. The constructor is private, which rules out make_unique.
    return std::unique_ptr<Buffer>(new Buffer(*mix, format, bytes, scripted.lock));
}

Device::Faults& Device::faults()
{
    return scripted;
}

Output& Device::output()
{
    return *out;
}

Mixer& Device::mixer()
{
    return *mix;
}
} // namespace host::sound
