// The recording device: keeps texture memory and a call log instead of drawing, for logic tests.
#pragma once

#include "host/gfx/Device.h"

#include <memory>
#include <vector>

namespace host::gfx
{

// What a recording adapter and its devices share with the test that made them.
struct RecordingSetup
{
    std::shared_ptr<FaultScript> faults = std::make_shared<FaultScript>();
    CallLog log;
    std::uint64_t textureMemory = 256u << 20;
    int maxTextureSize = 4096;
    std::vector<DisplayMode> modes = {{1024, 768, 60, Format::X8R8G8B8}, {800, 600, 60, Format::X8R8G8B8}};
    int devicesCreated = 0;
    VertexProcessing lastProcessing = VertexProcessing::Hardware;
};

// Devices made by this adapter log into setup->log. Clears write their colour into the render target's memory,
// so read-back works; draws are only recorded. Shader "compilation" accepts source that defines main.
std::unique_ptr<Adapter> createRecordingAdapter(std::shared_ptr<RecordingSetup> setup);

} // namespace host::gfx
