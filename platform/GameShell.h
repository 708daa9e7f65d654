// The game shell's init and destroy, which the application main calls around the main loop.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace tarnplayer
{

// Starts the game: the engine, which creates the main window and render system and installs the delegates.
void init(const harray<stratum::String>& args);
// Shuts the game and the platform down.
void destroy();

} // namespace tarnplayer
