// The developer overlay's scene tab as the script bindings see it: while the tab is being filled it collects the
// item names the active scene's script refers to.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

struct DebugTab_Scene
{
    harray<stratum::String> itemNames;
    // Set once the tab is built; later references are not collected.
    bool stopCollecting = false;
};

namespace tarn
{
// Null while the developer overlay does not exist.
extern DebugTab_Scene* debugTabScene;
} // namespace tarn
