/*
 * Builds the asset list of a library from JSON text, from a manifest file or by walking a folder,
 * and writes it back as JSON. The file route reads the text, works out the root folder and hands
 * both to parse(). There, descriptive fields of the wrong type are passed over, but one bad asset
 * entry rejects the whole manifest. Both forms of the "assets" field end in the same per-entry
 * checks, whereas the folder walk fills the entries directly.
 */
#include "platform/utils/AssetManifest.h"

#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Serializer.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace platform {

namespace {

using nlohmann::json;

// Returns false so that a failed check can report and leave in one return statement.
bool manifestError(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// An empty folder stays empty: adding a slash would turn the working directory into the file
// system's root.
std::string withTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// The manifest's own root wins when it is absolute or there is no base: base "" with "data" gives
// "data/". When it is missing, null or not text, the base alone counts: "game" gives "game/".
std::string combineRoot(const std::string& base, const json& own) {
    if (!own.is_string()) return withTrailingSlash(base);
    const std::string ownRoot = own.get<std::string>();
    if (Path::isAbsolute(ownRoot) || base.empty()) return withTrailingSlash(ownRoot);
    return withTrailingSlash(Path::join(base, ownRoot));
}

// Fills out step by step and stops at the first failure, so out may be half filled when this
// returns false; the caller then drops it. The index in messages counts from 0.
bool readAsset(const json& item, std::size_t index, AssetInfo& out, std::string* error) {
    const std::string where = "asset " + std::to_string(index);
    if (!item.is_object()) return manifestError(error, where + " is not an object");
    auto id = item.find("id");
    if (id == item.end() || !id->is_string() || id->get<std::string>().empty())
        return manifestError(error, where + " has no \"id\" text");
    out.id = id->get<std::string>();
    if (out.id.find('\0') != std::string::npos) return manifestError(error, where + ": \"id\" holds a NUL character");
    auto path = item.find("path");
    if (path != item.end() && !path->is_null() && !path->is_string())
        return manifestError(error, where + " (\"" + out.id + "\"): \"path\" is not text");
    // A missing or null path falls back to the id, but an explicit "" does not and is refused by
    // the next check. That check also covers a path taken from the id.
    out.path = (path != item.end() && path->is_string()) ? path->get<std::string>() : out.id;
    if (out.path.empty() || !Path::staysInside(out.path))
        return manifestError(error, where + " (\"" + out.id + "\"): path \"" + out.path + "\" leaves the library's folder");
    // A null type counts as missing and is worked out from the path, while an unknown name is an
    // error rather than a guess.
    auto type = item.find("type");
    if (type != item.end() && !type->is_null()) {
        if (!type->is_string()) return manifestError(error, where + " (\"" + out.id + "\"): \"type\" is not text");
        auto parsed = parseAssetType(type->get<std::string>());
        if (!parsed)
            return manifestError(error, where + " (\"" + out.id + "\"): unknown type \"" + type->get<std::string>() + "\"");
        out.type = *parsed;
    } else {
        out.type = assetTypeForPath(out.path);
    }
    auto preload = item.find("preload");
    // Anything but a true boolean means no preloading, and it is not reported as an error.
    out.preload = preload != item.end() && preload->is_boolean() && preload->get<bool>();
    auto size = item.find("size");
    // A size such as 12.5 or "12" is not an integer and becomes -1, unknown.
    out.size = (size != item.end() && size->is_number_integer()) ? size->get<std::int64_t>() : -1;
    return true;
}

// The first bad entry ends the reading. Entries before it remain in out, but parse() then discards
// the whole manifest.
bool readAssetList(const json& list, std::vector<AssetInfo>& out, std::string* error) {
    if (!list.is_array()) return manifestError(error, "\"assets\" is not a list");
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        AssetInfo a;
        if (!readAsset(list[i], i, a, error)) return false;
        out.push_back(std::move(a));
    }
    return true;
}

// The list in its serialised text form ("ah" is the empty list): read it back as values and take
// them through the same checks as a JSON list.
bool readSerializedAssetList(const std::string& text, std::vector<AssetInfo>& out, std::string* error) {
    rt::Dynamic list;
    try {
        list = rt::Unserializer::run(text);
    } catch (const rt::Error& e) {
        return manifestError(error, std::string("\"assets\" is not a serialised list: ") + e.what());
    }
    if (!list.isArray()) return manifestError(error, "\"assets\" is not a list");
    json parsed;
    try {
        // Goes through JSON text to get from the runtime's value type to the one readAssetList()
        // takes. The catch below covers a failure in either step.
        parsed = json::parse(rt::json::stringify(list));
    } catch (const std::exception& e) {
        return manifestError(error, std::string("\"assets\" holds values a manifest cannot: ") + e.what());
    }
    return readAssetList(parsed, out, error);
}

}  // namespace

