// lumenui: the UI framework's process-wide names and values.
#include "ui/lumenui.h"

namespace lumenui
{

stratum::String logTag = "lumenui";
bool debugEnabled = false;
bool hoverEffectEnabled = true;
stratum::String defaultTextsPath = "texts";
stratum::String defaultLocalization = "";
stratum::String localization = "";

stratum::String getLocalization()
{
    return localization;
}

stratum::String getDefaultLocalization()
{
    return defaultLocalization;
}

stratum::String getDefaultTextsPath()
{
    return defaultTextsPath;
}

namespace
{
planar::Vector2 cursorPosition;
} // namespace

planar::Vector2 getCursorPosition()
{
    return cursorPosition;
}

void setCursorPosition(const planar::Vector2& position)
{
    cursorPosition = position;
}

} // namespace lumenui
