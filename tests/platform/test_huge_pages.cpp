/*
 * Checks the decisions behind a restart that turns huge pages on for malloc. Each function only
 * reads a string it is given, so the tests need neither a particular kernel nor changes to the
 * environment.
 */
#include "platform/system/HugePages.h"

#include <gtest/gtest.h>

namespace {

TEST(HugePages, OnlyAKernelThatGivesThemOnRequestNeedsTheRestart) {
    // The brackets mark the active mode; the other words are merely the choices on offer.
    EXPECT_TRUE(platform::HugePages::onRequest("always [madvise] never"));
    EXPECT_FALSE(platform::HugePages::onRequest("[always] madvise never"));
    EXPECT_FALSE(platform::HugePages::onRequest("always madvise [never]"));
    EXPECT_FALSE(platform::HugePages::onRequest(""));
}

TEST(HugePages, TheUsersTunablesAreKeptAndTheirHugePageSettingStands) {
    struct Case {
        const char* current;
        std::optional<std::string> expected;
    };
    // A returned string is the complete new value, with existing settings kept in front and joined
    // by a colon. nullopt means there is nothing to change, even when the present setting is 0.
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        // Set already, by the first start or by the user: no second restart, theirs stands.
        {"glibc.malloc.hugetlb=1", std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current ? c.current : "(unset)");
        EXPECT_EQ(platform::HugePages::tunables(c.current), c.expected);
    }
}

TEST(HugePages, ValgrindIsKnownByItsPreloadAndOtherPreloadsAreNot) {
    using platform::HugePages;
    // The preload value may list several libraries separated by colons.
    EXPECT_TRUE(HugePages::underValgrind(
        "/usr/libexec/valgrind/vgpreload_core-amd64-linux.so:"
        "/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so"));
    EXPECT_FALSE(HugePages::underValgrind("/usr/lib/x86_64-linux-gnu/libasan.so.8"));
    EXPECT_FALSE(HugePages::underValgrind(""));
    EXPECT_FALSE(HugePages::underValgrind(nullptr));
}

}  // namespace
