#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace LuaInterface
{

// The memory of the Lua states. Small blocks (strings, tables and their parts, closures) come from free lists by
// size: Lua makes and frees them in bursts (a loop of object.create, a collection step), which overflows the C
// heap's per-thread caches into its general bins, where every allocation searched and merged chunks. Larger blocks
// come from the C heap. Lua passes every block's size back, so a block needs no header. Not thread-safe: the
// states run on the main thread.
class LuaHeap
{
public:
    // Lua's allocation function without its user data: a new block (block null), a block resized (contents kept
    // up to the smaller size) or freed (newSize 0). Null when the C heap refuses; the old block is kept then.
    void* resize(void* block, std::size_t oldSize, std::size_t newSize);

    // Blocks up to this size come from the free lists.
    static constexpr std::size_t LARGEST_SMALL = 1024;

private:
    static constexpr std::size_t GRANULE = 16;
    static constexpr std::size_t CLASSES = LARGEST_SMALL / GRANULE;
    static constexpr std::size_t CHUNK_BYTES = 64 * 1024;

    struct FreeBlock
    {
        FreeBlock* next;
    };

    static std::size_t classOf(std::size_t size) { return (size - 1) / GRANULE; }
    void* take(std::size_t sizeClass);
    void give(void* block, std::size_t sizeClass);

    std::array<FreeBlock*, CLASSES> freeBlocks{};
    // The unused end of the newest chunk.
    char* cursor = nullptr;
    char* chunkEnd = nullptr;
    std::vector<std::unique_ptr<char[]>> chunks;
};

} // namespace LuaInterface
