#include "engine/lua/LuaHeap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sanitizer/asan_interface.h>

namespace LuaInterface
{

void* LuaHeap::take(std::size_t sizeClass)
{
    if (FreeBlock* block = freeBlocks[sizeClass])
    {
        ASAN_UNPOISON_MEMORY_REGION(block, (sizeClass + 1) * GRANULE);
        freeBlocks[sizeClass] = block->next;
        return block;
    }
    const std::size_t size = (sizeClass + 1) * GRANULE;
    if (static_cast<std::size_t>(chunkEnd - cursor) < size)
    {
        // The rest of the old chunk (less than the largest small block) is left unused.
        std::unique_ptr<char[]> chunk(new (std::nothrow) char[CHUNK_BYTES]);
        if (chunk == nullptr)
        {
            return nullptr;
        }
        try
        {
            chunks.push_back(std::move(chunk));
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
        cursor = chunks.back().get();
        chunkEnd = cursor + CHUNK_BYTES;
    }
    void* block = cursor;
    cursor += size;
    return block;
}

void LuaHeap::give(void* block, std::size_t sizeClass)
{
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = freeBlocks[sizeClass];
    freeBlocks[sizeClass] = freed;
    ASAN_POISON_MEMORY_REGION(block, (sizeClass + 1) * GRANULE);
}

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
            give(block, classOf(oldSize));
        }
        else
        {
            std::free(block);
        }
        return nullptr;
    }
    if (newSize > LARGEST_SMALL)
    {
        if (!wasSmall)
        {
            return std::realloc(block, newSize);
        }
        void* grown = std::malloc(newSize);
        if (grown != nullptr)
        {
            std::memcpy(grown, block, oldSize);
            give(block, classOf(oldSize));
        }
        return grown;
    }
    const std::size_t sizeClass = classOf(newSize);
    if (wasSmall && classOf(oldSize) == sizeClass)
    {
        return block;
    }
    void* moved = take(sizeClass);
    if (moved != nullptr && block != nullptr)
    {
        std::memcpy(moved, block, std::min(oldSize, newSize));
        if (wasSmall)
        {
            give(block, classOf(oldSize));
        }
        else
        {
            std::free(block);
        }
    }
    return moved;
}

} // namespace LuaInterface
