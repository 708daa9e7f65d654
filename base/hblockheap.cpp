/*
 * Serves blocks per size class: take pops the class's free list first and cuts from the newest
 * chunk only when that list is empty, and give pushes a block back for the next take. A freed
 * block holds the list link in its own first bytes, so give needs the same class the block was
 * taken with.
 */
#include "base/hblockheap.h"

#include <new>

#include <sanitizer/asan_interface.h>

namespace stratum
{

void* BlockHeap::take(std::size_t sizeClass)
{
    if (FreeBlock* block = freeBlocks[sizeClass])
    {
        // Has to precede the read of block->next, which lies inside the poisoned bytes; class 2
        // covers 48 of them.
        ASAN_UNPOISON_MEMORY_REGION(block, (sizeClass + 1) * GRANULE);
        freeBlocks[sizeClass] = block->next;
        return block;
    }
    const std::size_t size = (sizeClass + 1) * GRANULE;
    // Both pointers start null, so the first take finds 0 bytes left and makes a chunk.
    if (static_cast<std::size_t>(chunkEnd - cursor) < size)
    {
        // The rest of the old chunk (less than the largest block) is left unused.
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

void BlockHeap::give(void* block, std::size_t sizeClass)
{
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = freeBlocks[sizeClass];
    freeBlocks[sizeClass] = freed;
    ASAN_POISON_MEMORY_REGION(block, (sizeClass + 1) * GRANULE);
}

} // namespace stratum
