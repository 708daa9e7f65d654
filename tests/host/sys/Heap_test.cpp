// The heap's settings: large blocks come from the heap and stay there once freed, unless the switch says otherwise.
#include "host/sys/Environment.h"
#include "host/sys/Heap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace
{

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitizedHeap = true; // the sanitizer's allocator ignores the C library's settings
#else
constexpr bool sanitizedHeap = false;
#endif

TEST(HeapTest, TheSwitchKeepsTheLibraryDefaults)
{
    ASSERT_TRUE(host::sys::setEnvironmentVariable("TARN_HEAP", "system"));
    EXPECT_FALSE(host::sys::tuneHeap());
    host::sys::unsetEnvironmentVariable("TARN_HEAP");
}

TEST(HeapTest, ALargeBlockComesFromTheHeapAndStaysThereOnceFreed)
{
    if (sanitizedHeap)
        GTEST_SKIP() << "the sanitizer's allocator has its own rules";
    ASSERT_TRUE(host::sys::tuneHeap());
    const std::size_t size = 20u << 20; // far above the library's own threshold for a mapping of its own
    const struct mallinfo2 before = mallinfo2();
    char* block = static_cast<char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    const struct mallinfo2 holding = mallinfo2();
    EXPECT_EQ(holding.hblks, before.hblks) << "no mapping of its own";
    EXPECT_GE(holding.uordblks, before.uordblks + size);
    std::free(block);
    EXPECT_GE(mallinfo2().fordblks, size) << "kept in the heap, not handed back";
}

} // namespace
