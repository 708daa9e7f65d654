// DebugSceneRecords: the names of the state variables and inventory items the active scene's script touched,
// recorded by the script bindings for the developer overlay's scene tab, which owns the record.
#pragma once

#include <functional>

#include "base/hcontainer.h"
#include "base/hstring.h"

class DebugSceneRecords
{
public:
    // Both in first-use order, without repeats; emptied together, never one by one.
    harray<stratum::String> variables;
    harray<stratum::String> items;
    // Set while the tab rebuilds its lists: names met meanwhile are not the scene's.
    bool refreshing = false;
    // Run by the engine UI after a scene reset or a scene change; the tab refreshes itself when it is shown.
    std::function<void()> onSceneRefreshed;

    void clear();
};

namespace tarn
{
// The scene tab's record while the tab exists, else null; engine code may not reach the tab itself.
extern DebugSceneRecords* debugSceneRecords;

// Record the name when a record exists, the active scene's script is running, the tab is not refreshing and the
// name is new. Debug mode plays no part: outside it the names accumulate.
void recordSceneVariable(const stratum::String& name);
void recordSceneItem(const stratum::String& name);
} // namespace tarn
