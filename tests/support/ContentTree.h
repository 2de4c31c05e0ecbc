#pragma once
// For a holder's lifetime: the working directory is the built content tree (the game's root) and
// its "shared" and "default" libraries are known from their manifests, unloaded.
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"

#include <filesystem>
#include <string>

namespace testsupport {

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
};

}  // namespace testsupport
