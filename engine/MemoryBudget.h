// The memory estimate over textures, video frames and audio data, the once-a-second budget check that unloads
// the longest-idle managed textures, and the clean-up of everything that can be reloaded.
#pragma once

namespace tarn
{

// Megabytes; total = textures + video + audio.
struct MemoryUsage
{
    float total = 0.0f;
    float textures = 0.0f;
    float video = 0.0f;
    float audio = 0.0f;
};

MemoryUsage calcMemoryUsage();
// Called every frame; the work runs once a second: above tarn::memoryBudget (engine/tarn.h) the managed dataset textures idle longest
// unload first, and when that is not enough cleanMemory runs, at most once every 10 seconds.
void checkMemoryBudget(float timeDelta);
// Releases everything that loads again on use: idle textures, text caches, idle audio data, action-map data.
void cleanMemory();
// The check's timer at 0 and the warning cooldown at 10 seconds, as at program start.
void resetMemoryBudgetCheck();

} // namespace tarn
