#pragma once
// Thousands of sprites, their helpers and the rasteriser's bins spread over tens of megabytes a
// frame; on 4 KB pages every pass misses the address cache over and over. Where the kernel gives
// huge pages only on request, the C library's allocator asks for them when its "hugetlb" tunable
// is set, which it reads only at start: so the program starts itself again once with it set.

#include <optional>
#include <string>

namespace platform {

struct HugePages {
    // Whether the kernel's setting ("/sys/kernel/mm/transparent_hugepage/enabled") gives huge
    // pages to memory that asks for them and not already to all memory.
    static bool onRequest(const std::string& kernelSetting);
    // The tunables to start again with, or nothing when the allocator's huge-page setting is
    // already given (by us or by the user: theirs stands).
    static std::optional<std::string> tunables(const char* current);
    // Whether valgrind runs us, by the preload it gives every program it runs (it takes its
    // launcher variable out of our environment). Starting /proc/self/exe again there would start
    // valgrind's tool alone.
    static bool underValgrind(const char* preload);
    // Starts this program again with the allocator on huge pages when that helps and has not
    // been done; returns (changing nothing) when it is not needed or not possible.
    static void restart(char** argv);
};

}  // namespace platform
