#pragma once
// The programs' allocator is the C library's, set up in the process at start, before the first
// screen. Blocks of 4 MB and more (images, textures, sound data) get mappings of their own, which
// go back to the system as soon as they are freed. Below that, free memory at the heap's top goes
// back once it passes 8 MB, not after every free: the rasteriser makes and frees its 64 KB blocks
// each frame, and at the default it grew and shrank the heap each frame, faulting the pages in
// anew. Free pages inside the heap go back when the engine asks after each screen change
// (platform/system/FreeMemory.h). mimalloc, used before, kept pages that a song's last blocks held
// on to: free play came back up to 100 MB larger (bench/README.md has the figures).

#include "platform/system/FreeMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

inline void configureAllocator() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    FreeMemory::setReturner([] { malloc_trim(0); });
#endif
}

}  // namespace platform
