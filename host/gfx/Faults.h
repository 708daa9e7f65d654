// Scripted device faults and the call log the recording device keeps.
#pragma once

#include "host/gfx/Types.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace host::gfx
{

// Device operations whose result can be scripted.
enum class Op
{
    CreateDevice,
    TestCooperativeLevel,
    Reset,
    Present,
    CreateTexture,
    CreateOffscreenPlainSurface,
    LockRect,
    GetRenderTargetData,
    CreateShader,
    Count
};
const char* toString(Op op);

// Results queued per operation: each call of the operation takes the next one (Ok when none is left).
// A Present that takes DeviceLost loses the device until it is reset. Faults are main-thread only, like
// the device itself.
class FaultScript
{
public:
    void add(Op op, Result result, int times = 1);
    Result take(Op op);
    int pending(Op op) const;
    void clear();

    // With false, the device reports that texture sides must be powers of two and refuses other sizes.
    bool npotSupported = true;

private:
    std::deque<Result> queues_[static_cast<int>(Op::Count)];
};

// What reached the device, one line per call that changed something ("SetRenderState SrcBlend 5").
struct CallLog
{
    struct Draw
    {
        PrimitiveType type = PrimitiveType::TriangleList;
        int primitiveCount = 0;
        std::uint32_t fvf = 0;
        int stride = 0;
        std::vector<std::uint8_t> vertices;
    };

    std::vector<std::string> calls;
    std::vector<Draw> draws;

    void clear();
    // Calls whose line starts with prefix.
    int count(std::string_view prefix) const;
};

} // namespace host::gfx
