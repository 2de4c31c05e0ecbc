#pragma once
// A library's manifest: its name, the folder its asset paths are relative to, and the assets.
//
// The file is JSON:
//   {"name": "shared", "rootPath": null, "version": 2, "libraryArgs": [], "libraryType": null,
//    "assets": [{"id": "assets/shared/images/a.png", "path": "assets/shared/images/a.png",
//                "type": "IMAGE", "preload": true, "size": 1234}, ...]}
// "assets" may also be a string holding the serialised form of that list ("ah" is empty).
// In an asset, only "id" is required: "path" defaults to the id, "type" to the kind its
// extension suggests, "preload" to false and "size" to unknown (-1).

#include "platform/utils/AssetType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct AssetInfo {
    std::string id;
    std::string path;        // relative to the library's root path
    AssetType type = AssetType::BINARY;
    bool preload = false;
    std::int64_t size = -1;  // bytes, when the manifest says
};

class AssetManifest;
using AssetManifestPtr = std::shared_ptr<AssetManifest>;

class AssetManifest {
public:
    std::optional<std::string> name;
    std::string rootPath;    // where asset paths start; "" means the working directory
    int version = 2;
    std::vector<std::string> libraryArgs;
    std::optional<std::string> libraryType;
    std::vector<AssetInfo> assets;

    // Parses manifest text. A relative "rootPath" in the text is taken from `rootPath`; without
    // one the library's root is `rootPath`. Null, with the reason in *error, for text that is not
    // a manifest or lists an asset whose path leaves the root.
    static AssetManifestPtr parse(const std::string& text, const std::string& rootPath = {},
                                  std::string* error = nullptr);
    // Reads and parses a manifest file. Without a rootPath the root is the folder above the
    // manifest's "manifest/" folder (or the manifest's own folder when it lies elsewhere).
    static AssetManifestPtr fromFile(const std::string& path, std::optional<std::string> rootPath = std::nullopt,
                                     std::string* error = nullptr);
    // Lists every file below rootPath/folder (ids and paths relative to rootPath, kinds by extension,
    // nothing preloaded); null when the folder does not exist.
    static AssetManifestPtr fromDirectory(const std::string& rootPath, const std::string& folder,
                                          const std::string& name);
    // The JSON text of this manifest, with "assets" as a JSON list.
    std::string toJSON() const;
};

}  // namespace platform
