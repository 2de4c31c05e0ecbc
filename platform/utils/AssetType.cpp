/*
 * Translates between asset kinds and their manifest names through one table, guesses a kind from a
 * file path, and decides whether a kind satisfies a query. The functions keep no state. The guess
 * serves entries without a stated type, so changing it alters what such assets answer to.
 */
#include "platform/utils/AssetType.h"

#include <array>
#include <cctype>

namespace platform {

namespace {

// A new kind needs a row here and a larger count. A count above the number of rows would leave a
// null name, which parseAssetType() would then compare against.
constexpr std::array<std::pair<AssetType, const char*>, 9> kNames{{
    {AssetType::BINARY, "BINARY"},
    {AssetType::FONT, "FONT"},
    {AssetType::IMAGE, "IMAGE"},
    {AssetType::MANIFEST, "MANIFEST"},
    {AssetType::MOVIE_CLIP, "MOVIE_CLIP"},
    {AssetType::MUSIC, "MUSIC"},
    {AssetType::SOUND, "SOUND"},
    {AssetType::TEMPLATE, "TEMPLATE"},
    {AssetType::TEXT, "TEXT"},
}};

// Looks for the dot after the last slash only, so "v1.2/readme" has no extension, while "a.tar.GZ"
// gives "gz".
std::string lowerExtension(std::string_view path) {
    auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    // The cast matters because tolower() is undefined for negative char values, which bytes above
    // 127 can be.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

const char* assetTypeName(AssetType type) {
    for (const auto& [t, n] : kNames)
        if (t == type) return n;
    return "BINARY";
}

std::optional<AssetType> parseAssetType(std::string_view name) {
    for (const auto& [t, n] : kNames)
        if (name == n) return t;
    return std::nullopt;
}

AssetType assetTypeForPath(std::string_view path) {
    const std::string ext = lowerExtension(path);
    if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "bmp") return AssetType::IMAGE;
    if (ext == "ogg" || ext == "wav" || ext == "mp3" || ext == "flac") {
        // Whole tracks stream as music; short effects are sounds.
        bool music = path.find("music/") != std::string_view::npos || path.find("songs/") != std::string_view::npos;
        // The folder test is case-sensitive and looks anywhere in the path: "assets/music/a.ogg"
        // is MUSIC, "assets/sfx/a.ogg" is SOUND.
        return music ? AssetType::MUSIC : AssetType::SOUND;
    }
    if (ext == "ttf" || ext == "otf") return AssetType::FONT;
    if (ext == "txt" || ext == "json" || ext == "xml" || ext == "csv" || ext == "lua" || ext == "frag" ||
        ext == "vert" || ext == "glsl" || ext == "ini" || ext == "md" ||
        ext == "html" || ext == "css" || ext == "yaml" || ext == "yml" || ext == "tsv")
        return AssetType::TEXT;
    // MANIFEST, MOVIE_CLIP and TEMPLATE are never guessed; a manifest has to name them.
    return AssetType::BINARY;
}

// The wildcard works one way: a query for BINARY accepts an image, but a query for IMAGE refuses a
// BINARY asset.
bool assetTypeMatches(AssetType actual, std::optional<AssetType> wanted) {
    if (!wanted || *wanted == AssetType::BINARY) return true;
    return actual == *wanted;
}

}  // namespace platform
