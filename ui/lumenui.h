// lumenui: the UI framework's process-wide names and values (log tag, texts folder, localisation, cursor).
#pragma once

#include "base/hstring.h"
#include "base/planar/Vector2.h"

namespace lumenui
{

// Tag of every log line of the framework.
extern stratum::String logTag;
// Texts folder of a dataset that names none.
extern stratum::String defaultTextsPath;
// Localisation used when the requested one is not supported.
extern stratum::String defaultLocalization;
// The current localisation.
extern stratum::String localization;

// The cursor in UI coordinates, as the engine stored it for this frame.
planar::Vector2 getCursorPosition();
void setCursorPosition(const planar::Vector2& position);

} // namespace lumenui
