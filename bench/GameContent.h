#pragma once
// The built content tree is the game's root: the folder above a benchmark's binary. Benchmarks
// that run the game's screens enter it and register its libraries as the game does.
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"
#include "source/content/Paths.h"

#include <filesystem>
#include <string>

namespace bench {

inline void enterContentRoot() {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::current_path(exe.parent_path().parent_path());
    for (const char* name : {"default", "shared", "songs"})
        platform::Assets::registerLibrary(
            name, platform::AssetLibrary::fromManifest(platform::AssetManifest::fromFile(std::string("manifest/") + name + ".json")));
    Paths::setCurrentLevel("shared");
}

}  // namespace bench
