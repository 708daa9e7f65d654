// The memory the global audio manager's data takes, read in one walk under the manager's lock: the update thread
// creates and frees players and loader threads fill buffers meanwhile. The memory estimate and the debug
// overlay's audio tab both read it.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

namespace vox
{

struct MemoryEntry
{
    stratum::String name;
    // The decoded data plus the encoded file a memory source keeps.
    long long bytes = 0;
    // Seconds a loaded sound's data has gone unused; 0 for a playing stream.
    float idleTime = 0.0f;
    bool playingStream = false;
};

// Every sound whose data is loaded, then every playing streamed player that is not managed; empty without a
// manager.
harray<MemoryEntry> collectMemory();

} // namespace vox
