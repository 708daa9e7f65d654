// The script table "sound": plays and stops chapter sounds, volumes, suspension, and looping background sounds
// under the active scene.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace lua_sound
{

// Full names of sounds whose deferred play has not run yet; sound.isPlaying and sound.exists count them.
extern harray<stratum::String> pendingSounds;

void registerNamespace();

} // namespace lua_sound
