// manifestgen: writes the asset libraries' manifests for a content root.
//
//   manifestgen ROOT
//
// ROOT/manifest/NAME.json lists every file of the library's folder: "default" is ROOT/assets
// without the folders of the other libraries, "shared", "songs" and "videos" are
// ROOT/assets/NAME. Ids and paths are relative to ROOT, as the game asks for them; the engine's
// own files under assets/engine/ are listed as "engine/...", as the engine asks for them.
#include "platform/utils/AssetManifest.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::path temp = path;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        if (!(out << text << '\n')) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: manifestgen ROOT\n");
        return 1;
    }
    const std::string root = argv[1];
    const char* const others[] = {"shared", "songs", "videos"};
    for (const char* name : {"default", "shared", "songs", "videos"}) {
        const bool isDefault = std::string(name) == "default";
        const std::string folder = isDefault ? "assets" : std::string("assets/") + name;
        platform::AssetManifestPtr m = platform::AssetManifest::fromDirectory(root, folder, name);
        if (!m) {
            std::fprintf(stderr, "manifestgen: no folder %s/%s\n", root.c_str(), folder.c_str());
            return 1;
        }
        if (isDefault) {
            std::erase_if(m->assets, [&](const platform::AssetInfo& a) {
                return std::any_of(std::begin(others), std::end(others), [&](const char* other) {
                    return a.path.rfind(std::string("assets/") + other + "/", 0) == 0;
                });
            });
        }
        std::erase_if(m->assets, [](const platform::AssetInfo& a) { return a.path.ends_with(".part"); });
        if (isDefault)
            for (platform::AssetInfo& a : m->assets)
                if (a.id.rfind("assets/engine/", 0) == 0) a.id.erase(0, std::string("assets/").size());
        if (!write(std::filesystem::path(root) / "manifest" / (std::string(name) + ".json"), m->toJSON())) {
            std::fprintf(stderr, "manifestgen: cannot write the manifest of %s\n", name);
            return 1;
        }
    }
    return 0;
}
