#pragma once
// KELVOR_SANITIZED is 1 in a build whose sanitizer brings its own allocator and slows every call
// (AddressSanitizer, ThreadSanitizer, MemorySanitizer), else 0: what must not step past that
// allocator, or needs more time under it, asks here.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVOR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KELVOR_SANITIZED 1
#endif
#endif
#ifndef KELVOR_SANITIZED
#define KELVOR_SANITIZED 0
#endif
