/*
 * Serves assets by "library:path" id from one process-wide registry of open libraries, manifest
 * paths, cached objects and change listeners. A library has to be registered or opened by name
 * before its ids resolve. Object requests try the cache, then resolve the id, load through the
 * library and store the result; text and bytes skip the cache and go to the library. Preloading
 * fills the same cache under the same ids, so later requests find its work. The preloader at the
 * end runs several libraries through these steps with one shared progress count.
 */
#include "platform/utils/Assets.h"

#include "platform/system/FileSystem.h"
#include "platform/system/Log.h"
#include "platform/system/Path.h"

#include <algorithm>

namespace platform {

namespace {

// The maps go from library name to open library and to manifest path. A name can have a path
// without being open yet.
struct Registry {
    std::map<std::string, AssetLibraryPtr> libraries;
    std::map<std::string, std::string> paths;
    AssetCache cache;
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int nextToken = 1;
};

// A local static is built on first call, so code running during static initialisation can already
// use it.
Registry& registry() {
    static Registry r;
    return r;
}

// Leaves out the prefix for the default library, as AssetCache::key() does: "a.png" there,
// "shared:a.png" elsewhere.
std::string fullId(const std::string& library, const std::string& path) {
    return library == "default" ? path : library + ":" + path;
}

// The library and its asset for an id, or null with a trace line when `report` is set.
struct Resolved {
    // Holding the library keeps the asset pointer below valid, because the asset lives inside it.
    // Both are set together, so callers test just the asset.
    AssetLibraryPtr library;
    const AssetInfo* asset = nullptr;
};

Resolved resolve(std::string_view id, std::optional<AssetType> type, bool report) {
    AssetId parsed = AssetId::parse(id);
    Resolved r;
    auto& libs = registry().libraries;
    auto it = libs.find(parsed.library);
    // A name registered with a null library counts as missing.
    if (it == libs.end() || !it->second) {
        if (report) PLATFORM_TRACE("There is no asset library named \"" + parsed.library + "\" (asset \"" + std::string(id) + "\")");
        return r;
    }
    // The library's find() would refuse such a path too; checking here gives it a message of its
    // own.
    if (!Path::staysInside(parsed.path)) {
        if (report) PLATFORM_TRACE("Refusing asset id \"" + std::string(id) + "\": it leaves its library's folder");
        return r;
    }
    const AssetInfo* a = it->second->find(parsed.path);
    if (!a || !assetTypeMatches(a->type, type)) {
        if (report)
            PLATFORM_TRACE(std::string("There is no ") + (type ? assetTypeName(*type) : "") + (type ? " " : "") +
                           "asset with an ID of \"" + std::string(id) + "\"");
        return r;
    }
    r.library = it->second;
    r.asset = a;
    return r;
}

// Must follow the same rule as AssetManifest::fromFile(), so that a library has the same root with
// or without its manifest.
std::string manifestRoot(const std::string& manifestPath) {
    std::string dir = Path::directory(manifestPath);
    return Path::withoutDirectory(dir) == "manifest" ? Path::directory(dir) : dir;
}

// Returns an open library at once, otherwise opens it from its registered path without preloading.
// error must not be null, as it is written without a check.
AssetLibraryPtr openLibrary(const std::string& name, std::string* error) {
    auto& r = registry();
    if (auto it = r.libraries.find(name); it != r.libraries.end() && it->second) return it->second;
    auto p = r.paths.find(name);
    if (p == r.paths.end()) {
        *error = "There is no asset library with an ID of \"" + name + "\"";
        return nullptr;
    }
    std::string why;
    AssetManifestPtr manifest;
    // The folder listing stands in for an absent manifest only; one that exists but does not parse
    // is a failure. If "game/manifest/shared.json" is absent, the library "shared" lists
    // "assets/shared" below "game".
    if (FileSystem::exists(p->second)) {
        manifest = AssetManifest::fromFile(p->second, std::nullopt, &why);
    } else {
        const std::string folder = name == "default" ? "assets" : "assets/" + name;
        manifest = AssetManifest::fromDirectory(manifestRoot(p->second), folder, name);
        if (manifest)
            PLATFORM_TRACE("No manifest \"" + p->second + "\": library \"" + name + "\" lists the folder \"" + folder + "\"");
        else
            why = "\"" + p->second + "\" does not exist";
    }
    if (!manifest) {
        // The exact cause goes to the trace, while the caller gets a general message.
        PLATFORM_TRACE(why);
        *error = "Cannot parse asset manifest for library \"" + name + "\"";
        return nullptr;
    }
    auto library = AssetLibrary::fromManifest(manifest);
    if (!library) {
        *error = "Cannot open library \"" + name + "\"";
        return nullptr;
    }
    // Stored under the requested name, even if the manifest states another, because ids are looked
    // up by this name.
    r.libraries[name] = library;
    return library;
}

// Searches by pointer, since a library may be registered under a name other than its own. Cache
// ids must use the registered name or later requests would miss them. An unregistered library
// falls back to its own name, or to "default" if that is empty.
std::string registeredName(const AssetLibraryPtr& library) {
    for (const auto& [n, l] : registry().libraries)
        if (l == library) return n;
    return library->name().empty() ? "default" : library->name();
}

// Loads one asset ahead of use. A failure is traced and does not stop the caller's loop.
void preloadOne(const std::string& libName, AssetLibrary& lib, const AssetInfo& a) {
    AssetCache& cache = registry().cache;
    const std::string id = fullId(libName, a.id);
    std::string why;
    switch (a.type) {
    case AssetType::IMAGE:
        // Skips decoding when the image is already cached, or when the disabled cache would drop
        // the result anyway.
        if (cache.enabled && !cache.hasBitmapData(id)) {
            if (auto b = lib.loadImage(a.id, &why)) cache.setBitmapData(id, std::move(b));
            else PLATFORM_TRACE("Cannot preload \"" + id + "\": " + why);
        }
        break;
    case AssetType::SOUND:
        if (cache.enabled && !cache.hasSound(id)) {
            if (auto s = lib.loadAudio(a.id, false, &why)) cache.setSound(id, std::move(s));
            else PLATFORM_TRACE("Cannot preload \"" + id + "\": " + why);
        }
        break;
    case AssetType::FONT:
        if (cache.enabled && !cache.hasFont(id)) {
            if (auto f = lib.loadFont(a.id, &why)) cache.setFont(id, std::move(f));
            else PLATFORM_TRACE("Cannot preload \"" + id + "\": " + why);
        }
        break;
    case AssetType::MUSIC:
        break;  // music streams when it plays
    // The remaining kinds are read as raw contents and kept in the library itself, from where
    // getText() and getBytes() answer.
    default:
        if (auto text = lib.getText(a.id, &why)) lib.keepInMemory(a.id, std::move(*text));
        else PLATFORM_TRACE("Cannot preload \"" + id + "\": " + why);
        break;
    }
}

// Reports progress from offset upwards, so several libraries can share one total. With offset 10,
// weights 100 and 1 and total 111, it reports 110 and 111.
void preloadAs(const std::string& libName, const AssetLibraryPtr& library,
               const std::function<void(std::int64_t, std::int64_t)>& progress, std::int64_t offset,
               std::int64_t total) {
    std::int64_t done = offset;
    for (const AssetInfo* a : library->preloadAssets()) {
        preloadOne(libName, *library, *a);
        // Counted even if the asset failed to load, so that progress still reaches the total.
        done += AssetLibrary::weightOf(*a);
        if (progress) progress(done, total);
    }
    library->loaded = true;
}

// The shared path behind the bitmap, sound and font getters; get and set are the cache's member
// functions for that kind. Without useCache it neither reads nor writes the cache, so the caller
// gets a newly loaded object and any cached one stays.
template <class T, class Get, class Set, class Load>
std::shared_ptr<T> cachedLoad(std::string_view id, std::optional<AssetType> type, bool useCache, Get get, Set set,
                              Load load) {
    AssetCache& cache = registry().cache;
    // Comes before resolve(), so a hit needs no library lookup and is returned even if the library
    // is no longer registered.
    if (useCache)
        if (auto hit = (cache.*get)(id)) return hit;
    Resolved r = resolve(id, type, true);
    if (!r.asset) return nullptr;
    std::string why;
    std::shared_ptr<T> made = load(*r.library, r.asset->id, &why);
    if (!made) {
        PLATFORM_TRACE("Cannot load asset \"" + std::string(id) + "\": " + why);
        return nullptr;
    }
    // Stores under the caller's id, which the cache reduces to the same key that preloading uses.
    // A disabled cache ignores the call.
    if (useCache) (cache.*set)(id, made);
    return made;
}

}  // namespace

// Splits at the first colon: "shared:img/a.png" gives "shared" and "img/a.png", and "a:b:c" gives
// "a" and "b:c". Without a colon the library is "default".
AssetId AssetId::parse(std::string_view id) {
    auto colon = id.find(':');
    if (colon == std::string_view::npos) return {"default", std::string(id)};
    return {std::string(id.substr(0, colon)), std::string(id.substr(colon + 1))};
}

// A null library removes the name. Objects already cached from it stay; unloadLibrary() is the
// call that drops those too.
void Assets::registerLibrary(const std::string& name, AssetLibraryPtr library) {
    auto& libs = registry().libraries;
    if (library) libs[name] = std::move(library);
    else libs.erase(name);
}

AssetLibraryPtr Assets::getLibrary(const std::string& name) {
    auto& libs = registry().libraries;
    auto it = libs.find(name);
    return it == libs.end() ? nullptr : it->second;
}

bool Assets::hasLibrary(const std::string& name) { return getLibrary(name) != nullptr; }

void Assets::unloadLibrary(const std::string& name) {
    auto lib = getLibrary(name);
    if (!lib) return;
    lib->releaseMemory();
    // The colon limits the clearing to this library, so unloading "ui" leaves "ui2:a.png" cached.
    registry().cache.clear(name == "default" ? "default:" : name + ":");
    // The manifest path stays registered, so loadLibrary() can open the library again by name.
    registry().libraries.erase(name);
}

std::vector<std::string> Assets::libraryNames() {
    std::vector<std::string> out;
    for (const auto& [n, l] : registry().libraries) out.push_back(n);
    return out;
}

// A live reference: edits affect the next opening by name, not libraries already open.
std::map<std::string, std::string>& Assets::libraryPaths() { return registry().paths; }

// Runs to the end before returning, callbacks included. A library that is already loaded gets no
// progress reports but still gets onComplete.
AssetLibraryPtr Assets::loadLibrary(const std::string& name, const LibraryLoadCallbacks& callbacks) {
    std::string error;
    AssetLibraryPtr library = openLibrary(name, &error);
    if (!library) {
        PLATFORM_TRACE(error);
        if (callbacks.onError) callbacks.onError(error);
        return nullptr;
    }
    if (!library->loaded) preloadAs(name, library, callbacks.onProgress, 0, preloadWeight(library));
    if (callbacks.onComplete) callbacks.onComplete(library);
    return library;
}

// Does not look at the loaded flag, so a repeated call walks the assets again; those still cached
// are not decoded twice.
void Assets::preload(const AssetLibraryPtr& library, const std::function<void(std::int64_t, std::int64_t)>& progress) {
    if (!library) return;
    preloadAs(registeredName(library), library, progress, 0, preloadWeight(library));
}

// Uses the same list and weights as preloadAs(), which is what lets the last report equal the
// total. A null library weighs 0.
std::int64_t Assets::preloadWeight(const AssetLibraryPtr& library) {
    std::int64_t total = 0;
    if (library)
        for (const AssetInfo* a : library->preloadAssets()) total += AssetLibrary::weightOf(*a);
    return total;
}

// Asks quietly: a missing asset is an expected answer here and leaves no trace line.
bool Assets::exists(std::string_view id, std::optional<AssetType> type) { return resolve(id, type, false).asset != nullptr; }

bool Assets::isLocal(std::string_view id, std::optional<AssetType> type) {
    // Every library here reads files on this machine.
    return exists(id, type);
}

std::optional<std::string> Assets::getPath(std::string_view id) {
    Resolved r = resolve(id, std::nullopt, true);
    if (!r.asset) return std::nullopt;
    return r.library->getPath(r.asset->id);
}

// Sets no kind, so an asset listed as an image can be read as text too.
std::optional<std::string> Assets::getText(std::string_view id) {
    Resolved r = resolve(id, std::nullopt, true);
    if (!r.asset) return std::nullopt;
    std::string why;
    auto text = r.library->getText(r.asset->id, &why);
    if (!text) PLATFORM_TRACE("Cannot read asset \"" + std::string(id) + "\": " + why);
    return text;
}

std::optional<std::vector<std::uint8_t>> Assets::getBytes(std::string_view id) {
    Resolved r = resolve(id, std::nullopt, true);
    if (!r.asset) return std::nullopt;
    std::string why;
    auto bytes = r.library->getBytes(r.asset->id, &why);
    if (!bytes) PLATFORM_TRACE("Cannot read asset \"" + std::string(id) + "\": " + why);
    return bytes;
}

std::shared_ptr<BitmapData> Assets::getBitmapData(std::string_view id, bool useCache) {
    return cachedLoad<BitmapData>(id, std::nullopt, useCache, &AssetCache::getBitmapData, &AssetCache::setBitmapData,
                                  [](AssetLibrary& l, const std::string& a, std::string* e) { return l.loadImage(a, e); });
}

std::shared_ptr<Sound> Assets::getSound(std::string_view id, bool useCache) {
    return cachedLoad<Sound>(id, std::nullopt, useCache, &AssetCache::getSound, &AssetCache::setSound,
                             [](AssetLibrary& l, const std::string& a, std::string* e) { return l.loadAudio(a, false, e); });
}

// Shares the sound cache with getSound(). Whichever call comes first decides how the cached object
// was loaded, and the stream flag has no effect on a hit.
std::shared_ptr<Sound> Assets::getMusic(std::string_view id, bool useCache) {
    return cachedLoad<Sound>(id, std::nullopt, useCache, &AssetCache::getSound, &AssetCache::setSound,
                             [](AssetLibrary& l, const std::string& a, std::string* e) { return l.loadAudio(a, true, e); });
}

std::shared_ptr<Font> Assets::getFont(std::string_view id, bool useCache) {
    return cachedLoad<Font>(id, std::nullopt, useCache, &AssetCache::getFont, &AssetCache::setFont,
                            [](AssetLibrary& l, const std::string& a, std::string* e) { return l.loadFont(a, e); });
}

std::vector<std::string> Assets::list(std::optional<AssetType> type) {
    std::vector<std::string> out;
    auto& libs = registry().libraries;
    auto add = [&](const std::string& name, const AssetLibraryPtr& lib) {
        if (!lib) return;
        for (const auto& id : lib->list(type)) out.push_back(fullId(name, id));
    };
    // The default library goes first; the others follow in name order, as the map is sorted. The
    // ids are in the form the getters accept.
    if (auto d = libs.find("default"); d != libs.end()) add(d->first, d->second);
    for (const auto& [n, l] : libs)
        if (n != "default") add(n, l);
    return out;
}

AssetCache& Assets::cache() { return registry().cache; }

int Assets::addChangeListener(std::function<void()> listener) {
    auto& r = registry();
    r.listeners.emplace_back(r.nextToken, std::move(listener));
    // Returns the token just stored and then advances it. The first token is 1.
    return r.nextToken++;
}

// An unknown token removes nothing.
void Assets::removeChangeListener(int token) {
    auto& l = registry().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [token](const auto& e) { return e.first == token; }), l.end());
}

