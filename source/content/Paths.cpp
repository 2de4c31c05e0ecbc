/*
 * Turns short keys into file paths or asset ids, looking among the mods first, and loads and
 * remembers the images and sounds that mods supply. The path builders mostly return strings, and
 * many return the last candidate without checking that it exists. The loaders try the mod's file
 * and otherwise hand back the id of the built-in asset. The active mod folder and current level
 * steer the lookups, so both should be set before assets are asked for. Images are noted by key so
 * that they can be dropped again, while their graphics live in PxG::bitmap().
 */
#include "source/content/Paths.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/media/Sound.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "platform/utils/Assets.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"

#include <algorithm>
#include <filesystem>

RT_REGISTER_CLASS(Paths)

const std::string Paths::SOUND_EXT = "ogg";
const std::string Paths::VIDEO_EXT = "mp4";
// Used as a set: the value is true for each key. A key here does not prove that the graphic still
// exists, so users also ask the bitmap cache.
std::shared_ptr<rt::StringMap> Paths::customImagesLoaded = std::make_shared<rt::StringMap>();
// Keyed by the file path, so the same key in two mods has two entries. Failed loads are not
// entered.
std::unordered_map<std::string, std::shared_ptr<platform::Sound>> Paths::customSoundsLoaded;
// Folders directly in mods/ that hold loose content and so are not listed as mods by
// getModDirectories.
std::vector<std::string> Paths::ignoreModFolders = {"characters", "custom_events", "custom_notetypes", "data", "songs",
                                                     "music", "sounds", "videos", "images", "stages", "weeks", "fonts",
                                                     "scripts"};
// Empty means no mod is active, and modFolders then looks only in mods/ itself.
std::string Paths::currentModDirectory;
// Names the asset library getPath tries first; without a value it goes straight to the preload
// path.
std::optional<std::string> Paths::currentLevel;

using platform::FileSystem;

namespace pathsTrees {
// Every read through a path below the two trees stays inside them, links followed.
const bool contained = (FileSystem::setContainedTrees({"assets", "mods"}), true);
}  // namespace pathsTrees

namespace {
std::optional<platform::AssetType> assetType(const std::string& type) { return platform::parseAssetType(type); }
// A folder that happens to be called "x.png" does not count as a file.
bool isFile(const std::string& path) { return FileSystem::exists(path) && !FileSystem::isDirectory(path); }
}  // namespace

