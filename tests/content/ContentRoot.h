#pragma once
// Reading the built content tree the way the game finds it: files under the content root, the
// libraries' manifests, Sparrow atlases and JSON records.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace content {

std::filesystem::path root();
std::optional<std::string> readText(const std::string& relative);
// The library that holds a path: "shared", "songs" or "videos" by folder, else "default".
std::string libraryOf(const std::string& relative);
// The asset id the game asks the asset libraries for: "shared:assets/shared/..." and the like,
// a bare path for the default library.
std::string assetId(const std::string& relative);
// Whether the game's asset libraries, loaded from the content root's manifests, hold the file.
bool libraryHas(const std::string& relative);
// Frame names of the Sparrow atlas KEY.xml, in file order (empty when missing or broken).
std::vector<std::string> atlasFrames(const std::string& key);
std::optional<nlohmann::json> readJson(const std::string& relative);
// Lower case with spaces as dashes, as song folders are named.
std::string songPath(std::string name);

// What a test found wrong, one line each, for its failure message.
struct Problems {
    std::vector<std::string> list;
    void add(const std::string& p) { list.push_back(p); }
    std::string text() const {
        std::string s;
        for (const auto& p : list) s += "\n  " + p;
        return s;
    }
};

}  // namespace content
