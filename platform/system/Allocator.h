#pragma once
// The programs' allocator is mimalloc, linked into each program (not the sanitizer builds, which
// bring their own): its per-page free lists hand back the block freed last, so objects made after
// others were destroyed take the blocks of those destroyed last. It hands free pages back to the
// system, and the engine collects after each screen change (platform/system/FreeMemory.h), so a
// song's memory goes back when the song's screen is gone. Not on large OS pages: a segment there
// is committed whole and never in part, so each one that a few long-lived blocks made during a
// song keep alive held all of its 32 MB (bench/README.md has the figures). Settings are made in
// the process at start, before the program's first screen; nothing starts the program again.
//
// Header-only on purpose: it compiles into the program that links the allocator.

#include "platform/system/FreeMemory.h"

#if defined(KELVOR_MIMALLOC)
#include <mimalloc.h>
#endif

namespace platform {

inline void configureAllocator() {
#if defined(KELVOR_MIMALLOC)
    // A forced collection: the blocks other threads freed are taken in, and free pages and empty
    // segments go back at once rather than after their delay.
    FreeMemory::setReturner([] { mi_collect(true); });
#endif
}

}  // namespace platform
