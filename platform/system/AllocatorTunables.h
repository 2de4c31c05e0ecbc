#pragma once
// The C library's allocator reads its tunables only at start, so the program starts itself again
// once with the ones it needs set:
// - Huge pages for the heap, where the kernel gives them only on request: thousands of sprites,
//   their helpers and the rasteriser's bins spread over tens of megabytes a frame, and on 4 KB
//   pages every pass misses the address cache over and over.
// - A deep per-size free list (tcache), so freed blocks come back last-freed-first in every size
//   and are not merged. Objects made after others were destroyed then take the blocks of the one
//   destroyed last, next to the points the point pool hands them (it too gives back the most
//   recently freed); merged blocks are handed out from the other end, far from those points.

#include <optional>
#include <string>

namespace platform {

struct AllocatorTunables {
    // Whether the kernel's setting ("/sys/kernel/mm/transparent_hugepage/enabled") gives huge
    // pages to memory that asks for them and not already to all memory.
    static bool hugePagesOnRequest(const std::string& kernelSetting);
    // The tunables to start again with: the current ones plus each of ours that they do not
    // already give (a setting of the user's stands), huge pages only when asked for; nothing
    // when there is nothing to add.
    static std::optional<std::string> tunables(const char* current, bool hugePages);
    // Whether valgrind runs us, by the preload it gives every program it runs (it takes its
    // launcher variable out of our environment). Starting /proc/self/exe again there would start
    // valgrind's tool alone.
    static bool underValgrind(const char* preload);
    // Starts this program again with the tunables when some are missing; returns (changing
    // nothing) when none are or a restart is not possible.
    static void restart(char** argv);
};

}  // namespace platform