// Accepts one path component: "my mod" passes, while "", "..", "a/b" and "a\\b" do not. A zero
// byte is refused because system calls would end the name there.
bool Paths::isSafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Unlike isSafeName this lets "/" through, for keys that name files in subfolders. Backslashes are
// refused first because Windows takes them as separators, which the split below would miss.
bool Paths::isSafeKey(const std::string& key) {
    if (key.find('\\') != std::string::npos || !platform::Path::staysInside(key)) return false;
    for (size_t start = 0;;) {
        const size_t end = key.find('/', start);
        // Compares whole parts, so "a..b" passes, but "a/../b" is refused even though it would end
        // up inside.
        if (key.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Whatever goes wrong in parsing leaves here as an rt::Error naming the kind and path, so callers
// have one type to catch. Valid JSON that is not an object, such as an array, throws too.
rt::Dynamic Paths::parseJsonObject(const std::string& text, const std::string& kind, const std::string& path) {
    rt::Dynamic record;
    try {
        // rt::Error is caught ahead of the general handler so that its own message() is used.
        record = rt::json::parse(text);
    } catch (const rt::Error& e) {
        throw rt::Error("The " + kind + " file " + path + " is broken: " + e.message());
    } catch (const std::exception& e) {
        throw rt::Error("The " + kind + " file " + path + " is broken: " + e.what());
    }
    if (!record.isRecord()) throw rt::Error("The " + kind + " file " + path + " does not hold an object");
    return record;
}

// No value means the read failed and was traced; an empty file gives an empty string, so callers
// should test the optional, not the text.
std::optional<std::string> Paths::readFile(const std::string& path) {
    try {
        return FileSystem::getContent(path);
    } catch (const std::exception& e) {
        RT_TRACE(e.what());
        return std::nullopt;
    }
}

// Forgets the keys and sounds but does not remove graphics from the bitmap cache; call
// destroyLoadedImages first if they should go, since it needs the keys.
void Paths::reset() {
    customImagesLoaded = std::make_shared<rt::StringMap>();
    customSoundsLoaded.clear();
    currentModDirectory.clear();
    currentLevel.reset();
}

// ---- path building ----

std::string Paths::getPath(const std::string& f, const std::string& type, const Library& library) {
    // A named library is final: its path comes back without a check. Otherwise, at level "week2",
    // "images/a.png" is tried as "week2:assets/week2/images/a.png", then
    // "shared:assets/shared/images/a.png", and ends as "assets/images/a.png", whether or not that
    // exists.
    if (library) return getLibraryPath(f, *library);
    if (currentLevel) {
        // At level "shared" the lookup below covers it, so the same id is not tested twice.
        if (*currentLevel != "shared") {
            const std::string id = getLibraryPathForce(f, *currentLevel);
            if (platform::Assets::exists(id, assetType(type))) return id;
        }
        const std::string shared = getLibraryPathForce(f, "shared");
        if (platform::Assets::exists(shared, assetType(type))) return shared;
    }
    return getPreloadPath(f);
}

std::string Paths::getLibraryPath(const std::string& f, const std::string& library) {
    // These two names mean the assets folder itself, whose ids carry no library prefix.
    return library == "preload" || library == "default" ? getPreloadPath(f) : getLibraryPathForce(f, library);
}

std::string Paths::getLibraryPathForce(const std::string& f, const std::string& library) {
    return library + ":assets/" + library + "/" + f;
}

std::string Paths::getPreloadPath(const std::string& f) { return "assets/" + f; }
std::string Paths::file(const std::string& f, const std::string& type, const Library& library) { return getPath(f, type, library); }
// The type passed here matters, since getPath tests existence for that type. The data files live
// under "data/", while lua takes its key from the root.
std::string Paths::txt(const std::string& key, const Library& library) { return getPath("data/" + key + ".txt", "TEXT", library); }
std::string Paths::xml(const std::string& key, const Library& library) { return getPath("data/" + key + ".xml", "TEXT", library); }
std::string Paths::json(const std::string& key, const Library& library) { return getPath("data/" + key + ".json", "TEXT", library); }
std::string Paths::lua(const std::string& key, const Library& library) { return getPath(key + ".lua", "TEXT", library); }

// "Boss Fight" becomes "boss-fight". Song folders, difficulty suffixes and high score keys all use
// this form, so a change here would leave saved scores under keys no longer looked up.
std::string Paths::formatToSongPath(const std::string& path) {
    std::string out = rt::str::toLowerCase(path);
    std::replace(out.begin(), out.end(), ' ', '-');
    return out;
}

// ---- the mods tree ----

std::string Paths::mods(const std::string& key) { return "mods/" + key; }

// Returns the active mod's file if it exists, otherwise the path in mods/ without checking it.
// Callers must test the result themselves.
std::string Paths::modFolders(const std::string& key) {
    if (!currentModDirectory.empty() && isSafeName(currentModDirectory)) {
        // Checked after the join: the result must still be below the mod's own folder.
        const std::string folder = "mods/" + currentModDirectory + "/";
        const std::string inMod = platform::Path::normalize(folder + key);
        // With mod "a", the key "../b/x.png" normalizes to "mods/b/x.png", lacks the prefix
        // "mods/a/" and is not taken from the mod. The closing slash in the prefix matters:
        // without it "mods/ab" would count as inside "mods/a".
        if (inMod.compare(0, folder.size(), folder) == 0 && FileSystem::exists(inMod)) return inMod;
    }
    return "mods/" + key;
}

namespace {
// A folder right inside mods/, also once its links are followed.
bool isModFolder(const std::string& name) {
    // The name is checked before it is joined to a path and used on the disk.
    if (!Paths::isSafeName(name) || !FileSystem::isDirectory("mods/" + name)) return false;
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::canonical("mods", ec);
    if (ec) return false;
    // Following links shows where the folder really is: a link in mods/ that leads elsewhere has
    // another parent and is refused. The error code form reports failure without throwing.
    const std::filesystem::path folder = std::filesystem::canonical("mods/" + name, ec);
    return !ec && folder.parent_path() == root;
}
}  // namespace

// An empty name is accepted and switches the active mod off. After a refusal the previous folder
// stays active.
bool Paths::setCurrentModDirectory(const std::string& name) {
    if (!name.empty() && !isModFolder(name)) {
        RT_TRACE("Refused " + rt::traceQuote(name) + " as the active mod folder: it is not the name of a folder in mods/");
        return false;
    }
    currentModDirectory = name;
    return true;
}

std::string Paths::modsFont(const std::string& key) { return modFolders("fonts/" + key); }
std::string Paths::modsJson(const std::string& key) { return modFolders("data/" + key + ".json"); }
std::string Paths::modsMusic(const std::string& key) { return modFolders("music/" + key + "." + SOUND_EXT); }
std::string Paths::modsSounds(const std::string& key) { return modFolders("sounds/" + key + "." + SOUND_EXT); }
std::string Paths::modsSongs(const std::string& key) { return modFolders("songs/" + key + "." + SOUND_EXT); }
std::string Paths::modsVideo(const std::string& key) { return modFolders("videos/" + key + "." + VIDEO_EXT); }
std::string Paths::modsImages(const std::string& key) { return modFolders("images/" + key + ".png"); }
// These two look beside the image, where atlas descriptions lie, whereas xml and txt above look in
// "data/".
std::string Paths::modsXml(const std::string& key) { return modFolders("images/" + key + ".xml"); }
std::string Paths::modsTxt(const std::string& key) { return modFolders("images/" + key + ".txt"); }

std::vector<std::string> Paths::getModDirectories() {
    std::vector<std::string> list;
    if (!FileSystem::isDirectory("mods/")) return list;
    std::vector<std::string> entries;
    try {
        // If reading fails, the reason is traced and the list of mods comes back empty.
        entries = FileSystem::readDirectory("mods/");
    } catch (const std::exception& e) {
        RT_TRACE(e.what());
    }
    for (const std::string& entry : entries) {
        // Names are compared exactly, so "Images" is not covered by "images".
        const bool ignored = std::find(ignoreModFolders.begin(), ignoreModFolders.end(), entry) != ignoreModFolders.end();
        if (!ignored && FileSystem::isDirectory("mods/" + entry) && std::find(list.begin(), list.end(), entry) == list.end())
            list.push_back(entry);
    }
    return list;
}

// ---- loading ----

Paths::ImageLimit Paths::imageLimit(ImageKind kind) {
    // Far past what any mod's art needs; a larger image would hold the frame seconds decoding.
    switch (kind) {
        // The second number limits a side and the third the area, worked out in 64 bits. A sheet
        // may fill the whole 8192 by 8192 square, which is 67108864 pixels.
        case ImageKind::Sheet: return {"a character sheet", 8192, int64_t{8192} * 8192};
        case ImageKind::Icon: return {"an icon", 1024, int64_t{1024} * 1024};
        // Leaves the switch for the return below, where the area allows only half of that square:
        // 8192 by 4096, or 33554432 pixels.
        case ImageKind::Layer: break;
    }
    return {"a stage layer", 8192, int64_t{8192} * 4096};
}

// Null means that there is no mod image or that it could not be loaded; image and atlas then turn
// to the built-in asset. The file must still exist even when its graphic is already cached.
std::shared_ptr<PxGraphic> Paths::addCustomGraphic(const std::string& key, ImageKind kind) {
    const std::string path = modsImages(key);
    if (!isFile(path)) return nullptr;
    // Also when the cache has let go of it since.
    if (!customImagesLoaded->exists(key) || !PxG::bitmap().get(key)) {
        std::string error;
        const ImageLimit limit = imageLimit(kind);
        auto bitmap = platform::BitmapData::fromFile(path, &error, platform::ImageLimit(limit.side, limit.pixels));
        // A failed image is not noted under its key, so the next request tries it and traces
        // again.
        if (!bitmap) {
            RT_TRACE("Cannot load the image " + path + " as " + limit.what + ": " + error);
            return nullptr;
        }
        auto graphic = PxGraphic::fromBitmapData(bitmap, false, key);
        if (!graphic) return nullptr;
        graphic->persist = true;
        // Noted only after the graphic exists. destroyLoadedImages and clearUnusedImages walk
        // these keys, so a graphic missing here would not be dropped by them.
        customImagesLoaded->set(key, true);
    }
    // Read back from the cache so that new and earlier graphics leave by the same way.
    return PxG::bitmap().get(key);
}

PxGraphicAsset Paths::image(const std::string& key, const Library& library, ImageKind kind) {
    if (auto graphic = addCustomGraphic(key, kind)) return PxGraphicAsset(graphic);
    // Only an id is returned here; nothing has been loaded yet.
    return PxGraphicAsset(getPath("images/" + key + ".png", "IMAGE", library));
}

// Loads each file once and then shares the same object. A failure is traced but not remembered, so
// a repaired file works at the next request.
std::shared_ptr<platform::Sound> Paths::cachedSound(const std::string& f) {
    auto it = customSoundsLoaded.find(f);
    if (it != customSoundsLoaded.end()) return it->second;
    std::string error;
    auto sound = platform::Sound::fromFile(f, &error);
    if (!sound) {
        RT_TRACE("Cannot load the sound " + f + ": " + error);
        return nullptr;
    }
    customSoundsLoaded.emplace(f, sound);
    return sound;
}

// The source holds either a loaded mod sound or an asset key. CoolUtil::precacheSound relies on
// this: no key tells it that the sound is already cached. A mod file that fails to load falls
// through to the built-in sound.
PxSoundSource Paths::sound(const std::string& key, const Library& library) {
    const std::string f = modsSounds(key);
    if (isFile(f))
        if (auto s = cachedSound(f)) return PxSoundSource(s);
    return PxSoundSource(getPath("sounds/" + key + "." + SOUND_EXT, "SOUND", library));
}

PxSoundSource Paths::soundRandom(const std::string& key, int32_t min, int32_t max, const Library& library) {
    // The number drawn is appended to the key, so "miss" may become "miss2"; files must exist for
    // each number in the range.
    return sound(key + std::to_string(PxG::random->int_(min, max)), library);
}

PxSoundSource Paths::music(const std::string& key, const Library& library) {
    const std::string f = modsMusic(key);
    if (isFile(f))
        if (auto s = cachedSound(f)) return PxSoundSource(s);
    return PxSoundSource(getPath("music/" + key + "." + SOUND_EXT, "MUSIC", library));
}

// An absent file gives null without a trace, since a song need not come from a mod.
std::shared_ptr<platform::Sound> Paths::returnSongFile(const std::string& f) { return isFile(f) ? cachedSound(f) : nullptr; }

namespace {
// For "Boss Fight" and "Inst" this tries "songs/boss-fight/Inst.ogg" among the mods, then gives
// the id "songs:assets/songs/boss-fight/Inst.ogg" without testing it. The track name keeps its
// capital letter.
PxSoundSource songTrack(const std::string& song, const std::string& track) {
    const std::string name = Paths::formatToSongPath(song);
    if (auto s = Paths::returnSongFile(Paths::modsSongs(name + "/" + track))) return PxSoundSource(s);
    return PxSoundSource("songs:assets/songs/" + name + "/" + track + "." + Paths::SOUND_EXT);
}
}  // namespace

PxSoundSource Paths::inst(const std::string& song) { return songTrack(song, "Inst"); }
PxSoundSource Paths::voices(const std::string& song) { return songTrack(song, "Voices"); }

std::string Paths::font(const std::string& key) {
    const std::string f = modsFont(key);
    // The built-in path is returned untested, so a font found in neither place shows up only when
    // it is used.
    return FileSystem::exists(f) ? f : "assets/fonts/" + key;
}

std::string Paths::video(const std::string& key) {
    const std::string f = modsVideo(key);
    return FileSystem::exists(f) ? f : "assets/videos/" + key + "." + VIDEO_EXT;
}

std::shared_ptr<PxAtlasFrames> Paths::atlas(const std::string& key, const Library& library, const std::string& ext,
                                            ImageKind kind) {
    // Image and description are looked up separately, so a mod may replace just one of them and
    // use the built-in other. They have to match, because the description's frames refer to places
    // in the image.
    PxGraphicAsset graphic(addCustomGraphic(key, kind));
    const std::string modDescription = modFolders("images/" + key + "." + ext);
    const bool fromMod = isFile(modDescription);
    if (!graphic.graphic) graphic = PxGraphicAsset(getPath("images/" + key + ".png", "IMAGE", library));
    PxAtlasFrames::Description description;
    // From a mod the description is the file's text; otherwise it is an asset id. Sparrow is also
    // given the mod file's path below.
    if (fromMod) description = readFile(modDescription);
    else description = getPath("images/" + key + "." + ext, "TEXT", library);
    try {
        // Any extension other than "xml" is read as a sprite sheet packer file.
        return ext == "xml" ? PxAtlasFrames::fromSparrow(graphic, description, fromMod ? std::optional(modDescription) : std::nullopt)
                            : PxAtlasFrames::fromSpriteSheetPacker(graphic, description);
    } catch (const rt::Error& e) {
        // A broken atlas is traced and ends as null, which callers must check before using the
        // frames.
        RT_TRACE("Cannot read the atlas of " + key + ": " + e.what());
        return nullptr;
    }
}

std::shared_ptr<PxAtlasFrames> Paths::getSparrowAtlas(const std::string& key, const Library& library) { return atlas(key, library, "xml"); }
std::shared_ptr<PxAtlasFrames> Paths::getPackerAtlas(const std::string& key, const Library& library) { return atlas(key, library, "txt"); }
std::shared_ptr<PxAtlasFrames> Paths::characterAtlas(const std::string& key, bool packer) {
    // Character art is loaded under the limit for sheets instead of the default kind's.
    return atlas(key, std::nullopt, packer ? "txt" : "xml", ImageKind::Sheet);
}

// Looks in mods/, then in assets/ on the disk, then among the asset ids through getPath. The
// active mod's folder is not searched, so its name must be part of the key. No value means nothing
// was found or the read failed.
std::optional<std::string> Paths::getTextFromFile(const std::string& key, bool skipMods) {
    if (!skipMods && isFile("mods/" + key)) return readFile("mods/" + key);
    if (isFile("assets/" + key)) return readFile("assets/" + key);
    const std::string id = getPath(key, "TEXT");
    return platform::Assets::exists(id) ? platform::Assets::getText(id) : std::nullopt;
}

bool Paths::fileExists(const std::string& key, const std::string& type, bool, const Library&) {
    // Folders count as existing here, unlike in the loaders, which insist on a file.
    if (FileSystem::exists(modFolders(key)) || FileSystem::exists("mods/" + key)) return true;
    return platform::Assets::exists(getPath(key, type));
}

bool Paths::imageExists(const std::string& key) { return fileExists("images/" + key + ".png", "IMAGE"); }

// Lower case because the name becomes a library id and part of a path in getPath.
void Paths::setCurrentLevel(const std::string& name) { currentLevel = rt::str::toLowerCase(name); }

void Paths::destroyLoadedImages(bool force) {
    // With force the images go even when the setting asks to keep them.
    if (!force && ClientPrefs::imagesPersist) return;
    for (const std::string& key : customImagesLoaded->keys()) {
        // Destroyed and dropped from the cache; a sprite still holding it keeps a valid (emptied) object.
        if (PxG::bitmap().get(key)) PxG::bitmap().removeByKey(key);
    }
    // Cleared after the loop, which needs the keys; the next request loads the images again.
    customImagesLoaded->clear();
}

void Paths::clearUnusedImages() {
    if (ClientPrefs::imagesPersist) return;
    // Entries are removed while the loop runs, so keys() has to be a list of its own and not a
    // view of the map.
    for (const std::string& key : customImagesLoaded->keys()) {
        const auto graphic = PxG::bitmap().get(key);
        // A graphic still in use keeps its key, so a later call can drop it once it is free.
        if (graphic && graphic->get_useCount() > 0) continue;
        if (graphic) PxG::bitmap().removeByKey(key);
        // Reached also when the cache has already let the graphic go, which clears out the stale
        // key.
        customImagesLoaded->remove(key);
    }
}

// Registers what scripts can reach by name. Lambdas stand in where the C++ signature has an image
// kind or returns a source type; image limits there are those of the default kind.
void Paths::describe(rt::ClassBuilder<Paths>& c) {
    c.name("Paths").parent<rt::Object>();
    c.staticField("customImagesLoaded", &customImagesLoaded);
    c.staticField("ignoreModFolders", &ignoreModFolders);
    // Scripts write it by name: only the name of a folder of mods/ is taken.
    c.staticProperty("currentModDirectory", [] { return currentModDirectory; },
                     [](const std::string& name) { setCurrentModDirectory(name); });
    c.staticField("currentLevel", &currentLevel);
    c.staticFunction("getPath", &getPath);
    c.staticFunction("getLibraryPath", &getLibraryPath);
    c.staticFunction("getLibraryPathForce", &getLibraryPathForce);
    c.staticFunction("getPreloadPath", &getPreloadPath);
    c.staticFunction("file", &file);
    c.staticFunction("txt", &txt);
    c.staticFunction("xml", &xml);
    c.staticFunction("json", &json);
    c.staticFunction("lua", &lua);
    c.staticFunction("formatToSongPath", &formatToSongPath);
    c.staticFunction("mods", &mods);
    c.staticFunction("modFolders", &modFolders);
    c.staticFunction("modsFont", &modsFont);
    c.staticFunction("modsJson", &modsJson);
    c.staticFunction("modsMusic", &modsMusic);
    c.staticFunction("modsSounds", &modsSounds);
    c.staticFunction("modsSongs", &modsSongs);
    c.staticFunction("modsVideo", &modsVideo);
    c.staticFunction("modsImages", &modsImages);
    c.staticFunction("modsXml", &modsXml);
    c.staticFunction("modsTxt", &modsTxt);
    c.staticFunction("getModDirectories", &getModDirectories);
    c.staticFunction("addCustomGraphic", [](const std::string& key) { return addCustomGraphic(key); });
    c.staticFunction("image", [](const std::string& key, const Library& library) {
        // A script gets the graphic itself for a mod image and the asset id as a string for a
        // built-in one, so it must be ready for both.
        PxGraphicAsset a = image(key, library);
        return a.graphic ? rt::Dynamic(a.graphic) : rt::Dynamic(a.key.value_or(""));
    });
    c.staticFunction("font", &font);
    c.staticFunction("video", &video);
    c.staticFunction("getSparrowAtlas", &getSparrowAtlas);
    c.staticFunction("getPackerAtlas", &getPackerAtlas);
    c.staticFunction("getTextFromFile", &getTextFromFile);
    c.staticFunction("fileExists", &fileExists);
    c.staticFunction("isSafeKey", &isSafeKey);
    c.staticFunction("setCurrentLevel", &setCurrentLevel);
    c.staticFunction("destroyLoadedImages", &destroyLoadedImages);
    c.staticFunction("clearUnusedImages", &clearUnusedImages);
}
