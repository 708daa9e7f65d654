// The Lua states' memory: blocks keep their contents through every kind of resize, live blocks never overlap,
// and freed small blocks are used again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "engine/lua/LuaHeap.h"

namespace tarn::test
{
namespace
{

using LuaInterface::LuaHeap;

void fill(void* block, std::size_t size, unsigned seed)
{
    auto* bytes = static_cast<unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i)
    {
        bytes[i] = static_cast<unsigned char>(seed * 31 + i * 7);
    }
}

bool holds(const void* block, std::size_t size, unsigned seed)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != static_cast<unsigned char>(seed * 31 + i * 7))
        {
            return false;
        }
    }
    return true;
}

// One block through a chain of sizes: within a size, to another small size, across the small limit both ways,
// and between large sizes.
TEST(LuaHeap, ABlockKeepsItsContentsThroughEveryResize)
{
    const std::size_t largest = LuaHeap::LARGEST_SMALL;
    const std::size_t sizes[] = {24, 32, 17, 100, largest, largest + 1, 5000, 3000, largest, 40, 3000, 1};
    LuaHeap heap;
    void* block = heap.resize(nullptr, 0, sizes[0]);
    ASSERT_NE(block, nullptr);
    fill(block, sizes[0], 1);
    for (std::size_t i = 1; i < std::size(sizes); ++i)
    {
        SCOPED_TRACE(testing::Message() << sizes[i - 1] << " -> " << sizes[i]);
        block = heap.resize(block, sizes[i - 1], sizes[i]);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        ASSERT_TRUE(holds(block, std::min(sizes[i - 1], sizes[i]), static_cast<unsigned>(i)));
        fill(block, sizes[i], static_cast<unsigned>(i + 1));
    }
    EXPECT_EQ(heap.resize(block, sizes[std::size(sizes) - 1], 0), nullptr);
}

// Thousands of live blocks of mixed sizes, spanning several chunks, each filled after all were made.
TEST(LuaHeap, LiveBlocksNeverOverlap)
{
    LuaHeap heap;
    struct Live
    {
        void* block;
        std::size_t size;
    };
    std::vector<Live> live;
    for (unsigned i = 0; i < 6000; ++i)
    {
        const std::size_t size = 1 + (i * 37) % (LuaHeap::LARGEST_SMALL + 200);
        live.push_back({heap.resize(nullptr, 0, size), size});
        ASSERT_NE(live.back().block, nullptr);
    }
    for (unsigned i = 0; i < live.size(); ++i)
    {
        fill(live[i].block, live[i].size, i);
    }
    for (unsigned i = 0; i < live.size(); ++i)
    {
        ASSERT_TRUE(holds(live[i].block, live[i].size, i)) << "block " << i << " of " << live[i].size;
        heap.resize(live[i].block, live[i].size, 0);
    }
}

// A freed small block serves the next request of its size, so a heap that makes and frees in turns stays put.
TEST(LuaHeap, AFreedSmallBlockIsUsedAgain)
{
    LuaHeap heap;
    void* first = heap.resize(nullptr, 0, 40);
    void* other = heap.resize(nullptr, 0, 40);
    heap.resize(first, 40, 0);
    EXPECT_EQ(heap.resize(nullptr, 0, 33), first);
    // Taken again: the next block is another one.
    void* next = heap.resize(nullptr, 0, 40);
    EXPECT_NE(next, first);
    EXPECT_NE(next, other);
}

} // namespace
} // namespace tarn::test
