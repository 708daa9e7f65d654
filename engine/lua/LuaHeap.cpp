/*
 * Serves Lua's allocation requests from two heaps split at LARGEST_SMALL; the old size alone tells
 * which heap and size class a block goes back to, so it must be the size last requested for it.
 */
#include "engine/lua/LuaHeap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace LuaInterface
{

void* LuaHeap::resize(void* block, std::size_t oldSize, std::size_t newSize)
{
    if (block == nullptr)
    {
        oldSize = 0;
    }
    const bool wasSmall = block != nullptr && oldSize <= LARGEST_SMALL;
    if (newSize == 0)
    {
        if (wasSmall)
        {
            small.give(block, stratum::BlockHeap::classOf(oldSize));
        }
        else
        {
            std::free(block);
        }
        return nullptr;
    }
    if (newSize > LARGEST_SMALL)
    {
        // Also true for a null block, where realloc acts as malloc.
        if (!wasSmall)
        {
            return std::realloc(block, newSize);
        }
        void* grown = std::malloc(newSize);
        if (grown != nullptr)
        {
            // The whole old block fits, since oldSize <= LARGEST_SMALL < newSize; it is given back
            // only after the copy.
            std::memcpy(grown, block, oldSize);
            small.give(block, stratum::BlockHeap::classOf(oldSize));
        }
        return grown;
    }
    const std::size_t sizeClass = stratum::BlockHeap::classOf(newSize);
    // Blocks of one class are interchangeable, so nothing moves.
    if (wasSmall && stratum::BlockHeap::classOf(oldSize) == sizeClass)
    {
        return block;
    }
    void* moved = small.take(sizeClass);
    if (moved != nullptr && block != nullptr)
    {
        std::memcpy(moved, block, std::min(oldSize, newSize));
        if (wasSmall)
        {
            small.give(block, stratum::BlockHeap::classOf(oldSize));
        }
        else
        {
            std::free(block);
        }
    }
    return moved;
}

} // namespace LuaInterface
