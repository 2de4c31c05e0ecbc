/*
 * Checks how asset names turn into paths, text, sounds and images when a mods tree, the plain
 * assets tree and registered libraries can all answer. The tests write small files into the
 * fixture's scratch directory, set the active level or mod folder on Paths, and compare the path,
 * content or graphic that comes back. Paths, the asset registry and the bitmap cache are global,
 * so the fixture empties the registry and the cache after a test. Refusals are read from the
 * traces the scratch directory collects, which is why several tests clear them before the call
 * under check.
 */
#include "tests/source/GameTestSupport.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/image/Png.h"
#include "platform/media/Sound.h"
#include "platform/utils/Assets.h"
#include "source/play/PlayState.h"
#include "tests/support/OggWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using gametest::GameTest;

// A library "name" whose assets are the given ids (files need not exist for lookups by id).
void registerLibrary(const std::string& name, std::initializer_list<std::pair<const char*, platform::AssetType>> ids) {
    // The id doubles as the file path, so a hit comes back from getPath as the library name, a
    // colon and this same id.
    auto lib = std::make_shared<platform::AssetLibrary>(name, "./");
    for (const auto& [id, type] : ids) lib->add(platform::AssetInfo{id, id, type});
    platform::Assets::registerLibrary(name, lib);
}

struct PathsTest : GameTest {
    void TearDown() override {
        // A library left registered would answer getPath in the next test, and a cached graphic
        // would be handed out instead of the file that test writes.
        platform::Assets::reset();
        PxG::bitmap().reset();
        GameTest::TearDown();
    }
};

