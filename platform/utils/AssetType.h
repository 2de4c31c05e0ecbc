#pragma once
// The kinds of asset a library lists, with their names as manifests write them ("IMAGE", ...).

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class AssetType { BINARY, FONT, IMAGE, MANIFEST, MOVIE_CLIP, MUSIC, SOUND, TEMPLATE, TEXT };

const char* assetTypeName(AssetType type);
// Exact, upper-case names; none for anything else.
std::optional<AssetType> parseAssetType(std::string_view name);
// The kind a file is taken for when no manifest says: by extension, music by its folder.
AssetType assetTypeForPath(std::string_view path);
// Whether an asset of kind `actual` answers a query for `wanted`: a query without a kind or for
// BINARY takes every asset (all of them can be read as bytes); other kinds must match.
bool assetTypeMatches(AssetType actual, std::optional<AssetType> wanted);

}  // namespace platform
