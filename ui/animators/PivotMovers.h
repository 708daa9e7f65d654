// lumenui::Animators::PivotMoverX and PivotMoverY: animators that drive the parent's pivot, the successors of
// the deprecated centre movers.
#pragma once

#include "ui/animators/AnimatorClass.h"

namespace lumenui::Animators
{

LUMENUI_DECLARE_ANIMATOR(PivotMoverX);
LUMENUI_DECLARE_ANIMATOR(PivotMoverY);

} // namespace lumenui::Animators
