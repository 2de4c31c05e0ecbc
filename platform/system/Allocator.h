#pragma once
// The programs' allocator is mimalloc, linked into each program (not the sanitizer builds, which
// bring their own): its per-page free lists hand back the block freed last, so objects made after
// others were destroyed take the blocks of those destroyed last, and it returns freed pages to the
// system, so memory stays flat over a long run. Settings are made in the process at start, before
// the program's first screen; nothing starts the program again.
//
// Header-only on purpose: it compiles into the program that links the allocator.

#if defined(KELVOR_MIMALLOC)
#include <mimalloc.h>
#endif

namespace platform {

inline void configureAllocator() {
#if defined(KELVOR_MIMALLOC)
    // Segments on huge pages where the kernel gives them: thousands of sprites and the
    // rasteriser's bins spread over tens of megabytes a frame, and 4 KB pages miss the address
    // cache on every pass.
    mi_option_enable(mi_option_large_os_pages);
#endif
}

}  // namespace platform
