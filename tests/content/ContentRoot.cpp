/*
 * Gives the content tests their view of the built tree. Paths come in relative to the root;
 * libraryOf sorts them by folder, assetId turns them into the id to look up, and libraryHas loads
 * a library's manifest when the library isn't there yet. Unreadable input comes back as an empty
 * optional or list, so the tests can report it and go on.
 */
#include "ContentRoot.h"

#include "platform/utils/Assets.h"

#include <pugixml.hpp>

#include <fstream>
#include <sstream>

namespace content {

std::filesystem::path root() { return KELVOR_CONTENT_ROOT; }

std::optional<std::string> readText(const std::string& relative) {
    std::ifstream in(root() / relative, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string libraryOf(const std::string& relative) {
    for (const char* lib : {"shared", "songs", "videos"})
        if (relative.rfind(std::string("assets/") + lib + "/", 0) == 0) return lib;
    return "default";
}

std::string assetId(const std::string& relative) {
    const std::string library = libraryOf(relative);
    return library == "default" ? relative : library + ":" + relative;
}

bool libraryHas(const std::string& relative) {
    const std::string library = libraryOf(relative);
    if (!platform::Assets::hasLibrary(library)) {
        platform::Assets::libraryPaths()[library] = (root() / "manifest" / (library + ".json")).string();
        if (!platform::Assets::loadLibrary(library)) return false;
    }
    return platform::Assets::exists(assetId(relative));
}

std::vector<std::string> atlasFrames(const std::string& key) {
    std::vector<std::string> names;
    pugi::xml_document doc;
    if (!doc.load_file((root() / (key + ".xml")).c_str())) return names;
    for (pugi::xml_node t : doc.child("TextureAtlas").children("SubTexture")) names.push_back(t.attribute("name").value());
    return names;
}

std::optional<nlohmann::json> readJson(const std::string& relative) {
    auto text = readText(relative);
    if (!text) return std::nullopt;
    // With exceptions turned off a malformed text gives a discarded value, which becomes the same
    // empty result as a missing file.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

std::string songPath(std::string name) {
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // and bytes beyond ASCII can be negative as plain char.
    for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace content
