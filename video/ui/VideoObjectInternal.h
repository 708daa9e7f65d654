// Helpers the video object's source files share: the file name its exceptions carry, the frame texture format and
// the manager made on demand.
#pragma once

#include "platform/Image.h"

namespace lumenvideo::internal
{

extern const char* const videoObjectFile;

// The texture format the device keeps the frames in.
lumen::Image::Format frameFormat(bool useAlpha);
// The first object makes the manager, and so does the first one after the engine deleted it.
void ensureManager();

} // namespace lumenvideo::internal
