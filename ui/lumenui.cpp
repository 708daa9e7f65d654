// lumenui: the UI framework's process-wide names and values.
#include "ui/lumenui.h"

namespace lumenui
{

stratum::String logTag = "lumenui";
stratum::String defaultTextsPath = "texts";
stratum::String defaultLocalization = "";
stratum::String localization = "";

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
