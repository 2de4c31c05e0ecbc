#pragma once
// The programs' allocator is mimalloc, linked into each program (not the sanitizer builds, which
// bring their own): its per-page free lists hand back the block freed last, so objects made after
// others were destroyed take the blocks of those destroyed last. On large OS pages it keeps the
// pages of a segment that is still partly used, and it hands whole free segments back only when
// collected: the engine collects after each screen change (platform/system/FreeMemory.h), so a
// song's memory goes back when the song's screen is gone. Settings are made in the process at
// start, before the program's first screen; nothing starts the program again.
//
// Header-only on purpose: it compiles into the program that links the allocator.

#include "platform/system/FreeMemory.h"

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
    // A forced collection: the blocks other threads freed are taken in and empty segments are
    // returned, which the delayed release of large pages otherwise never does.
    FreeMemory::setReturner([] { mi_collect(true); });
#endif
}

}  // namespace platform
