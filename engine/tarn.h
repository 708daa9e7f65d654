// The engine's start and stop: every global service brought up in its order and taken down again, with the
// budgets scaled to the machine.
#pragma once

#include "base/hstring.h"

#include <cstdint>
#include <optional>

class UI;

namespace lumen
{
struct SystemInfo;
}

namespace tarn
{

// Megabytes of resources the game may keep loaded before the memory check unloads idle textures.
extern float memoryBudget;
// The game's UI factory; when set, the start calls it instead of making a plain UI. It must leave the new UI in
// tarn::ui (the UI's constructor does).
extern UI* (*createUIHook)();
// Run by destroy once the player is saved and the UI is gone, while the UI framework, the text renderer and the
// scripts still exist: the game shell's own datasets and fonts go there, after every object of the UI.
extern void (*releaseLibrariesHook)();
// The seed every random generator takes at the start (the C library's, and so Lua's math.random and the match-3
// board's deals; the engine's rand15, which particles and scripts' util.rand draw from; the animators' noise). Unset,
// the start takes a clock reading, so each run differs; a driven run sets it, so each run plays the same game.
extern std::optional<std::uint32_t> startSeed;

// What the start derives from the machine's RAM (MB) and processor cores.
struct MachineBudget
{
    float memoryBudget = 0.0f;        // MB: RAM x 0.33, at least 256
    int textCacheSize = 0;            // text renderer cache entries
    float textureIdleUnloadTime = 0;  // seconds a managed texture may stay unused
    int videoWorkers = 0;             // decoding threads
};
MachineBudget budgetFor(int ramMb, int cpuCores);

// The main window the settings ask for on a machine with this display.
struct WindowSetup
{
    float width = 0.0f;
    float height = 0.0f;
    bool fullscreen = false;
    bool resizable = false;
    bool fpsCounter = false;
    float factor = 0.85f;
};
// A width of 0 (or none) takes the display's size, scaled down keeping its aspect where a side would pass
// kMaxWindowSide; any other needs both sides from 1 to kMaxWindowSide. Anything else, as the game's settings are
// not the player's to fall back from, throws stratum::_Exception.
WindowSetup windowSetupFor(const lumen::SystemInfo& info);

// The engine version, "3.7.4".
stratum::String getVersion();
// The game variables the engine itself keeps: "items", "active_scene", "prev_scene", "profile_name",
// "profile_dir".
void createSystemVariables();
// The audio manager's global and category gains from the volume settings (0..100).
void setVolumes();

// Brings the engine up; a failing step logs the exception, shows the fatal box, releases what was started and
// ends the process with exit code 1.
void init();
// Deactivates the last scene and saves the player, before anything else goes; then takes down what init brought up,
// in reverse (after a partial start only what exists). Last line: "TARN destroyed".
void destroy();
// True while destroy runs: everything goes together then, and what an object let go of is no author's mistake.
bool isStopping();

} // namespace tarn
