/*
 * Builds a GLIBC_TUNABLES value from the one already in the environment and replaces the process
 * with a fresh run of the same executable under it. The new run finds the added names in the
 * variable, so the builder has nothing to add and the start goes on; this is what ends the cycle.
 */
#include "platform/system/AllocatorTunables.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace platform {

namespace {
constexpr const char* kHugePages = "glibc.malloc.hugetlb";
constexpr const char* kHugePagesOn = "glibc.malloc.hugetlb=1";
constexpr const char* kFreeListDepth = "glibc.malloc.tcache_count";
// The most the allocator takes.
constexpr const char* kFreeListDepthValue = "glibc.malloc.tcache_count=65535";
}  // namespace

bool AllocatorTunables::hugePagesOnRequest(const std::string& kernelSetting) {
    return kernelSetting.find("[madvise]") != std::string::npos;
}

std::optional<std::string> AllocatorTunables::tunables(const char* current, bool hugePages) {
    const std::string given = current ? current : "";
    std::string value = given;
    // Names are looked up in the text as given, so a user's "glibc.malloc.tcache_count=0" stays as
    // it is. With "a=1" given and huge pages off, the result is
    // "a=1:glibc.malloc.tcache_count=65535".
    const auto add = [&](const char* name, const char* setting) {
        if (std::strstr(given.c_str(), name)) return;
        if (!value.empty()) value += ':';
        value += setting;
    };
    if (hugePages) add(kHugePages, kHugePagesOn);
    add(kFreeListDepth, kFreeListDepthValue);
    if (value == given) return std::nullopt;
    return value;
}

bool AllocatorTunables::underValgrind(const char* preload) {
    return preload && std::strstr(preload, "vgpreload");
}

void AllocatorTunables::restart(char** argv) {
    if (!argv || !argv[0] || underValgrind(std::getenv("LD_PRELOAD"))) return;
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string setting;
    const bool hugePages = file && std::getline(file, setting) && hugePagesOnRequest(setting);
    const char* old = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> value = tunables(old, hugePages);
    if (!value) return;
    // Copied before setenv, which may invalidate the text getenv pointed to; the copy is needed
    // again if execv returns.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    if (setenv("GLIBC_TUNABLES", value->c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Could not start again: go on as we are, with the environment as it was.
    if (saved)
        setenv("GLIBC_TUNABLES", saved->c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

}  // namespace platform
