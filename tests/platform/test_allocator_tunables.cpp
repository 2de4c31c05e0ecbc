/*
 * Checks the decisions about allocator settings that are made from plain text: whether the kernel
 * gives huge pages on request, which glibc tunables still have to be added, and whether the
 * process runs under Valgrind. The inputs are passed in as strings, so the results do not depend
 * on the machine running the tests.
 */
#include "platform/system/AllocatorTunables.h"

#include <gtest/gtest.h>

namespace {

using platform::AllocatorTunables;

// The kernel's text names all its modes and puts brackets around the active one. Finding the word
// "madvise" is therefore not enough; it has to be the bracketed one.
TEST(AllocatorTunables, OnlyAKernelThatGivesHugePagesOnRequestNeedsThemAskedFor) {
    EXPECT_TRUE(AllocatorTunables::hugePagesOnRequest("always [madvise] never"));
    EXPECT_FALSE(AllocatorTunables::hugePagesOnRequest("[always] madvise never"));
    EXPECT_FALSE(AllocatorTunables::hugePagesOnRequest("always madvise [never]"));
    EXPECT_FALSE(AllocatorTunables::hugePagesOnRequest(""));
}

TEST(AllocatorTunables, TheUsersTunablesAreKeptAndTheirSettingsStand) {
    struct Case {
        const char* current;
        bool hugePages;
        std::optional<std::string> expected;
    };
    // Missing settings are appended after the user's text, joined with colons, and a name already
    // present is skipped whatever its value. No result means there is nothing to add.
    const Case cases[] = {
        {nullptr, true, "glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=65535"},
        {"", true, "glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=65535"},
        {nullptr, false, "glibc.malloc.tcache_count=65535"},
        {"glibc.malloc.arena_max=2", true,
         "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=65535"},
        // One of ours given (by the user, or an older start): only the other is added.
        {"glibc.malloc.hugetlb=0", true, "glibc.malloc.hugetlb=0:glibc.malloc.tcache_count=65535"},
        {"glibc.malloc.tcache_count=7", true, "glibc.malloc.tcache_count=7:glibc.malloc.hugetlb=1"},
        // All given, by the first start or by the user: no second restart.
        {"glibc.malloc.hugetlb=1:glibc.malloc.tcache_count=65535", true, std::nullopt},
        {"glibc.malloc.tcache_count=65535", false, std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.tcache_count=0", false, std::nullopt},
    };
    for (const Case& c : cases) {
        // An unset variable is a null pointer, which std::string cannot be built from.
        SCOPED_TRACE(std::string(c.current ? c.current : "(unset)") + (c.hugePages ? " +huge" : ""));
        EXPECT_EQ(AllocatorTunables::tunables(c.current, c.hugePages), c.expected);
    }
}

TEST(AllocatorTunables, ValgrindIsKnownByItsPreloadAndOtherPreloadsAreNot) {
    EXPECT_TRUE(AllocatorTunables::underValgrind(
        "/usr/libexec/valgrind/vgpreload_core-amd64-linux.so:"
        "/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so"));
    EXPECT_FALSE(AllocatorTunables::underValgrind("/usr/lib/x86_64-linux-gnu/libasan.so.8"));
    EXPECT_FALSE(AllocatorTunables::underValgrind(""));
    EXPECT_FALSE(AllocatorTunables::underValgrind(nullptr));
}

}  // namespace
