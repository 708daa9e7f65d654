// The game shell: the hooks through which the platform and the engine call the game.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

class Chapter;
class Scene;
class UI;

namespace tarnplayer
{

extern stratum::String logTag;

// "TARN": the name of the single-instance guard.
stratum::String getInstanceName();
// Loads the settings, registers the game's scene types and starts the engine (which calls createUI).
void init(const harray<stratum::String>& args);
// Applies the setting "locale" when present and makes the game's UI (TarnPlayerVostraNimbraUI), which becomes
// tarn::ui.
UI* createUI();
// The scene type "match3.scene".
Scene* createMatch3Scene(Chapter* chapter, const stratum::String& name, const stratum::String& scriptFile);
// Stops the engine, which releases the cross-promotion catalogue (when it was set up) once the UI is gone.
void destroy();

} // namespace tarnplayer
