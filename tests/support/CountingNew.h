#pragma once
// Counts every allocation made through operator new in the binary that includes this header
// (include it from one source file only; other files of that binary define
// COUNTING_NEW_COUNTER_ONLY first to read the count), so a test can show that steady frames
// allocate nothing. Sanitizer builds bring their own operator new: there COUNTING_NEW_ENABLED is 0 and
// the count stays at zero.
#include "platform/system/Sanitizer.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {
inline std::atomic<long> countedAllocations{0};
}

#if KELVOR_SANITIZED
#define COUNTING_NEW_ENABLED 0
#else
#define COUNTING_NEW_ENABLED 1
#ifndef COUNTING_NEW_COUNTER_ONLY
void* operator new(std::size_t size) {
    testsupport::countedAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
#endif