TEST_F(PathsTest, GetPathTriesTheLevelThenSharedThenThePreloadFolder) {
    using platform::AssetType;
    // both.png is in the two libraries, so the answer shows which is searched first; the "only"
    // files show the fallback and that the search does not reach a library that is neither the
    // level's nor shared.
    registerLibrary("week2", {{"assets/week2/images/onlyWeek.png", AssetType::IMAGE},
                              {"assets/week2/images/both.png", AssetType::IMAGE}});
    registerLibrary("shared", {{"assets/shared/images/both.png", AssetType::IMAGE},
                               {"assets/shared/images/onlyShared.png", AssetType::IMAGE},
                               {"assets/shared/data/notes.txt", AssetType::TEXT}});
    // An empty library lets getPath search; a named one settles the place without a search.
    struct Case {
        std::optional<std::string> level;
        std::string file, type;
        std::optional<std::string> library;
        std::string expected;
    };
    // With level week2, onlyShared.png misses in week2 and is found in shared, while nowhere.png
    // misses in both and gets the bare assets/ path without a library prefix. Without a level even
    // shared is not asked, so both.png becomes assets/images/both.png. The names "preload" and
    // "default" both mean that bare folder.
    const Case cases[] = {
        {"week2", "images/both.png", "IMAGE", {}, "week2:assets/week2/images/both.png"},
        {"week2", "images/onlyShared.png", "IMAGE", {}, "shared:assets/shared/images/onlyShared.png"},
        {"week2", "images/nowhere.png", "IMAGE", {}, "assets/images/nowhere.png"},
        {"week2", "images/both.png", "TEXT", {}, "assets/images/both.png"},  // the type must match
        {"shared", "images/onlyWeek.png", "IMAGE", {}, "assets/images/onlyWeek.png"},
        {"shared", "images/both.png", "IMAGE", {}, "shared:assets/shared/images/both.png"},
        {{}, "images/both.png", "IMAGE", {}, "assets/images/both.png"},
        {"week2", "x.png", "IMAGE", "shared", "shared:assets/shared/x.png"},  // no existence check
        {"week2", "x.png", "IMAGE", "preload", "assets/x.png"},
        {"week2", "x.png", "IMAGE", "default", "assets/x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " at " + c.level.value_or("no level"));
        Paths::currentLevel = c.level;
        EXPECT_EQ(Paths::getPath(c.file, c.type, c.library), c.expected);
    }
    Paths::currentLevel = "week2";
    // txt adds the data/ folder and the .txt ending and then searches as TEXT, so the file in
    // shared is found although the level is week2. chart.json is registered nowhere and falls to
    // assets/.
    EXPECT_EQ(Paths::txt("notes"), "shared:assets/shared/data/notes.txt");
    EXPECT_EQ(Paths::json("chart"), "assets/data/chart.json");
}

TEST_F(PathsTest, ModFilesComeFromTheActiveFolderThenTheModsRoot) {
    // The files are empty because these lookups test for existence and do not read the content.
    dir.write("mods/mymod/images/x.png", "");
    dir.write("mods/images/y.png", "");
    dir.write("mods/fonts/vcr.ttf", "");
    struct Case {
        std::string modDir, key, expected;
    };
    // The mods root is the last answer and is given without an existence check: missing.png exists
    // nowhere, yet its root path is returned. The same holds for x.png when no folder, or a folder
    // that lacks it, is active.
    const Case cases[] = {
        {"mymod", "images/x.png", "mods/mymod/images/x.png"},
        {"mymod", "images/y.png", "mods/images/y.png"},
        {"mymod", "images/missing.png", "mods/images/missing.png"},
        {"", "images/x.png", "mods/images/x.png"},
        {"other", "images/x.png", "mods/images/x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modDir + " " + c.key);
        Paths::currentModDirectory = c.modDir;
        EXPECT_EQ(Paths::modFolders(c.key), c.expected);
    }
    Paths::currentModDirectory = "mymod";
    EXPECT_EQ(Paths::modsImages("x"), "mods/mymod/images/x.png");
    // The active folder mymod has no fonts, so the font comes from the mods root; pixel.otf is in
    // neither place and falls through to assets.
    EXPECT_EQ(Paths::font("vcr.ttf"), "mods/fonts/vcr.ttf");
    EXPECT_EQ(Paths::font("pixel.otf"), "assets/fonts/pixel.otf");
    EXPECT_EQ(Paths::video("intro"), "assets/videos/intro.mp4");
}

TEST_F(PathsTest, ScriptsCanSetOnlyAFolderOfModsAsTheActiveOne) {
    dir.mkdir("mods/mymod");
    // This folder really exists, so a joined path of mods/../elsewhere/images would be found if
    // the name were let through; the refusals below cannot be explained by a missing target.
    dir.mkdir("elsewhere/images");
    dir.write("mods/plain.txt", "");
    const rt::Dynamic paths(rt::resolveClass("Paths"));
    // Setting the field through the runtime class runs the check, unlike the plain C++ assignment
    // further down. A valid name goes in first so that a refused one shows as an unchanged value.
    paths.setField("currentModDirectory", "mymod");
    for (const char* refused : {"../../../../elsewhere", "../elsewhere", "mymod/images", "/tmp", ".", "..",
                                "missing", "plain.txt", "my\\mod"}) {
        // Cleared per name, so the trace found below belongs to this refusal.
        dir.traces.clear();
        paths.setField("currentModDirectory", refused);
        EXPECT_EQ(Paths::currentModDirectory, "mymod") << refused;
        EXPECT_TRUE(dir.traced({"Refused \"" + std::string(refused) + "\" as the active mod folder"})) << refused;
    }
    EXPECT_EQ(paths.field("currentModDirectory"), rt::Dynamic("mymod"));
    // The empty name is accepted and means that no mod folder is active.
    paths.setField("currentModDirectory", "");
    EXPECT_EQ(Paths::currentModDirectory, "");
    // A value set in code is still checked where it is joined.
    Paths::currentModDirectory = "../elsewhere";
    EXPECT_EQ(Paths::modFolders("images"), "mods/images");
}

TEST_F(PathsTest, LinksThatLeaveTheTreesAreNotRead) {
    dir.write("outside/secret.txt", "secret");
    // A valid one-pixel PNG, so the null graphic below comes from the refused link and not from a
    // failed decode.
    const uint32_t pixel = 0xFF00FF00u;
    const std::vector<uint8_t> png = platform::encodePng(&pixel, 1, 1);
    dir.write("outside/secret.png", std::string(png.begin(), png.end()));
    dir.mkdir("mods/mymod/images");
    dir.mkdir("mods/data");
    // A relative link target counts from the folder that holds the link: from mods/data two steps
    // up reach the scratch root, from mods/mymod/images it takes three.
    std::filesystem::create_symlink("../../outside/secret.txt", dir.root() + "/mods/data/leak.txt");
    std::filesystem::create_symlink("../../../outside/secret.png", dir.root() + "/mods/mymod/images/leak.png");
    std::filesystem::create_symlink("../outside", dir.root() + "/mods/linked");
    Paths::currentModDirectory = "mymod";
    EXPECT_EQ(Paths::getTextFromFile("data/leak.txt"), std::nullopt);
    EXPECT_TRUE(dir.traced({"mods/data/leak.txt", "leads outside"}));
    // Here the file itself is no link, but a folder on its path is, so the whole path has to be
    // resolved before the decision.
    EXPECT_EQ(Paths::readFile("mods/linked/secret.txt"), std::nullopt);
    EXPECT_TRUE(dir.traced({"mods/linked/secret.txt", "leads outside"}));
    EXPECT_EQ(Paths::image("leak").graphic, nullptr);
    EXPECT_TRUE(dir.traced({"mods/mymod/images/leak.png", "leads outside"}));
    // A folder of mods/ that is a link out of the tree is not a mod folder either.
    EXPECT_FALSE(Paths::setCurrentModDirectory("linked"));
    // The same file reached inside the trees is read.
    dir.write("mods/data/real.txt", "real");
    // The target is beside the link and stays under mods/, so being a link is not in itself a
    // reason for refusal.
    std::filesystem::create_symlink("real.txt", dir.root() + "/mods/data/alias.txt");
    EXPECT_EQ(Paths::getTextFromFile("data/alias.txt"), "real");
}

TEST_F(PathsTest, InstrumentalsThatDoNotDecodeGiveNoPlayableTrackAndTheSongNamesTheFile) {
    testsupport::OggOptions o;
    // Encoding no samples gives a stream with nothing to play.
    const std::vector<uint8_t> headerOnly = testsupport::encodeOgg({}, o);
    ASSERT_FALSE(headerOnly.empty());
    std::string random(4096, '\0');
    // A fixed seed gives the same bytes on each run. The top byte is taken because the low bits of
    // such a generator repeat after short periods.
    uint32_t seed = 12345;
    for (char& c : random) c = char((seed = seed * 1103515245u + 12345u) >> 24);
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {{"headers only", std::string(headerOnly.begin(), headerOnly.end())},
                          {"random bytes", random},
                          {"empty", ""}};
    PlayState::SONG = rt::Dynamic(rt::makeRecord({{"song", "My Song"}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, so a sound kept from the previous case would hide the new
        // bytes.
        Paths::customSoundsLoaded.clear();
        dir.write("mods/songs/my-song/Inst.ogg", c.bytes);
        // What the song start gets: no sound, or one without length, either way the silent road.
        const PxSoundSource inst = Paths::inst("My Song");
        EXPECT_FALSE(inst.sound && inst.sound->get_length() > 0);
        // Clearing after inst() means the message has to come from playSilently itself.
        dir.clearTraces();
        auto play = std::make_shared<PlayState>();
        play->playSilently();
        EXPECT_TRUE(dir.traced({"The instrumental \"mods/songs/my-song/Inst.ogg\" of \"My Song\" cannot be played"}));
        EXPECT_DOUBLE_EQ(play->songLength, 0);
    }
}

TEST_F(PathsTest, TextComesFromTheModsRootThenAssetsThenTheLibraries) {
    dir.write("mods/data/a.txt", "mod a");
    dir.write("mods/mymod/data/b.txt", "active folder b");
    dir.write("assets/data/a.txt", "asset a");
    dir.write("assets/data/b.txt", "asset b");
    dir.write("assets/shared/data/c.txt", "shared c");
    auto shared = std::make_shared<platform::AssetLibrary>("shared", "./");
    // The file also exists on disk, since here the text is read and not just looked up by id.
    shared->add(platform::AssetInfo{"assets/shared/data/c.txt", "assets/shared/data/c.txt", platform::AssetType::TEXT});
    platform::Assets::registerLibrary("shared", shared);
    Paths::currentModDirectory = "mymod";
    Paths::currentLevel = "shared";
    EXPECT_EQ(Paths::getTextFromFile("data/a.txt"), "mod a");
    // The second argument skips the mods tree, so the asset copy of the same name is returned.
    EXPECT_EQ(Paths::getTextFromFile("data/a.txt", true), "asset a");
    EXPECT_EQ(Paths::getTextFromFile("data/b.txt"), "asset b") << "only the mods root is read, not the active folder";
    EXPECT_EQ(Paths::getTextFromFile("data/c.txt"), "shared c");
    EXPECT_EQ(Paths::getTextFromFile("data/none.txt"), std::nullopt);

    EXPECT_TRUE(Paths::fileExists("data/b.txt", "TEXT"));
    EXPECT_TRUE(Paths::fileExists("data/c.txt", "TEXT"));
    EXPECT_FALSE(Paths::fileExists("data/none.txt", "TEXT"));
}

TEST_F(PathsTest, WithoutAModsTreeEverythingFallsBackToAssets) {
    EXPECT_TRUE(Paths::getModDirectories().empty());
    EXPECT_EQ(Paths::modFolders("images/x.png"), "mods/images/x.png");
    // None of these files exist; the key still tells which path was chosen. Song names become
    // folder names, and songs carry the "songs:" prefix although no such library is registered.
    EXPECT_EQ(Paths::image("menuBG").key, "assets/images/menuBG.png");
    EXPECT_EQ(Paths::sound("scrollMenu").key, "assets/sounds/scrollMenu.ogg");
    EXPECT_EQ(Paths::music("freakyMenu").key, "assets/music/freakyMenu.ogg");
    EXPECT_EQ(Paths::inst("My Song").key, "songs:assets/songs/my-song/Inst.ogg");
    EXPECT_EQ(Paths::voices("My Song").key, "songs:assets/songs/my-song/Voices.ogg");
    EXPECT_EQ(Paths::getSparrowAtlas("missing"), nullptr);
}

TEST_F(PathsTest, ModDirectoriesSkipContentFoldersAndFiles) {
    // images and weeks are names of content folders, and readme.txt is not a folder, so mymod
    // alone is left.
    dir.mkdir("mods/images");
    dir.mkdir("mods/weeks");
    dir.mkdir("mods/mymod");
    dir.write("mods/readme.txt", "");
    EXPECT_EQ(Paths::getModDirectories(), std::vector<std::string>{"mymod"});
}

TEST_F(PathsTest, ModImagesLoadOnceAndStayUntilDestroyed) {
    const uint32_t pixels[4] = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF};
    const auto png = platform::encodePng(pixels, 2, 2);
    dir.write("mods/images/menuBG.png", std::string(png.begin(), png.end()));
    auto first = Paths::image("menuBG");
    ASSERT_TRUE(first.graphic);
    EXPECT_TRUE(first.graphic->persist);
    // The file is removed and written anew, so getting the same graphic back shows that it was not
    // loaded a second time.
    std::filesystem::remove(dir.root() + "/mods/images/menuBG.png");
    dir.write("mods/images/menuBG.png", std::string(png.begin(), png.end()));
    EXPECT_EQ(Paths::image("menuBG").graphic, first.graphic) << "the second call uses the cache";

    // With this preference set, the plain call keeps the graphic; passing true overrides the
    // preference and empties both the bitmap cache and the list of loaded mod images.
    ClientPrefs::imagesPersist = true;
    Paths::destroyLoadedImages();
    EXPECT_EQ(PxG::bitmap().get("menuBG"), first.graphic);
    Paths::destroyLoadedImages(true);
    EXPECT_EQ(PxG::bitmap().get("menuBG"), nullptr);
    EXPECT_EQ(Paths::customImagesLoaded->size(), 0u);
}

// Mod images no sprite uses any more are dropped (a song's go with it); one still drawn stays, and
// so does everything while the player keeps cached data. A dropped image loads again when asked.
TEST_F(PathsTest, UnusedModImagesAreDroppedAndLoadAgain) {
    const uint32_t pixels[4] = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF};
    const auto png = platform::encodePng(pixels, 2, 2);
    for (const char* name : {"stageBack", "hudIcon"})
        dir.write(std::string("mods/images/") + name + ".png", std::string(png.begin(), png.end()));
    const auto back = Paths::image("stageBack").graphic;
    const auto icon = Paths::image("hudIcon").graphic;
    ASSERT_TRUE(back && icon);
    // The sprite is what counts as use: the variable back also still refers to its graphic, yet
    // that one is dropped below. The sprite has to live until the last check on hudIcon.
    const auto drawn = std::make_shared<PxSprite>();
    drawn->loadGraphic(PxGraphicAsset(icon));

    ClientPrefs::imagesPersist = true;
    Paths::clearUnusedImages();
    EXPECT_EQ(PxG::bitmap().get("stageBack"), back) << "kept while the player keeps cached data";
    ClientPrefs::imagesPersist = false;
    Paths::clearUnusedImages();
    EXPECT_EQ(PxG::bitmap().get("stageBack"), nullptr);
    EXPECT_FALSE(Paths::customImagesLoaded->exists("stageBack"));
    EXPECT_EQ(PxG::bitmap().get("hudIcon"), icon) << "a sprite still draws it";
    EXPECT_TRUE(Paths::customImagesLoaded->exists("hudIcon"));

    // The width of 2 shows that the new graphic was decoded from the file again.
    const auto again = Paths::image("stageBack").graphic;
    ASSERT_TRUE(again);
    EXPECT_NE(again, back);
    EXPECT_EQ(again->width, 2);
    EXPECT_EQ(PxG::bitmap().get("stageBack"), again);
}

TEST_F(PathsTest, NamesAndLevels) {
    EXPECT_EQ(Paths::formatToSongPath("My Song"), "my-song");
    // Two spaces give two hyphens; runs are not collapsed.
    EXPECT_EQ(Paths::formatToSongPath("Two  Spaces"), "two--spaces");
    Paths::setCurrentLevel("Week3");
    EXPECT_EQ(Paths::currentLevel, "week3");
    // A name is usable when it is a single path component: separators of either kind, the empty
    // name and the dot names fail, while a dot inside a name passes.
    for (const char* bad : {"", ".", "..", "a/b", "..\\x", "/abs"}) EXPECT_FALSE(Paths::isSafeName(bad)) << bad;
    for (const char* good : {"mymod", "My Mod", "mod.v2"}) EXPECT_TRUE(Paths::isSafeName(good)) << good;
}

}  // namespace
