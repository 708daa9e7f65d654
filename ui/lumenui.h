// lumenui: the UI framework's process-wide names and values (log tag, texts folder, localisation, cursor).
#pragma once

#include "base/hstring.h"
#include "base/planar/Vector2.h"

namespace lumenui
{

// Tag of every log line of the framework.
extern stratum::String logTag;
// Objects draw their debug overlay.
extern bool debugEnabled;
// Image buttons show their hover images and the hover highlight.
extern bool hoverEffectEnabled;
// Texts folder of a dataset that names none.
extern stratum::String defaultTextsPath;
// Localisation used when the requested one is not supported.
extern stratum::String defaultLocalization;
// The current localisation.
extern stratum::String localization;

stratum::String getLocalization();
stratum::String getDefaultLocalization();
stratum::String getDefaultTextsPath();

// The cursor in UI coordinates, as the engine stored it for this frame.
planar::Vector2 getCursorPosition();
void setCursorPosition(const planar::Vector2& position);

} // namespace lumenui
