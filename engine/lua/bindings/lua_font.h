// The script namespace "font": the game's fonts, the default font, text measuring and the renderer's text effects.
#pragma once

namespace lua_font
{

void registerNamespace();

} // namespace lua_font
