#pragma once

#include <cstddef>

#include "base/hblockheap.h"

namespace LuaInterface
{

// The memory of the Lua states. Small blocks (strings, tables and their parts, closures) come from a block heap: Lua
// makes and frees them in bursts (a loop of object.create, a collection step). Larger blocks come from the C heap.
// Lua passes every block's size back. Not thread-safe: the states run on the main thread.
class LuaHeap
{
public:
    // Lua's allocation function without its user data: a new block (block null), a block resized (contents kept
    // up to the smaller size) or freed (newSize 0). Null when the C heap refuses; the old block is kept then.
    void* resize(void* block, std::size_t oldSize, std::size_t newSize);

    // Blocks up to this size come from the block heap.
    static constexpr std::size_t LARGEST_SMALL = stratum::BlockHeap::LARGEST;

private:
    stratum::BlockHeap small;
};

} // namespace LuaInterface
