// lumenui::Animators: the animators that drive one value of their parent object each.
#pragma once

#include "ui/animators/AnimatorClass.h"

namespace lumenui::Animators
{

// The parent's position, scale and angle, stored directly (no layout, no notification).
LUMENUI_DECLARE_ANIMATOR(MoverX);
LUMENUI_DECLARE_ANIMATOR(MoverY);
LUMENUI_DECLARE_ANIMATOR(ScalerX);
LUMENUI_DECLARE_ANIMATOR(ScalerY);
LUMENUI_DECLARE_ANIMATOR(Rotator);
// The parent's size, written as a resize: the children are laid out and the parent notified Resized.
LUMENUI_DECLARE_ANIMATOR(ResizerX);
LUMENUI_DECLARE_ANIMATOR(ResizerY);
// The parent's colour channels: clamped to 0..255, written only when the byte changes.
LUMENUI_DECLARE_ANIMATOR(AlphaChanger);
LUMENUI_DECLARE_ANIMATOR(RedChanger);
LUMENUI_DECLARE_ANIMATOR(GreenChanger);
LUMENUI_DECLARE_ANIMATOR(BlueChanger);
// The parent's z-order, truncated; a change re-sorts the parent's siblings.
LUMENUI_DECLARE_ANIMATOR(ZOrderChanger);

} // namespace lumenui::Animators
