// The sound device: opens an output, runs its mixer and makes buffers on it.
#include "host/sound/Device.h"

#include "host/sound/Buffer.h"
#include "host/sound/Mixer.h"
#include "host/sound/Output.h"
#include "host/sound/OutputWatch.h"
#include "host/sound/SdlOutput.h"

#include <mutex>

namespace host::sound
{
namespace
{
std::mutex openerMutex;
Device::Opener installedOpener;
} // namespace

std::unique_ptr<Device> Device::open(std::unique_ptr<Output> output, std::string* whyNot)
{
    if (!output || !output->open())
    {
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

Device::Device(std::unique_ptr<Output> output) : out(std::move(output)), mix(std::make_unique<Mixer>(out->sampleRate()))
{
    out->start(mix.get());
}

Device::~Device()
{
    // The watch first: it may be reopening the output.
    watch.reset();
    out->stop();
}

void Device::watchOutput(std::function<void(bool lost, const std::string& line)> report)
{
    if (watch || !out->pullsByItself())
    {
        return;
    }
    watch = std::make_unique<OutputWatch>(*out, *mix, std::move(report));
    if (!watch->start())
    {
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
    if (scripted.createBuffer.load() || !format.isValid() || bytes < format.blockAlign())
    {
        return nullptr;
    }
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
