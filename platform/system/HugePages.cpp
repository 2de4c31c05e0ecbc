/*
 * Checks the preload list, the kernel setting and the current tunables in turn, and only when all
 * three allow it replaces the process image with a fresh copy of itself. The tunable left in the
 * environment is also what stops the new copy from restarting again.
 */
#include "platform/system/HugePages.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace platform {

namespace {
constexpr const char* kTunable = "glibc.malloc.hugetlb";
}  // namespace

bool HugePages::onRequest(const std::string& kernelSetting) {
    // The kernel brackets the active choice, as in "always [madvise] never", so the brackets must
    // be part of the match.
    return kernelSetting.find("[madvise]") != std::string::npos;
}

std::optional<std::string> HugePages::tunables(const char* current) {
    const std::string value = std::string(kTunable) + "=1";
    if (!current || !*current) return value;
    if (std::strstr(current, kTunable)) return std::nullopt;
    // Tunables are separated by colons: "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
    return std::string(current) + ":" + value;
}

bool HugePages::underValgrind(const char* preload) {
    return preload && std::strstr(preload, "vgpreload");
}

void HugePages::restart(char** argv) {
    if (!argv || !argv[0] || underValgrind(std::getenv("LD_PRELOAD"))) return;
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string setting;
    if (!file || !std::getline(file, setting) || !onRequest(setting)) return;
    const char* old = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> value = tunables(old);
    if (!value) return;
    // Copied because setenv may invalidate the pointer that getenv returned.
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
