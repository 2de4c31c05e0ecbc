#pragma once
// Reading the built content tree the way the game finds it: files under the content root, the
// libraries' manifests, Sparrow atlases and JSON records.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace content {

std::filesystem::path root();
std::optional<std::string> readText(const std::string& relative);
// The library that holds a path: "shared", "songs" or "videos" by folder, else "default".
std::string libraryOf(const std::string& relative);
// Every asset id of a library's manifest (empty when it cannot be read).
const std::set<std::string>& manifestIds(const std::string& library);
// Frame names of the Sparrow atlas KEY.xml, in file order (empty when missing or broken).
std::vector<std::string> atlasFrames(const std::string& key);
std::optional<nlohmann::json> readJson(const std::string& relative);
// Lower case with spaces as dashes, as song folders are named.
std::string songPath(std::string name);

}  // namespace content
