// lumenui::ProgressBase: the progress value carried by the progress widgets next to their image box part.
#pragma once

namespace lumenui
{

class ProgressBase
{
public:
    ProgressBase() = default;
    ProgressBase(const ProgressBase& other) = default;
    virtual ~ProgressBase();

    // Stored unchanged (no clamping, no event); the widgets clamp it to [0, 1] when they use it.
    float progress = 1.0f;
};

} // namespace lumenui
