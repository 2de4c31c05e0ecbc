#pragma once
// Decoded bitmaps, sounds and fonts by asset id, so that a second request shares the first one's
// object. Ids are kept as given, except that "default:x" and "x" are one entry.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class BitmapData;
class Sound;
class Font;

class AssetCache {
public:
    // When false, nothing new is kept; what is already cached still answers.
    bool enabled = true;

    std::shared_ptr<BitmapData> getBitmapData(std::string_view id) const;
    bool hasBitmapData(std::string_view id) const;
    void setBitmapData(std::string_view id, std::shared_ptr<BitmapData> bitmap);
    bool removeBitmapData(std::string_view id);

    std::shared_ptr<Sound> getSound(std::string_view id) const;
    bool hasSound(std::string_view id) const;
    void setSound(std::string_view id, std::shared_ptr<Sound> sound);
    bool removeSound(std::string_view id);

    std::shared_ptr<Font> getFont(std::string_view id) const;
    bool hasFont(std::string_view id) const;
    void setFont(std::string_view id, std::shared_ptr<Font> font);
    bool removeFont(std::string_view id);

    // Drops every entry whose id starts with prefix (all of them for an empty prefix).
    void clear(std::string_view prefix = {});

    // "default:x" -> "x"; every other id unchanged.
    static std::string key(std::string_view id);

private:
    template <class T>
    using Map = std::unordered_map<std::string, std::shared_ptr<T>>;
    Map<BitmapData> bitmaps_;
    Map<Sound> sounds_;
    Map<Font> fonts_;
};

}  // namespace platform
