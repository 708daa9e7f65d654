// lumenui::ClipScope: while it lives, what is drawn shows only inside an area of the UI's space (the space the root
// objects are placed in); the render system gets its projection and viewport back when the scope ends.
#pragma once

#include "base/planar/Rectangle.h"

namespace lumenui
{

class ClipScope
{
public:
    explicit ClipScope(const planar::Rectangle& area);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

    // False when no pixel of the area is on screen: nothing drawn would show, and nothing was changed.
    bool isVisible() const { return clipped; }

private:
    planar::Rectangle savedOrtho;
    planar::Rectangle savedViewport;
    bool clipped = false;
};

} // namespace lumenui
