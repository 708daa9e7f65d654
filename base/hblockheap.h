// stratum::BlockHeap: small blocks by size class from free lists, carved from chunks the heap keeps.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace stratum
{

// True in the sanitizer builds, where pools of small blocks step aside and every block is the C heap's own, so a use
// after free is still caught (GCC names the sanitizers with macros, clang through __has_feature).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SANITIZED_HEAP = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool SANITIZED_HEAP = true;
#else
inline constexpr bool SANITIZED_HEAP = false;
#endif
#else
inline constexpr bool SANITIZED_HEAP = false;
#endif

// Code that makes and frees many small blocks in bursts (a Lua state's strings and tables, the UI's nodes) overflows
// the C heap's per-thread caches into its general bins, where every allocation searches and merges chunks, and a
// burst freed at once is merged and handed back to the system, to be faulted in again by the next. Here a freed
// block goes to its size's list and is the next one taken; the chunks stay until the heap goes. The caller passes
// every block's size back, so a block needs no header. Not thread-safe. Freed blocks are poisoned for the
// AddressSanitizer until taken again.
class BlockHeap
{
public:
    BlockHeap() = default;
    BlockHeap(const BlockHeap&) = delete;
    BlockHeap& operator=(const BlockHeap&) = delete;

    // Blocks of 1 to LARGEST bytes; larger sizes are the caller's to take elsewhere.
    static constexpr std::size_t LARGEST = 1024;
    static constexpr std::size_t GRANULE = 16;
    // Every block starts at a multiple of GRANULE in a chunk the C++ heap aligned so.
    static_assert(GRANULE % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0);

    // The size class of a size of 1 to LARGEST bytes: two sizes of one class share their blocks.
    static std::size_t classOf(std::size_t size) { return (size - 1) / GRANULE; }
    // A block of the class; null when the C heap refuses a new chunk.
    void* take(std::size_t sizeClass);
    void give(void* block, std::size_t sizeClass);

private:
    static constexpr std::size_t CLASSES = LARGEST / GRANULE;
    static constexpr std::size_t CHUNK_BYTES = 64 * 1024;

    struct FreeBlock
    {
        FreeBlock* next;
    };

    std::array<FreeBlock*, CLASSES> freeBlocks{};
    // The unused end of the newest chunk.
    char* cursor = nullptr;
    char* chunkEnd = nullptr;
    std::vector<std::unique_ptr<char[]>> chunks;
};

} // namespace stratum
