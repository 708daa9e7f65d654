// lumenui::Animators::ProgressChanger: the progress value of a progress widget parent.
#pragma once

#include "ui/animators/AnimatorClass.h"

namespace lumenui::Animators
{

// The progress is stored directly (no clamping, no event). A parent without a progress value is reported
// on every access and left unchanged; reads then give 0.
LUMENUI_DECLARE_ANIMATOR(ProgressChanger);

} // namespace lumenui::Animators