AssetManifestPtr AssetManifest::parse(const std::string& text, const std::string& rootPath, std::string* error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        manifestError(error, std::string("manifest is not JSON: ") + e.what());
        return nullptr;
    }
    if (!doc.is_object()) {
        manifestError(error, "manifest is not a JSON object");
        return nullptr;
    }
    auto m = std::make_shared<AssetManifest>();
    // These optional fields are taken only when they have the expected type; otherwise the
    // defaults stand, such as version 2.
    if (auto n = doc.find("name"); n != doc.end() && n->is_string()) m->name = n->get<std::string>();
    if (auto v = doc.find("version"); v != doc.end() && v->is_number_integer()) m->version = v->get<int>();
    if (auto t = doc.find("libraryType"); t != doc.end() && t->is_string()) m->libraryType = t->get<std::string>();
    // An argument that is not text is kept as its JSON text, so 3 becomes "3".
    if (auto a = doc.find("libraryArgs"); a != doc.end() && a->is_array())
        for (const auto& arg : *a)
            m->libraryArgs.push_back(arg.is_string() ? arg.get<std::string>() : arg.dump());
    auto own = doc.find("rootPath");
    // A missing rootPath is passed as JSON null, which makes combineRoot() use the caller's root.
    m->rootPath = combineRoot(rootPath, own == doc.end() ? json() : *own);
    auto assets = doc.find("assets");
    // No asset list is still a valid manifest, with zero assets.
    if (assets == doc.end() || assets->is_null()) return m;
    bool ok = assets->is_string() ? readSerializedAssetList(assets->get<std::string>(), m->assets, error)
                                  : readAssetList(*assets, m->assets, error);
    return ok ? m : nullptr;
}

AssetManifestPtr AssetManifest::fromFile(const std::string& path, std::optional<std::string> rootPath,
                                         std::string* error) {
    std::string text;
    try {
        text = FileSystem::getContent(path);
    } catch (const FileError& e) {
        manifestError(error, e.what());
        return nullptr;
    }
    // For "game/manifest/shared.json" the folder is "game/manifest", so the root becomes "game".
    // For "game/shared.json" it is "game" itself.
    if (!rootPath) {
        std::string dir = Path::directory(path);
        rootPath = Path::withoutDirectory(dir) == "manifest" ? Path::directory(dir) : dir;
    }
    std::string why;
    // The reason is collected locally so that the file's path can be put in front of it, even if
    // the caller passed no error pointer.
    auto m = parse(text, *rootPath, &why);
    if (!m) manifestError(error, "\"" + path + "\": " + why);
    return m;
}

namespace {

// Appends the files below one folder, depth first. rel becomes the ids and full is used for disk
// access, so ids do not depend on where the root lies. The start folder has depth 0, so folders
// down to depth 32 are read.
void scan(const std::string& root, const std::string& rel, int depth, std::vector<AssetInfo>& out) {
    if (depth > 32) return;  // a symbolic link loop ends here
    const std::string full = root.empty() ? rel : Path::join(root, rel);
    std::vector<std::string> names;
    try {
        names = FileSystem::readDirectory(full);
    } catch (const FileError&) {
        // A folder that cannot be read adds nothing, and the rest of the walk goes on.
        return;
    }
    // Directory listings come in no fixed order; sorting makes the asset order repeatable.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        const std::string childRel = rel + "/" + n;
        const std::string childFull = full + "/" + n;
        if (FileSystem::isDirectory(childFull)) {
            scan(root, childRel, depth + 1, out);
        } else if (FileSystem::isFile(childFull)) {
            AssetInfo a;
            a.id = childRel;
            a.path = childRel;
            a.type = assetTypeForPath(childRel);
            a.size = FileSystem::fileSize(childFull);
            out.push_back(std::move(a));
        }
    }
}

}  // namespace

AssetManifestPtr AssetManifest::fromDirectory(const std::string& rootPath, const std::string& folder,
                                              const std::string& name) {
    // Checked before the disk is touched, so a folder such as "../other" is refused even if it
    // exists.
    if (!Path::staysInside(folder)) return nullptr;
    const std::string rel = Path::normalize(folder);
    const std::string full = rootPath.empty() ? rel : Path::join(rootPath, rel);
    if (!FileSystem::isDirectory(full)) return nullptr;
    auto m = std::make_shared<AssetManifest>();
    m->name = name;
    m->rootPath = withTrailingSlash(rootPath);
    scan(rootPath, rel, 0, m->assets);
    return m;
}

std::string AssetManifest::toJSON() const {
    json doc = json::object();
    doc["name"] = name ? json(*name) : json();
    json list = json::array();
    for (const auto& a : assets) {
        json item = {{"id", a.id}, {"path", a.path}, {"type", assetTypeName(a.type)}, {"preload", a.preload}};
        // An unknown size is left out and so reads back as -1.
        if (a.size >= 0) item["size"] = a.size;
        list.push_back(std::move(item));
    }
    doc["assets"] = std::move(list);
    // Written as null, so whoever reads the text back supplies the root.
    doc["rootPath"] = json();
    doc["version"] = version;
    doc["libraryArgs"] = libraryArgs;
    doc["libraryType"] = libraryType ? json(*libraryType) : json();
    return doc.dump(1, '\t');
}

}  // namespace platform
