// lumenui::Animators::TileScrollerX and TileScrollerY: the scroll offset of the tile image an image-box parent shows.
#pragma once

#include "ui/animators/AnimatorClass.h"

namespace lumenui::Animators
{

// A parent that is not an image box, or one that shows no tile image, is reported on every access and
// left unchanged; reads then give 0.
LUMENUI_DECLARE_ANIMATOR(TileScrollerX);
LUMENUI_DECLARE_ANIMATOR(TileScrollerY);

} // namespace lumenui::Animators
