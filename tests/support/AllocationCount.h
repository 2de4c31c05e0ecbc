#pragma once
// Counts every heap allocation of a test binary, so a test can prove that steady frames make
// none. One file of the binary puts KELVOR_COUNT_ALLOCATIONS() at file scope. Sanitizer builds
// bring their own operator new: there nothing is counted and KELVOR_ALLOCATIONS_UNCOUNTED is
// defined, for tests to skip.

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVOR_ALLOCATIONS_UNCOUNTED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KELVOR_ALLOCATIONS_UNCOUNTED 1
#endif

namespace testsupport {
inline std::atomic<long> allocations{0};
}  // namespace testsupport

#ifndef KELVOR_ALLOCATIONS_UNCOUNTED
#define KELVOR_COUNT_ALLOCATIONS()                                                   \
    void* operator new(std::size_t size) {                                           \
        testsupport::allocations.fetch_add(1, std::memory_order_relaxed);           \
        if (void* p = std::malloc(size ? size : 1)) return p;                        \
        throw std::bad_alloc();                                                      \
    }                                                                                \
    void operator delete(void* p) noexcept { std::free(p); }                         \
    void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#else
#define KELVOR_COUNT_ALLOCATIONS()
#endif
