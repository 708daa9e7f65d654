#include "host/sys/Heap.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace host::sys
{

bool tuneHeap()
{
    const char* choice = std::getenv("TARN_HEAP");
    if (choice != nullptr && std::strcmp(choice, "system") == 0)
    {
        return false;
    }
    // Blocks below 32 MB come from the heap; freed memory stays until 256 MB of it lie unused at the top.
    const bool ok = mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 256 << 20) == 1;
    return ok;
}

} // namespace host::sys
