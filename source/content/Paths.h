#pragma once
// The asset path resolver: turns keys into files of the mods tree (the active mod folder first,
// then the mods root) or into ids of the asset libraries (the current level's library, then
// "shared", then the preload folder), and loads mod images and sounds from disk once.

#include "engine/graphics/PxGraphicAsset.h"
#include "engine/sound/PxSound.h"
#include "runtime/Containers.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxAtlasFrames;
namespace platform { class Sound; }

class Paths : public rt::Object {
    RT_CLASS(Paths)

public:
    using Library = std::optional<std::string>;
    Paths() = delete;

    static const std::string SOUND_EXT;
    static const std::string VIDEO_EXT;
    static std::shared_ptr<rt::StringMap> customImagesLoaded;
    // File path -> loaded sound.
    static std::unordered_map<std::string, std::shared_ptr<platform::Sound>> customSoundsLoaded;
    static std::vector<std::string> ignoreModFolders;
    static std::string currentModDirectory;
    static std::optional<std::string> currentLevel;

    static std::string getPath(const std::string& file, const std::string& type, const Library& library = std::nullopt);
    static std::string getLibraryPath(const std::string& file, const std::string& library = "preload");
    static std::string getLibraryPathForce(const std::string& file, const std::string& library);
    static std::string getPreloadPath(const std::string& file = "");
    static std::string file(const std::string& file, const std::string& type = "TEXT", const Library& library = std::nullopt);
    static std::string txt(const std::string& key, const Library& library = std::nullopt);
    static std::string xml(const std::string& key, const Library& library = std::nullopt);
    static std::string json(const std::string& key, const Library& library = std::nullopt);
    static std::string lua(const std::string& key, const Library& library = std::nullopt);
    static std::string formatToSongPath(const std::string& path);

    static std::string mods(const std::string& key = "");
    static std::string modFolders(const std::string& key);
    static std::string modsFont(const std::string& key);
    static std::string modsJson(const std::string& key);
    static std::string modsMusic(const std::string& key);
    static std::string modsSounds(const std::string& key);
    static std::string modsSongs(const std::string& key);
    static std::string modsVideo(const std::string& key);
    static std::string modsImages(const std::string& key);
    static std::string modsXml(const std::string& key);
    static std::string modsTxt(const std::string& key);
    static std::vector<std::string> getModDirectories();
    // The active mod folder: "" or the name of a folder of mods/; anything else is refused with a
    // trace and the folder stays as it was.
    static bool setCurrentModDirectory(const std::string& name);

    // What a mod image is for: each kind has its size limit, past which the image is refused
    // from its header (with a trace naming the file) rather than decoded.
    enum class ImageKind { Layer, Sheet, Icon };
    struct ImageLimit {
        const char* what;
        int side;
        int64_t pixels;
    };
    static ImageLimit imageLimit(ImageKind kind);

    // A loaded mod graphic, or the asset id of the PNG. Mod images are held to the limit of their
    // kind (a stage layer's unless said otherwise).
    static PxGraphicAsset image(const std::string& key, const Library& library = std::nullopt,
                                ImageKind kind = ImageKind::Layer);
    static std::shared_ptr<PxGraphic> addCustomGraphic(const std::string& key, ImageKind kind = ImageKind::Layer);
    // A loaded mod sound, or the asset id.
    static PxSoundSource sound(const std::string& key, const Library& library = std::nullopt);
    static PxSoundSource soundRandom(const std::string& key, int32_t min, int32_t max, const Library& library = std::nullopt);
    static PxSoundSource music(const std::string& key, const Library& library = std::nullopt);
    static PxSoundSource inst(const std::string& song);
    static PxSoundSource voices(const std::string& song);
    static std::shared_ptr<platform::Sound> returnSongFile(const std::string& file);
    static std::string font(const std::string& key);
    static std::string video(const std::string& key);
    static std::shared_ptr<PxAtlasFrames> getSparrowAtlas(const std::string& key, const Library& library = std::nullopt);
    static std::shared_ptr<PxAtlasFrames> getPackerAtlas(const std::string& key, const Library& library = std::nullopt);
    // A character's sheet: a Packer atlas when `packer`, else Sparrow.
    static std::shared_ptr<PxAtlasFrames> characterAtlas(const std::string& key, bool packer);
    static std::optional<std::string> getTextFromFile(const std::string& key, bool skipMods = false);
    static bool fileExists(const std::string& key, const std::string& type, bool skipMods = false,
                           const Library& library = std::nullopt);
    // Whether "images/KEY.png" is in the mods or the assets.
    static bool imageExists(const std::string& key);

    static void setCurrentLevel(const std::string& name);
    static void destroyLoadedImages(bool force = false);
    // Drops the loaded mod images no sprite uses any more (unless the player keeps cached data),
    // so what one song loaded from the mods folders goes with it.
    static void clearUnusedImages();

    // A mod or week name from a list file: one path component, nothing that climbs or roots.
    static bool isSafeName(const std::string& name);
    // A key from mod data joined below a folder: relative, and no ".." part, so the file stays
    // inside the assets and mods trees.
    static bool isSafeKey(const std::string& key);
    // The JSON object of a data file's text; throws rt::Error naming the kind and the file when the
    // text does not parse or holds no object.
    static rt::Dynamic parseJsonObject(const std::string& text, const std::string& kind, const std::string& path);
    // The whole text of a disk file; none when it cannot be read.
    static std::optional<std::string> readFile(const std::string& path);
    // Empties the caches and the active folder and level (a new run).
    static void reset();

private:
    static std::shared_ptr<platform::Sound> cachedSound(const std::string& file);
    static std::shared_ptr<PxAtlasFrames> atlas(const std::string& key, const Library& library, const std::string& ext,
                                                ImageKind kind = ImageKind::Layer);
};
