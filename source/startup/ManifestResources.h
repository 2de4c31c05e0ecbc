#pragma once
// The game's asset libraries: where the manifests of "videos", "songs", "shared" and "default"
// lie below the root path, the five empty week libraries, the game's fonts, and the two queues
// the start-up preloads.

#include "platform/utils/AssetLibrary.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <optional>
#include <string>
#include <vector>

class ManifestResources : public rt::Object {
    RT_CLASS(ManifestResources)

public:
    ManifestResources() = delete;

    // `config` may carry "rootPath".
    static void init(const rt::Dynamic& config = {});

    static std::vector<platform::AssetLibraryPtr> preloadLibraries;
    static std::vector<std::string> preloadLibraryNames;
    static std::optional<std::string> rootPath;

    // The week libraries' manifest: no name, no assets.
    static constexpr const char* EMPTY_MANIFEST =
        R"({"name":null,"assets":"ah","rootPath":null,"version":2,"libraryArgs":[],"libraryType":null})";
};
