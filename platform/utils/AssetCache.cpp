/*
 * Holds shared objects in three independent maps, one per kind, so a single id can name a bitmap
 * and a sound at once. Ids pass through key() when stored, looked up or removed, which is why both
 * spellings of a default-library id meet in one entry. Getters hand out a shared_ptr, so an object
 * in use outlives its removal from the cache.
 */
#include "platform/utils/AssetCache.h"

#include <iterator>

namespace platform {

namespace {

template <class M>
auto lookup(const M& map, std::string_view id) -> typename M::mapped_type {
    auto it = map.find(AssetCache::key(id));
    return it == map.end() ? nullptr : it->second;
}

// Erasing hands back the next iterator, so the loop steps forward itself only past entries it
// keeps.
template <class M>
void dropPrefix(M& map, std::string_view prefix) {
    for (auto it = map.begin(); it != map.end();) {
        // compare() clamps to the key's length, so a key shorter than the prefix simply counts as
        // unequal.
        if (it->first.compare(0, prefix.size(), prefix) == 0)
            it = map.erase(it);
        else
            ++it;
    }
}

}  // namespace

// Removes one leading "default:" at most: "default:a.png" gives "a.png", while "shared:a.png"
// stays whole.
std::string AssetCache::key(std::string_view id) {
    constexpr std::string_view kDefault = "default:";
    if (id.substr(0, kDefault.size()) == kDefault) id.remove_prefix(kDefault.size());
    return std::string(id);
}

std::shared_ptr<BitmapData> AssetCache::getBitmapData(std::string_view id) const { return lookup(bitmaps_, id); }
bool AssetCache::hasBitmapData(std::string_view id) const { return bitmaps_.count(key(id)) != 0; }
void AssetCache::setBitmapData(std::string_view id, std::shared_ptr<BitmapData> bitmap) {
    // A null bitmap is ignored and leaves an earlier entry under the id in place.
    if (enabled && bitmap) bitmaps_[key(id)] = std::move(bitmap);
}
bool AssetCache::removeBitmapData(std::string_view id) { return bitmaps_.erase(key(id)) != 0; }

std::shared_ptr<Sound> AssetCache::getSound(std::string_view id) const { return lookup(sounds_, id); }
bool AssetCache::hasSound(std::string_view id) const { return sounds_.count(key(id)) != 0; }
void AssetCache::setSound(std::string_view id, std::shared_ptr<Sound> sound) {
    if (enabled && sound) sounds_[key(id)] = std::move(sound);
}
bool AssetCache::removeSound(std::string_view id) { return sounds_.erase(key(id)) != 0; }

std::shared_ptr<Font> AssetCache::getFont(std::string_view id) const { return lookup(fonts_, id); }
bool AssetCache::hasFont(std::string_view id) const { return fonts_.count(key(id)) != 0; }
void AssetCache::setFont(std::string_view id, std::shared_ptr<Font> font) {
    if (enabled && font) fonts_[key(id)] = std::move(font);
}
bool AssetCache::removeFont(std::string_view id) { return fonts_.erase(key(id)) != 0; }

// To name one library, the prefix must include the colon: "ui:" drops "ui:a.png", but "ui" would
// drop "ui2:a.png" as well.
void AssetCache::clear(std::string_view prefix) {
    if (prefix.empty()) {
        bitmaps_.clear();
        sounds_.clear();
        fonts_.clear();
        return;
    }
    const std::string p = key(prefix);
    if (p.empty()) {
        // Only "default:" was given: the default library's entries carry no prefix at all.
        auto dropUnprefixed = [](auto& map) {
            for (auto it = map.begin(); it != map.end();)
                it = it->first.find(':') == std::string::npos ? map.erase(it) : std::next(it);
        };
        dropUnprefixed(bitmaps_);
        dropUnprefixed(sounds_);
        dropUnprefixed(fonts_);
        return;
    }
    dropPrefix(bitmaps_, p);
    dropPrefix(sounds_, p);
    dropPrefix(fonts_, p);
}

}  // namespace platform
