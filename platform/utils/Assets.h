#pragma once
// The program-wide registry of asset libraries and the lookups the game makes through it.
//
// An id "name:path" belongs to the library "name"; an id without ":" to "default". Lookups of an
// unknown library or asset give null (and a trace line for the get* calls), never an error.
// Decoded bitmaps, sounds and fonts are kept in cache() by id unless the caller asks not to.

#include "platform/utils/AssetCache.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetType.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BitmapData;
class Sound;
class Font;

struct AssetId {
    std::string library;  // "default" when the id has no prefix
    std::string path;     // the id within the library
    static AssetId parse(std::string_view id);
};

// Progress and outcome of loading a library. Loading runs synchronously: the callbacks have
// run when loadLibrary returns.
struct LibraryLoadCallbacks {
    std::function<void(std::int64_t loaded, std::int64_t total)> onProgress;
    std::function<void(const AssetLibraryPtr&)> onComplete;
    std::function<void(const std::string& message)> onError;
};

class Assets {
public:
    // ---- libraries ----
    static void registerLibrary(const std::string& name, AssetLibraryPtr library);  // null removes
    static AssetLibraryPtr getLibrary(const std::string& name);                      // null when none
    static bool hasLibrary(const std::string& name);
    static void unloadLibrary(const std::string& name);
    static std::vector<std::string> libraryNames();
    // Where the manifest of a not yet loaded library lies, by library name.
    static std::map<std::string, std::string>& libraryPaths();
    // A registered library completes at once (its preload assets are loaded on first call).
    // Otherwise its manifest is read from libraryPaths(); when that file is missing and the
    // folder "assets/<name>" ("assets" for "default") exists beside the manifest folder, the
    // library lists that folder instead. The error texts name the library:
    //   There is no asset library with an ID of "<name>"
    //   Cannot parse asset manifest for library "<name>"
    //   Cannot open library "<name>"
    static AssetLibraryPtr loadLibrary(const std::string& name, const LibraryLoadCallbacks& callbacks = {});
    // Loads one library's preload assets, calling progress(done, total) after each.
    static void preload(const AssetLibraryPtr& library, const std::function<void(std::int64_t, std::int64_t)>& progress);
    // The sum of weights preload() reports for the library.
    static std::int64_t preloadWeight(const AssetLibraryPtr& library);

    // ---- lookups ----
    static bool exists(std::string_view id, std::optional<AssetType> type = std::nullopt);
    static bool isLocal(std::string_view id, std::optional<AssetType> type = std::nullopt);
    static std::optional<std::string> getPath(std::string_view id);
    static std::optional<std::string> getText(std::string_view id);
    static std::optional<std::vector<std::uint8_t>> getBytes(std::string_view id);
    static std::shared_ptr<BitmapData> getBitmapData(std::string_view id, bool useCache = true);
    static std::shared_ptr<Sound> getSound(std::string_view id, bool useCache = true);
    static std::shared_ptr<Sound> getMusic(std::string_view id, bool useCache = true);
    static std::shared_ptr<Font> getFont(std::string_view id, bool useCache = true);
    // Full ids ("shared:..." and bare default ids) of every registered library.
    static std::vector<std::string> list(std::optional<AssetType> type = std::nullopt);

    static AssetCache& cache();

    // ---- change notification (no live reloading here; listeners run when dispatchChange is called)
    static int addChangeListener(std::function<void()> listener);
    static void removeChangeListener(int token);
    static void dispatchChange();

    // Forgets every library, path, cached object and listener.
    static void reset();
};

// The start-up queue: libraries and library names loaded one after another, with progress over
// the whole queue and one completion at the end. A library that fails is reported through
// onError and skipped; the others still load and onComplete still runs.
class LibraryPreloader {
public:
    std::function<void(std::int64_t loaded, std::int64_t total)> onProgress;
    std::function<void()> onComplete;
    std::function<void(const std::string& message)> onError;

    void addLibrary(AssetLibraryPtr library);
    void addLibraryName(const std::string& name);
    void load();
    bool complete() const { return complete_; }

private:
    std::vector<AssetLibraryPtr> libraries_;
    std::vector<std::string> names_;
    bool complete_ = false;
};

}  // namespace platform
