// Scripted device faults and the device call log.
#include "host/gfx/Faults.h"

namespace host::gfx
{

// Scripted results wait in one first-in, first-out queue per operation, filled by add and drained
// by take. The call log is separate and is searched by line prefix. Neither clear touches the
// other's state.
const char* toString(Op op)
{
    static const char* const names[] = {"CreateDevice", "TestCooperativeLevel", "Reset",
                                        "Present",      "CreateTexture",        "CreateOffscreenPlainSurface",
                                        "LockRect",     "GetRenderTargetData",  "CreateShader"};
    auto index = static_cast<std::size_t>(op);
    // Op::Count is 9, one past the last name, so it gives "?".
    return index < std::size(names) ? names[index] : "?";
}

void FaultScript::add(Op op, Result result, int times)
{
    for (int i = 0; i < times; ++i)
        queues_[static_cast<int>(op)].push_back(result);
}

Result FaultScript::take(Op op)
{
    auto& queue = queues_[static_cast<int>(op)];
    if (queue.empty())
        return Result::Ok;
    // Copied before the pop, which destroys the element.
    Result result = queue.front();
    queue.pop_front();
    return result;
}

int FaultScript::pending(Op op) const
{
    return static_cast<int>(queues_[static_cast<int>(op)].size());
}

void FaultScript::clear()
{
    for (auto& queue : queues_)
        queue.clear();
    npotSupported = true;
}

void CallLog::clear()
{
    calls.clear();
    draws.clear();
}

int CallLog::count(std::string_view prefix) const
{
    int n = 0;
    // substr stops at the line's end, so a line shorter than prefix never matches; an empty prefix
    // counts every line.
    for (const auto& call : calls)
        if (std::string_view(call).substr(0, prefix.size()) == prefix)
            ++n;
    return n;
}

} // namespace host::gfx
