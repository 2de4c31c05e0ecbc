/*
 * Answers requests for an asset by turning its id into a listed entry, the entry into a path below
 * the root, and the path into text, bytes or a decoded object. The id check in find() guards these
 * requests, since getPath() and through it the readers and loaders start there. Text and bytes are
 * taken from memory when preloading left them there, while images, sounds and fonts go to the
 * decoders on each call. The decoders are one set shared by all libraries.
 */
#include "platform/utils/AssetLibrary.h"

#include "platform/display/BitmapData.h"
#include "platform/media/Sound.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "platform/text/Font.h"

namespace platform {

namespace {

AssetDecoders defaultDecoders() {
    AssetDecoders d;
    d.image = [](const std::string& path, std::string* error) { return BitmapData::fromFile(path, error); };
    d.font = [](const std::string& path, std::string* error) { return Font::fromFile(path, error); };
    // The sound itself decides whether it is long enough to stream.
    d.audio = [](const std::string& path, bool, std::string* error) { return Sound::fromFile(path, error); };
    return d;
}

// Callers may pass a null error pointer when they do not want the reason.
void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

// Built on first use and returned by reference, so replacing a decoder changes later loads in
// every library.
AssetDecoders& AssetLibrary::decoders() {
    static AssetDecoders d = defaultDecoders();
    return d;
}

AssetLibrary::AssetLibrary(std::string name, std::string rootPath)
    : name_(std::move(name)), rootPath_(std::move(rootPath)) {}

// An entry that add() refuses is left out without failing the library, and a manifest without a
// name gives a library named "".
AssetLibraryPtr AssetLibrary::fromManifest(const AssetManifestPtr& manifest) {
    if (!manifest) return nullptr;
    // Only plain file-backed libraries exist here.
    if (manifest->libraryType && !manifest->libraryType->empty()) return nullptr;
    auto lib = std::make_shared<AssetLibrary>(manifest->name.value_or(""), manifest->rootPath);
    for (const auto& a : manifest->assets) lib->add(a);
    return lib;
}

bool AssetLibrary::add(AssetInfo asset) {
    // Assets added in code bypass the manifest's checks; their paths are held to the same rule.
    if (asset.id.empty() || asset.path.empty() || !Path::staysInside(asset.path)) return false;
    // try_emplace leaves an existing entry alone, so an id enters order_ once and keeps its first
    // position. Adding a, b, then a again lists a, b, with a's newer details.
    auto [it, fresh] = assets_.try_emplace(asset.id);
    if (fresh) order_.push_back(asset.id);
    // The move comes last because the two steps above still read asset.id.
    it->second = std::move(asset);
    return true;
}

// The pointer leads into assets_. It survives later additions, because unordered_map does not move
// its elements, but adding the same id again overwrites what it points to.
const AssetInfo* AssetLibrary::find(std::string_view id) const {
    if (id.empty() || !Path::staysInside(id)) return nullptr;
    auto it = assets_.find(std::string(id));
    return it == assets_.end() ? nullptr : &it->second;
}

bool AssetLibrary::exists(std::string_view id, std::optional<AssetType> type) const {
    const AssetInfo* a = find(id);
    return a && assetTypeMatches(a->type, type);
}

std::optional<std::string> AssetLibrary::getPath(std::string_view id) const {
    const AssetInfo* a = find(id);
    if (!a) return std::nullopt;
    // With no root the path stays relative to the working directory.
    return rootPath_.empty() ? Path::normalize(a->path) : Path::join(rootPath_, a->path);
}

std::vector<std::string> AssetLibrary::list(std::optional<AssetType> type) const {
    std::vector<std::string> out;
    // Walks order_ because the hash map has no useful order. at() finds each id, since add() fills
    // both containers together.
    for (const auto& id : order_)
        if (assetTypeMatches(assets_.at(id).type, type)) out.push_back(id);
    return out;
}

std::optional<std::string> AssetLibrary::getText(std::string_view id, std::string* error) const {
    auto path = getPath(id);
    if (!path) {
        setError(error, "no asset with this id");
        return std::nullopt;
    }
    // Looked up after getPath() has accepted the id, so memory kept under an unlisted id is not
    // handed out. A hit returns a copy and never touches the file.
    if (auto m = memory_.find(std::string(id)); m != memory_.end()) return m->second;
    try {
        return FileSystem::getContent(*path);
    } catch (const FileError& e) {
        setError(error, e.what());
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> AssetLibrary::getBytes(std::string_view id, std::string* error) const {
    auto path = getPath(id);
    if (!path) {
        setError(error, "no asset with this id");
        return std::nullopt;
    }
    if (auto m = memory_.find(std::string(id)); m != memory_.end())
        return std::vector<std::uint8_t>(m->second.begin(), m->second.end());
    try {
        return FileSystem::getBytes(*path);
    } catch (const FileError& e) {
        setError(error, e.what());
        return std::nullopt;
    }
}

std::shared_ptr<BitmapData> AssetLibrary::loadImage(std::string_view id, std::string* error) const {
    auto path = getPath(id);
    // The comma expression stores the reason first and then returns null.
    if (!path) return setError(error, "no asset with this id"), nullptr;
    auto& d = decoders().image;
    if (!d) return setError(error, "no image decoder is installed"), nullptr;
    return d(*path, error);
}

// The stream flag is passed on as a hint; the default decoder ignores it.
std::shared_ptr<Sound> AssetLibrary::loadAudio(std::string_view id, bool stream, std::string* error) const {
    auto path = getPath(id);
    if (!path) return setError(error, "no asset with this id"), nullptr;
    auto& d = decoders().audio;
    if (!d) return setError(error, "no sound decoder is installed"), nullptr;
    return d(*path, stream, error);
}

std::shared_ptr<Font> AssetLibrary::loadFont(std::string_view id, std::string* error) const {
    auto path = getPath(id);
    if (!path) return setError(error, "no asset with this id"), nullptr;
    auto& d = decoders().font;
    if (!d) return setError(error, "no font loader is installed"), nullptr;
    return d(*path, error);
}

std::vector<const AssetInfo*> AssetLibrary::preloadAssets() const {
    std::vector<const AssetInfo*> out;
    for (const auto& id : order_)
        if (const auto& a = assets_.at(id); a.preload) out.push_back(&a);
    return out;
}

// Counting at least 1 makes progress move for empty and unsized assets too: sizes 1234 and -1
// weigh 1234 + 1 = 1235.
std::int64_t AssetLibrary::weightOf(const AssetInfo& asset) { return asset.size > 0 ? asset.size : 1; }

void AssetLibrary::keepInMemory(std::string_view id, std::string bytes) { memory_[std::string(id)] = std::move(bytes); }

// Leaves the loaded flag as it is; later reads go back to the files.
void AssetLibrary::releaseMemory() { memory_.clear(); }

}  // namespace platform
