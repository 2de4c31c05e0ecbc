#pragma once
// Counts the heap allocations of a test binary's main thread, so a test can prove that steady
// frames make none (the audio feeder and other threads work on their own clocks and are left out). One file of the binary puts KELVOR_COUNT_ALLOCATIONS() at file scope. Sanitizer builds
// bring their own operator new: there nothing is counted and KELVOR_ALLOCATIONS_UNCOUNTED is
// defined, for tests to skip.

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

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
// Set while static objects are made, which happens on the main thread.
inline const std::thread::id countedThread = std::this_thread::get_id();
}  // namespace testsupport

#ifndef KELVOR_ALLOCATIONS_UNCOUNTED
#define KELVOR_COUNT_ALLOCATIONS()                                                   \
    void* operator new(std::size_t size) {                                           \
        if (std::this_thread::get_id() == testsupport::countedThread)                \
            testsupport::allocations.fetch_add(1, std::memory_order_relaxed);       \
        if (void* p = std::malloc(size ? size : 1)) return p;                        \
        throw std::bad_alloc();                                                      \
    }                                                                                \
    void operator delete(void* p) noexcept { std::free(p); }                         \
    void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#else
#define KELVOR_COUNT_ALLOCATIONS()
#endif
