#pragma once
// A named set of assets read from files below one root folder, as a manifest lists them.
// Lookups go by the id within the library (the part after "library:"). Ids that would climb
// out of the library's folder are refused.

#include "platform/utils/AssetManifest.h"
#include "platform/utils/AssetType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class BitmapData;
class Sound;
class Font;
class AssetLibrary;
using AssetLibraryPtr = std::shared_ptr<AssetLibrary>;

// How files become objects; replaceable so that tests need no decoders.
struct AssetDecoders {
    std::function<std::shared_ptr<BitmapData>(const std::string& path, std::string* error)> image;
    // stream: a long track (music) rather than a short effect.
    std::function<std::shared_ptr<Sound>(const std::string& path, bool stream, std::string* error)> audio;
    std::function<std::shared_ptr<Font>(const std::string& path, std::string* error)> font;
};

class AssetLibrary {
public:
    AssetLibrary(std::string name = {}, std::string rootPath = {});

    // Null for a missing manifest or a library type this platform does not know.
    static AssetLibraryPtr fromManifest(const AssetManifestPtr& manifest);

    const std::string& name() const { return name_; }
    const std::string& rootPath() const { return rootPath_; }
    // A later asset of the same id replaces the earlier one. False (and nothing added) for an
    // empty id or path, or a path that leaves the root.
    bool add(AssetInfo asset);

    // Null for an unknown or refused id.
    const AssetInfo* find(std::string_view id) const;
    bool exists(std::string_view id, std::optional<AssetType> type = std::nullopt) const;
    // The file of the asset, below the root path.
    std::optional<std::string> getPath(std::string_view id) const;
    // Ids in listing order, of one kind (as assetTypeMatches reads it) or all.
    std::vector<std::string> list(std::optional<AssetType> type = std::nullopt) const;
    std::size_t size() const { return order_.size(); }

    // File contents; none for an unknown id or an unreadable file (the reason in *error).
    std::optional<std::string> getText(std::string_view id, std::string* error = nullptr) const;
    std::optional<std::vector<std::uint8_t>> getBytes(std::string_view id, std::string* error = nullptr) const;
    // Fresh objects from the decoders (no caching here).
    std::shared_ptr<BitmapData> loadImage(std::string_view id, std::string* error = nullptr) const;
    std::shared_ptr<Sound> loadAudio(std::string_view id, bool stream, std::string* error = nullptr) const;
    std::shared_ptr<Font> loadFont(std::string_view id, std::string* error = nullptr) const;

    // Preloading: the assets flagged "preload", and their weight for progress (bytes; an asset
    // of unknown size counts 1).
    std::vector<const AssetInfo*> preloadAssets() const;
    static std::int64_t weightOf(const AssetInfo& asset);
    // Text and binary assets kept in memory by preloading answer getText/getBytes from there.
    void keepInMemory(std::string_view id, std::string bytes);
    void releaseMemory();
    bool loaded = false;

    static AssetDecoders& decoders();

private:
    std::string name_;
    std::string rootPath_;
    std::vector<std::string> order_;
    std::unordered_map<std::string, AssetInfo> assets_;
    std::unordered_map<std::string, std::string> memory_;
};

}  // namespace platform
