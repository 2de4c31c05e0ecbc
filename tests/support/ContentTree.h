#pragma once
// For a holder's lifetime: the working directory is the built content tree (the game's root) and
// its "shared" and "default" libraries are known from their manifests, unloaded. Its images are
// decoded once per test process: the built tree does not change while tests run, and decoding
// the character sheets again in every test's set-up was most of the song-loop suites' time.
// Each load still gets its own fresh copy, so what one test does to a bitmap no other sees.
#include "platform/display/BitmapData.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"

#include <filesystem>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace testsupport {

using ImageDecoder = decltype(platform::AssetDecoders::image);

// An image decoder that keeps the first decode of each file of the built tree (by its real path,
// size and time) and hands out copies of it; other files (a test's own mods) are decoded each time.
class DecodedOnce {
public:
    explicit DecodedOnce(ImageDecoder inner) : inner_(std::move(inner)) {}
    std::shared_ptr<platform::BitmapData> operator()(const std::string& path, std::string* error) {
        std::error_code ec;
        const std::string real = std::filesystem::canonical(path, ec).string();
        // The tests' content root links the built assets/ in: its files are known by the real path.
        static const std::string root =
            std::filesystem::canonical(std::filesystem::path(KELVOR_CONTENT_ROOT) / "assets").string() + "/";
        if (ec || real.compare(0, root.size(), root) != 0) return inner_(path, error);
        const auto size = std::filesystem::file_size(real, ec);
        const auto time = ec ? std::filesystem::file_time_type() : std::filesystem::last_write_time(real, ec);
        if (ec) return inner_(path, error);
        const Key key{size, static_cast<long long>(time.time_since_epoch().count())};
        auto& kept = kept_()[real];
        if (!kept.second || kept.first != key) {
            auto decoded = inner_(path, error);
            if (!decoded) return decoded;
            kept = {key, std::move(decoded)};
        }
        return kept.second->clone();
    }

private:
    using Key = std::pair<std::uintmax_t, long long>;
    static std::map<std::string, std::pair<Key, std::shared_ptr<platform::BitmapData>>>& kept_() {
        static std::map<std::string, std::pair<Key, std::shared_ptr<platform::BitmapData>>> kept;
        return kept;
    }
    ImageDecoder inner_;
};

// For a holder's lifetime, images of the built tree are decoded once per process.
class BuiltImagesDecodedOnce {
public:
    BuiltImagesDecodedOnce() : old_(platform::AssetLibrary::decoders().image) {
        platform::AssetLibrary::decoders().image = DecodedOnce(old_);
    }
    ~BuiltImagesDecodedOnce() { platform::AssetLibrary::decoders().image = old_; }
    BuiltImagesDecodedOnce(const BuiltImagesDecodedOnce&) = delete;
    BuiltImagesDecodedOnce& operator=(const BuiltImagesDecodedOnce&) = delete;

private:
    ImageDecoder old_;
};

class ContentTreeScope {
public:
    ContentTreeScope() : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(KELVOR_CONTENT_ROOT);
        for (const char* name : {"shared", "default"})
            platform::Assets::registerLibrary(
                name, platform::AssetLibrary::fromManifest(platform::AssetManifest::fromFile(std::string("manifest/") + name + ".json")));
    }
    ~ContentTreeScope() {
        platform::Assets::reset();
        std::filesystem::current_path(old_);
    }
    ContentTreeScope(const ContentTreeScope&) = delete;
    ContentTreeScope& operator=(const ContentTreeScope&) = delete;

private:
    std::filesystem::path old_;
    BuiltImagesDecodedOnce images_;
};

}  // namespace testsupport
