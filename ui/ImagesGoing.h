// lumenui::ImagesGoing: which images are about to be freed (those of a dataset being unloaded), asked by whatever
// keeps pointers to images so that it lets go of them first.
#pragma once

#include <functional>

namespace lumenui
{

class BaseImage;

using ImagesGoing = std::function<bool(const BaseImage*)>;

} // namespace lumenui
