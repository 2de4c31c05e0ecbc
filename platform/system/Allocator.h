#pragma once
// The programs' allocator is the C library's, set up in the process at start, before the first
// screen. Blocks up to 32 MB come from the heap rather than from mappings of their own, and free
// memory at the heap's top is not handed back after every free: a frame that frees and makes its
// large buffers again otherwise grew and shrank the heap each frame and faulted its pages in anew.
// What a screen let go of goes back when the engine asks after each screen change
// (platform/system/FreeMemory.h), free pages inside the heap among them. Used before, mimalloc
// kept pages that a few blocks from a song held on to: free play came back up to 100 MB larger
// after a song (bench/README.md has the figures).

#include "platform/system/FreeMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

inline void configureAllocator() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    FreeMemory::setReturner([] { malloc_trim(0); });
#endif
}

}  // namespace platform
