/*
 * Registers the game's fonts and libraries and sorts the libraries into two preload queues. init()
 * settles the root path first, because every path is built from it, and the start-up then works
 * through both queues.
 */
#include "source/startup/ManifestResources.h"

#include "platform/system/FileSystem.h"
#include "platform/text/Font.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"
#include "runtime/Trace.h"

RT_REGISTER_CLASS(ManifestResources)

std::vector<platform::AssetLibraryPtr> ManifestResources::preloadLibraries;
std::vector<std::string> ManifestResources::preloadLibraryNames;
std::optional<std::string> ManifestResources::rootPath;

namespace {
const char* const kWeeks[] = {"week2", "week3", "week4", "week5", "week6"};

// The game's two fonts live in its fonts folder; the engine registers its own with its assets.
void registerGameFonts(const std::string& root) {
    for (const char* name : {"pixel.otf", "vcr.ttf"}) {
        const std::string path = root + "assets/fonts/" + name;
        // A font file that is absent is skipped silently; one that is there but cannot be
        // registered is traced.
        if (!platform::FileSystem::isFile(path)) continue;
        std::string error;
        if (!platform::Font::registerFile(path, name, &error)) RT_TRACE("Cannot register the font " + path + ": " + error);
    }
}
}  // namespace

void ManifestResources::init(const rt::Dynamic& config) {
    // Cleared so that a repeated call does not queue libraries twice or keep an earlier root.
    preloadLibraries.clear();
    preloadLibraryNames.clear();
    rootPath.reset();
    if ((config.isRecord() || config.isObject()) && config.hasField("rootPath") && !config.field("rootPath").isNull())
        rootPath = config.field("rootPath").toString();
    // The root is joined to names without a separator, so it must end in a slash: "data/" gives
    // "data/manifest/songs.json".
    if (!rootPath) rootPath = "./";

    registerGameFonts(*rootPath);
    auto& paths = platform::Assets::libraryPaths();
    for (const char* name : {"videos", "songs", "shared"}) paths[name] = *rootPath + "manifest/" + name + ".json";
    for (const char* week : kWeeks) {
        auto manifest = platform::AssetManifest::parse(EMPTY_MANIFEST, *rootPath);
        // Registering the empty weeks here lets the lookup below find them without any manifest
        // file.
        platform::Assets::registerLibrary(week, platform::AssetLibrary::fromManifest(manifest));
    }
    paths["default"] = *rootPath + "manifest/default.json";

    for (const char* name : {"videos", "songs", "shared", "week2", "week3", "week4", "week5", "week6", "default"}) {
        // Registered libraries such as the weeks are queued as objects, the rest by name for
        // loading from the paths set above.
        if (auto library = platform::Assets::getLibrary(name)) preloadLibraries.push_back(library);
        else preloadLibraryNames.push_back(name);
    }
}

void ManifestResources::describe(rt::ClassBuilder<ManifestResources>& c) {
    c.name("ManifestResources").parent<rt::Object>();
    c.staticFunction("init", &ManifestResources::init);
    c.staticField("preloadLibraryNames", &preloadLibraryNames);
    c.staticField("rootPath", &rootPath);
}
