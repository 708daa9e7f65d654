// The C heap's settings for a game process.
#pragma once

namespace host::sys
{

// Lets large blocks (decoded pictures, staging copies, a software renderer's buffers) come from the heap and stay
// there when freed, instead of each being mapped, faulted in page by page and unmapped again; the heap keeps up to
// 256 MB it no longer uses rather than handing it back at once. Call it first thing in main. With the
// environment variable TARN_HEAP=system the C library's defaults stay. Returns whether the heap was tuned.
bool tuneHeap();

} // namespace host::sys