void Assets::dispatchChange() {
    // Because of the copy, a listener removed during this round is still called in it, and one
    // added during it waits for the next.
    auto copy = registry().listeners;  // a listener may remove itself
    for (auto& [token, fn] : copy)
        if (fn) fn();
}

// Token numbering is not restarted, so a token from before the reset cannot remove a listener
// added after it.
void Assets::reset() {
    auto& r = registry();
    r.libraries.clear();
    r.paths.clear();
    r.cache.clear();
    r.cache.enabled = true;
    r.listeners.clear();
}

void LibraryPreloader::addLibrary(AssetLibraryPtr library) {
    if (library) libraries_.push_back(std::move(library));
}

// Just remembers the name; opening it, and any error, waits for load().
void LibraryPreloader::addLibraryName(const std::string& name) { names_.push_back(name); }

void LibraryPreloader::load() {
    // Open everything first so that the total is known before the first report.
    std::vector<std::pair<std::string, AssetLibraryPtr>> queue;
    for (const auto& l : libraries_) queue.emplace_back(registeredName(l), l);
    for (const auto& n : names_) {
        std::string error;
        if (auto l = openLibrary(n, &error)) {
            // Only libraries that opened are queued. A failed name is reported and adds nothing to
            // the total, so progress can still finish.
            queue.emplace_back(n, l);
        } else {
            PLATFORM_TRACE(error);
            if (onError) onError(error);
        }
    }
    std::int64_t total = 0;
    // Each library counts 1 for itself plus its assets if not yet loaded. One with weights 1234
    // and 1 and another already loaded give 1236 + 1 = 1237, reported as 1234, 1235, 1236, 1237.
    for (const auto& [n, l] : queue) total += 1 + (l->loaded ? 0 : Assets::preloadWeight(l));
    std::int64_t done = 0;
    for (const auto& [n, l] : queue) {
        // Moves done past the assets that preloadAs() has just reported, so the next library's
        // offset starts where this one ended.
        if (!l->loaded) {
            preloadAs(n, l, onProgress, done, total);
            done += Assets::preloadWeight(l);
        }
        done += 1;
        if (onProgress) onProgress(done, total);
    }
    // Set before the callback so that onComplete already sees it. Both happen even if some names
    // failed to open.
    complete_ = true;
    if (onComplete) onComplete();
}

}  // namespace platform
