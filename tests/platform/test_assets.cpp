// Asset libraries from manifests: ids with and without a library, kinds, listing, refusals,
// loading with progress, the start-up queue and the cache.
#include "platform/display/BitmapData.h"
#include "platform/media/Sound.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "platform/system/Process.h"
#include "platform/text/Font.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"
#include "runtime/Trace.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

const std::string kRoot = std::string(KELVOR_TEST_DATA) + "/assets";

// Decoders that make placeholder objects and count what they were asked to decode.
struct AssetsTest : ::testing::Test {
    // The decoders are shared by the whole program, so the ones found at the start are kept here
    // and put back in TearDown().
    AssetDecoders saved;
    std::map<std::string, int> decoded;  // path -> times
    std::vector<std::string> traces;
    rt::TraceSink oldSink;

    // Starts from no libraries, then swaps in the counting decoders and a trace sink that collects
    // lines. Both capture the fixture, so TearDown() has to remove them before it is destroyed.
    void SetUp() override {
        Assets::reset();
        saved = AssetLibrary::decoders();
        auto count = [this](const std::string& path) { ++decoded[path]; };
        AssetLibrary::decoders().image = [count](const std::string& p, std::string* e) -> std::shared_ptr<BitmapData> {
            count(p);
            // The comma expression stores the message first and then returns null, so `e` has to
            // point to a string whenever the file is missing.
            if (!FileSystem::isFile(p)) return *e = "missing file", nullptr;
            return BitmapData::create(2, 2);
        };
        AssetLibrary::decoders().audio = [count](const std::string& p, bool, std::string* e) -> std::shared_ptr<Sound> {
            count(p);
            if (!FileSystem::isFile(p)) return *e = "missing file", nullptr;
            return std::make_shared<Sound>();
        };
        AssetLibrary::decoders().font = [count](const std::string& p, std::string* e) -> std::shared_ptr<Font> {
            count(p);
            if (!FileSystem::isFile(p)) return *e = "missing file", nullptr;
            return std::make_shared<Font>("Pixel", FontStyle::REGULAR, FontType::EMBEDDED, p);
        };
        oldSink = rt::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    }
    void TearDown() override {
        rt::setTraceSink(oldSink);
        AssetLibrary::decoders() = saved;
        Assets::reset();
    }
    // An ASSERT in a helper returns from the helper alone. After a failed load the calling test
    // carries on, and its own checks fail as well.
    void loadFixtureLibraries() {
        Assets::libraryPaths()["default"] = kRoot + "/manifest/default.json";
        Assets::libraryPaths()["shared"] = kRoot + "/manifest/shared.json";
        ASSERT_NE(Assets::loadLibrary("default"), nullptr);
        ASSERT_NE(Assets::loadLibrary("shared"), nullptr);
    }
    // Looks for a part of a line, so tests need not repeat the whole message.
    bool traced(const std::string& part) const {
        for (const auto& t : traces)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST(AssetIds, LibraryPrefix) {
    struct Case { const char* id; const char* library; const char* path; };
    // The first colon ends the library name, so "a:b:c" is "b:c" in library "a". Without a colon
    // the library is "default", but a leading colon gives an empty name, not the default.
    const Case cases[] = {
        {"assets/images/a.png", "default", "assets/images/a.png"},
        {"shared:assets/shared/images/a.png", "shared", "assets/shared/images/a.png"},
        {"songs:assets/songs/x/Inst.ogg", "songs", "assets/songs/x/Inst.ogg"},
        {"default:a.txt", "default", "a.txt"},
        {"a:b:c", "a", "b:c"},
        {":x", "", "x"},
        {"", "default", ""},
    };
    for (const auto& c : cases) {
        AssetId id = AssetId::parse(c.id);
        EXPECT_EQ(id.library, c.library) << c.id;
        EXPECT_EQ(id.path, c.path) << c.id;
    }
}

TEST(AssetTypes, NamesAndMatching) {
    // Each type has to survive being turned into its name and back, which manifests depend on when
    // they are written and read again.
    for (auto t : {AssetType::BINARY, AssetType::FONT, AssetType::IMAGE, AssetType::MANIFEST, AssetType::MOVIE_CLIP,
                   AssetType::MUSIC, AssetType::SOUND, AssetType::TEMPLATE, AssetType::TEXT})
        EXPECT_EQ(parseAssetType(assetTypeName(t)), t);
    // Type names are matched with their case, unlike file extensions: "a.PNG" below still counts
    // as an image.
    EXPECT_EQ(parseAssetType("image"), std::nullopt);
    EXPECT_EQ(assetTypeForPath("assets/images/a.PNG"), AssetType::IMAGE);
    // The extension alone does not settle .ogg files: the one under songs is music and the one
    // under sounds is a sound.
    EXPECT_EQ(assetTypeForPath("assets/songs/x/Inst.ogg"), AssetType::MUSIC);
    EXPECT_EQ(assetTypeForPath("assets/sounds/scroll.ogg"), AssetType::SOUND);
    EXPECT_EQ(assetTypeForPath("assets/data/x.json"), AssetType::TEXT);
    EXPECT_EQ(assetTypeForPath("assets/fonts/vcr.ttf"), AssetType::FONT);
    EXPECT_EQ(assetTypeForPath("assets/videos/a.mp4"), AssetType::BINARY);
    EXPECT_TRUE(assetTypeMatches(AssetType::MUSIC, std::nullopt));
    // Asking for BINARY accepts an asset of another type, since its bytes can be read anyway. It
    // does not work the other way round: a BINARY asset is no answer to a request for TEXT.
    EXPECT_TRUE(assetTypeMatches(AssetType::MUSIC, AssetType::BINARY));
    EXPECT_FALSE(assetTypeMatches(AssetType::MUSIC, AssetType::SOUND));
    EXPECT_FALSE(assetTypeMatches(AssetType::SOUND, AssetType::MUSIC));
    EXPECT_FALSE(assetTypeMatches(AssetType::BINARY, AssetType::TEXT));
}

TEST_F(AssetsTest, DefaultAndSharedIdsResolve) {
    loadFixtureLibraries();
    struct Case { const char* id; std::optional<AssetType> type; bool exists; };
    // exists() answers from what the manifest lists, not from the disk: scroll.ogg is reported
    // here although its file is missing, as a later test shows when it tries to load it. The type
    // has to match too, so the same sound is not found as MUSIC.
    const Case cases[] = {
        {"assets/data/intro.txt", AssetType::TEXT, true},
        {"default:assets/data/intro.txt", AssetType::TEXT, true},
        {"assets/data/intro.txt", std::nullopt, true},
        {"assets/data/intro.txt", AssetType::BINARY, true},
        {"assets/data/intro.txt", AssetType::IMAGE, false},
        {"shared:assets/shared/data/hello.txt", AssetType::TEXT, true},
        {"assets/shared/data/hello.txt", AssetType::TEXT, false},   // not in default
        {"shared:assets/data/intro.txt", AssetType::TEXT, false},   // not in shared
        {"shared:assets/shared/images/bg.png", AssetType::IMAGE, true},
        {"shared:assets/shared/sounds/scroll.ogg", AssetType::SOUND, true},
        {"shared:assets/shared/sounds/scroll.ogg", AssetType::MUSIC, false},
        {"week2:assets/week2/x.png", std::nullopt, false},
        {"assets/nothing.txt", std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Assets::exists(c.id, c.type), c.exists) << c.id;

    EXPECT_EQ(Assets::getText("assets/data/intro.txt"), "kelvor--welcome");
    EXPECT_EQ(Assets::getText("shared:assets/shared/data/hello.txt"), "hello from shared");
    auto bytes = Assets::getBytes("assets/data/freeplay.json");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "{\"songs\":[\"tutorial\"]}");
    // The path is the root joined to the path within the library; the "shared:" prefix picks the
    // library and does not become part of it.
    EXPECT_EQ(Assets::getPath("shared:assets/shared/data/hello.txt"), kRoot + "/assets/shared/data/hello.txt");
    EXPECT_TRUE(Assets::isLocal("assets/data/intro.txt", AssetType::TEXT));
}

TEST_F(AssetsTest, ListByType) {
    loadFixtureLibraries();
    // Ids from the default library are listed bare and those from others with their prefix, so
    // each can be passed straight back to the other calls. Within a library the order is the
    // manifest's.
    EXPECT_EQ(Assets::list(AssetType::TEXT),
              (std::vector<std::string>{"assets/data/intro.txt", "assets/data/freeplay.json",
                                        "shared:assets/shared/data/hello.txt"}));
    EXPECT_EQ(Assets::list(AssetType::IMAGE),
              (std::vector<std::string>{"assets/images/logo.png", "shared:assets/shared/images/bg.png"}));
    EXPECT_EQ(Assets::list(AssetType::MUSIC), std::vector<std::string>{});
    // Four entries in the default library and three in shared.
    EXPECT_EQ(Assets::list().size(), 7u);
    // Asked directly, a library gives its own ids without the prefix.
    EXPECT_EQ(Assets::getLibrary("shared")->list(AssetType::SOUND),
              std::vector<std::string>{"assets/shared/sounds/scroll.ogg"});
}

TEST_F(AssetsTest, MissingAssetsGiveNullAndATrace) {
    loadFixtureLibraries();
    struct Case { const char* id; const char* trace; };
    // Three ways to fail: an id that its library does not list, a library that is not registered,
    // and a path that climbs out of the folder or is absolute. Each has its own trace, while the
    // result is null in all of them.
    const Case cases[] = {
        {"assets/missing.txt", "asset with an ID of \"assets/missing.txt\""},
        {"nolib:assets/x.txt", "There is no asset library named \"nolib\""},
        {"shared:../../manifest/default.json", "leaves its library's folder"},
        {"default:/etc/passwd", "leaves its library's folder"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so the trace that is found belongs to this getText() call and not
        // to the row before.
        traces.clear();
        EXPECT_EQ(Assets::getText(c.id), std::nullopt) << c.id;
        EXPECT_TRUE(traced(c.trace)) << c.id;
        EXPECT_EQ(Assets::getBitmapData(c.id), nullptr) << c.id;
        EXPECT_EQ(Assets::getSound(c.id), nullptr) << c.id;
        EXPECT_EQ(Assets::getFont(c.id), nullptr) << c.id;
        EXPECT_EQ(Assets::getPath(c.id), std::nullopt) << c.id;
    }
    // Added in code with a path outside the library's folder.
    auto lib = std::make_shared<AssetLibrary>("code", kRoot + "/assets/shared/");
    // A refused entry is reported by the return value and not stored, so the lookups below treat
    // "peek" as unknown while "hello", added to the same library, works.
    EXPECT_FALSE(lib->add({"peek", "../../manifest/default.json", AssetType::TEXT, false, -1}));
    EXPECT_TRUE(lib->add({"hello", "data/hello.txt", AssetType::TEXT, false, -1}));
    Assets::registerLibrary("code", lib);
    EXPECT_FALSE(Assets::exists("code:peek"));
    EXPECT_EQ(Assets::getText("code:hello"), "hello from shared");
    EXPECT_EQ(Assets::getText("code:peek"), std::nullopt);
    EXPECT_EQ(Assets::getPath("code:peek"), std::nullopt);
    // Listed but not on disk.
    traces.clear();
    EXPECT_EQ(Assets::getSound("shared:assets/shared/sounds/scroll.ogg"), nullptr);
    EXPECT_TRUE(traced("Cannot load asset \"shared:assets/shared/sounds/scroll.ogg\": missing file"));
}

TEST_F(AssetsTest, ManifestPathsMayNotLeaveTheRoot) {
    std::string error;
    // One path that leaves the folder refuses the whole manifest; the other entries are not kept.
    EXPECT_EQ(AssetManifest::fromFile(kRoot + "/manifest/escaping.json", std::nullopt, &error), nullptr);
    EXPECT_NE(error.find("path \"../../secret.txt\" leaves the library's folder"), std::string::npos) << error;

    struct Case { const char* text; const char* error; };
    // Messages name the entry by its position, counted from 0, and add the id once it is known:
    // the second entry here is asset 1 ("b"). Text that is not JSON and JSON of the wrong shape
    // give different messages, so the author of a manifest can tell which it is.
    const Case cases[] = {
        {"{\"assets\":[{\"id\":\"x\",\"path\":\"/etc/passwd\"}]}", "leaves the library's folder"},
        {"{\"assets\":[{\"path\":\"x\"}]}", "asset 0 has no \"id\" text"},
        {"{\"assets\":[{\"id\":\"a\"},{\"id\":\"b\",\"type\":\"PICTURE\"}]}", "asset 1 (\"b\"): unknown type \"PICTURE\""},
        {"{\"assets\":[{\"id\":\"a\",\"path\":3}]}", "\"path\" is not text"},
        {"{\"assets\":{}}", "\"assets\" is not a list"},
        {"[1,2]", "manifest is not a JSON object"},
        {"{\"assets\":[", "manifest is not JSON"},
        {"", "manifest is not JSON"},
    };
    for (const auto& c : cases) {
        // Cleared so that an error left over from the previous row cannot satisfy the check.
        error.clear();
        EXPECT_EQ(AssetManifest::parse(c.text, "", &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

TEST_F(AssetsTest, HostileManifestsAreRefusedWithoutCrashing) {
    // A parser that calls itself for each bracket without a limit would run out of stack on
    // 200,000 of them. The list below holds this text both unfinished and properly closed, so a
    // refusal cannot rest on the missing end alone.
    const std::string deep(200000, '[');
    // 1e400 is too large for a double. The explicit length of 25 keeps the zero byte inside the
    // id; built from the bare literal, the string would end there and be tested merely as
    // unfinished JSON.
    const std::string cases[] = {
        "{\"assets\":" + deep,
        "{\"assets\":" + deep + std::string(200000, ']') + "}",
        "{\"assets\":\"" + std::string(100000, 'a') + "\"}",
        "{\"assets\":\"au999999999\"}",
        "{\"assets\":[{\"id\":\"a\",\"size\":1e400}]}",
        std::string("{\"assets\":[{\"id\":\"a\0b\"}]}", 25),
        "\xff\xfe{}",
    };
    for (const auto& text : cases) {
        std::string error;
        EXPECT_EQ(AssetManifest::parse(text, "", &error), nullptr) << text.substr(0, 40);
        // A refusal has to come with a message, whatever its wording.
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(AssetsTest, ManifestRootPaths) {
    struct Case { const char* text; const char* root; const char* path; };
    // A relative rootPath is added to the root given by the caller, so "game/" and "lib" give
    // "game/lib/a.txt", while an absolute one replaces it. Without a "path" the id is used as the
    // path. Going up is allowed as long as the result stays inside: "sub/../b.txt" becomes
    // "b.txt".
    const Case cases[] = {
        {"{\"assets\":[{\"id\":\"a.txt\"}]}", "game/", "game/a.txt"},
        {"{\"rootPath\":\"lib\",\"assets\":[{\"id\":\"a.txt\"}]}", "game/", "game/lib/a.txt"},
        {"{\"rootPath\":\"/opt/lib\",\"assets\":[{\"id\":\"a.txt\"}]}", "game/", "/opt/lib/a.txt"},
        {"{\"assets\":[{\"id\":\"a.txt\",\"path\":\"sub/../b.txt\"}]}", "", "b.txt"},
    };
    for (const auto& c : cases) {
        auto lib = AssetLibrary::fromManifest(AssetManifest::parse(c.text, c.root));
        ASSERT_NE(lib, nullptr) << c.text;
        EXPECT_EQ(lib->getPath("a.txt"), c.path) << c.text;
    }
    // A manifest in "<root>/manifest/" reads its assets from "<root>".
    auto m = AssetManifest::fromFile(kRoot + "/manifest/default.json");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->rootPath, kRoot + "/");
    EXPECT_EQ(m->assets.size(), 4u);
    EXPECT_TRUE(m->assets[0].preload);
    EXPECT_FALSE(m->assets[1].preload);
}

TEST_F(AssetsTest, LoadLibraryErrors) {
    testsupport::TempDir dir{"kelvor-assets"};
    // This manifest parses well but names a library type that cannot be opened, which separates
    // the "Cannot open" error from the "Cannot parse" one.
    dir.write("manifest/odd.json", "{\"assets\":[],\"libraryType\":\"packed\"}");
    Assets::libraryPaths()["songs"] = kRoot + "/manifest/broken.json";
    Assets::libraryPaths()["odd"] = dir / "manifest/odd.json";
    Assets::libraryPaths()["gone"] = dir / "manifest/gone.json";
    struct Case { const char* name; const char* error; };
    // "videos" has no manifest path set at all, so it fails before a file is looked for.
    const Case cases[] = {
        {"videos", "There is no asset library with an ID of \"videos\""},
        {"songs", "Cannot parse asset manifest for library \"songs\""},
        {"odd", "Cannot open library \"odd\""},
        {"gone", "Cannot parse asset manifest for library \"gone\""},  // no manifest and no folder
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        int completed = 0;
        LibraryLoadCallbacks cb;
        cb.onError = [&](const std::string& e) { errors.push_back(e); };
        cb.onComplete = [&](const AssetLibraryPtr&) { ++completed; };
        EXPECT_EQ(Assets::loadLibrary(c.name, cb), nullptr) << c.name;
        // Exactly one error per failed load: the caller can count on either onError or onComplete,
        // and a failed library is not left registered.
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
        EXPECT_EQ(completed, 0);
        EXPECT_FALSE(Assets::hasLibrary(c.name));
    }
}

TEST_F(AssetsTest, LoadingReportsProgressAndPreloads) {
    testsupport::TempDir dir{"kelvor-assets"};
    dir.write("assets/data/a.txt", "aaaa");
    dir.write("assets/data/b.txt", "bb");
    dir.write("assets/images/c.png", "cccccc");
    dir.write("assets/data/lazy.txt", "lazy");
    // lazy.txt is not marked for preloading and has no size, so it takes no part in the progress
    // figures.
    dir.write("manifest/default.json", R"({"assets":[
        {"id":"assets/data/a.txt","preload":true,"size":4},
        {"id":"assets/data/lazy.txt"},
        {"id":"assets/data/b.txt","preload":true,"size":2},
        {"id":"assets/images/c.png","preload":true,"size":6}]})");
    Assets::libraryPaths()["default"] = dir / "manifest/default.json";
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    AssetLibraryPtr completed;
    LibraryLoadCallbacks cb;
    cb.onProgress = [&](std::int64_t l, std::int64_t t) { progress.emplace_back(l, t); };
    cb.onComplete = [&](const AssetLibraryPtr& lib) { completed = lib; };
    auto lib = Assets::loadLibrary("default", cb);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(completed, lib);
    // The total is the preloaded sizes, 4 + 2 + 6 = 12, and the loaded figure adds up in manifest
    // order: 4, then 6, then 12.
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{4, 12}, {6, 12}, {12, 12}}));
    // The image was decoded once and cached; the texts are held in memory.
    EXPECT_EQ(decoded[dir / "assets/images/c.png"], 1);
    // The cache key for the default library is the id without a prefix.
    EXPECT_TRUE(Assets::cache().hasBitmapData("assets/images/c.png"));
    // With both files gone, a.txt can only be answered from memory, while lazy.txt, read on
    // demand, now fails.
    FileSystem::deleteFile(dir / "assets/data/a.txt");
    FileSystem::deleteFile(dir / "assets/data/lazy.txt");
    EXPECT_EQ(Assets::getText("assets/data/a.txt"), "aaaa");
    EXPECT_EQ(Assets::getText("assets/data/lazy.txt"), std::nullopt);
    // A second load of a loaded library completes without loading again.
    progress.clear();
    EXPECT_EQ(Assets::loadLibrary("default", cb), lib);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(decoded[dir / "assets/images/c.png"], 1);
}

TEST_F(AssetsTest, MissingManifestFallsBackToTheFolder) {
    testsupport::TempDir dir{"kelvor-assets"};
    dir.write("assets/songs/tutorial/Inst.ogg", "x");
    dir.write("assets/songs/tutorial/tutorial.json", "{}");
    // No such manifest is written, but the folder assets/songs exists next to the manifest folder.
    // The library is then built from the files found there, with types taken from their paths, so
    // Inst.ogg counts as music. Without that folder the load fails, as for "gone" above.
    Assets::libraryPaths()["songs"] = dir / "manifest/songs.json";
    ASSERT_NE(Assets::loadLibrary("songs"), nullptr);
    EXPECT_TRUE(Assets::exists("songs:assets/songs/tutorial/Inst.ogg", AssetType::MUSIC));
    EXPECT_EQ(Assets::getText("songs:assets/songs/tutorial/tutorial.json"), "{}");
    EXPECT_TRUE(traced("library \"songs\" lists the folder \"assets/songs\""));
}

TEST_F(AssetsTest, PreloaderQueueRunsInOrderAndCompletesOnce) {
    testsupport::TempDir dir{"kelvor-assets"};
    dir.write("manifest/songs.json", R"({"assets":[{"id":"assets/songs/a.ogg","type":"MUSIC","preload":true,"size":10}]})");
    dir.write("manifest/default.json", R"({"assets":[{"id":"assets/data/x.txt","preload":true,"size":5}]})");
    dir.write("assets/data/x.txt", "xxxxx");
    dir.write("assets/songs/a.ogg", "ogg");
    Assets::libraryPaths()["songs"] = dir / "manifest/songs.json";
    Assets::libraryPaths()["default"] = dir / "manifest/default.json";
    Assets::libraryPaths()["videos"] = dir / "manifest/videos-broken.json";
    // A manifest that cannot be parsed, placed first among the names, to show that the queue
    // reports it and goes on with the others.
    dir.write("manifest/videos-broken.json", "{");
    auto week = std::make_shared<AssetLibrary>();
    Assets::registerLibrary("week2", week);

    LibraryPreloader preloader;
    // Progress, errors and completion share one log, so their order relative to each other is
    // checked as well.
    std::vector<std::string> log;
    preloader.onProgress = [&](std::int64_t l, std::int64_t t) { log.push_back(std::to_string(l) + "/" + std::to_string(t)); };
    preloader.onError = [&](const std::string& e) { log.push_back("error: " + e); };
    preloader.onComplete = [&] { log.push_back("complete"); };
    // A library that is already built can be queued next to names that still have to be loaded; it
    // has no assets and so weighs 1.
    preloader.addLibrary(week);
    for (const char* n : {"videos", "songs", "default"}) preloader.addLibraryName(n);
    EXPECT_FALSE(preloader.complete());
    preloader.load();
    // load() runs the whole queue before it returns, so the callbacks have to be set before it is
    // called. A library that failed does not keep the queue from being complete.
    EXPECT_TRUE(preloader.complete());
    // Weights: one per library plus the preloaded bytes: week2 1, songs 1+10, default 1+5.
    EXPECT_EQ(log, (std::vector<std::string>{"error: Cannot parse asset manifest for library \"videos\"", "1/18",
                                             "11/18", "12/18", "17/18", "18/18", "complete"}));
    EXPECT_TRUE(Assets::hasLibrary("songs"));
    EXPECT_TRUE(Assets::hasLibrary("default"));
    EXPECT_FALSE(Assets::hasLibrary("videos"));
}

TEST_F(AssetsTest, CacheSharesDecodedObjects) {
    loadFixtureLibraries();
    const std::string logo = kRoot + "/assets/images/logo.png";
    // logo.png is preloaded: already decoded once.
    EXPECT_EQ(decoded[logo], 1);
    auto a = Assets::getBitmapData("assets/images/logo.png");
    // The bare id and the one with "default:" share a cache entry, so asking by the other form
    // decodes nothing new.
    auto b = Assets::getBitmapData("default:assets/images/logo.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(decoded[logo], 1);

    // Passing false goes round the cache in both directions: a new object is decoded, and the
    // cached one is not replaced by it.
    auto fresh = Assets::getBitmapData("assets/images/logo.png", false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, a);
    EXPECT_EQ(decoded[logo], 2);
    EXPECT_EQ(Assets::getBitmapData("assets/images/logo.png"), a);  // the uncached read left the cache alone

    EXPECT_TRUE(Assets::cache().removeBitmapData("assets/images/logo.png"));
    auto again = Assets::getBitmapData("assets/images/logo.png");
    // `a` is still held here, so the new bitmap cannot have been given the same address and the
    // comparison is reliable.
    EXPECT_NE(again, a);
    EXPECT_EQ(decoded[logo], 3);

    Assets::cache().enabled = false;
    // Turning the cache off is followed by emptying it, so nothing stored earlier can play a part
    // in the two reads below.
    Assets::cache().clear();
    auto off1 = Assets::getBitmapData("shared:assets/shared/images/bg.png");
    auto off2 = Assets::getBitmapData("shared:assets/shared/images/bg.png");
    EXPECT_NE(off1, off2);
    EXPECT_FALSE(Assets::cache().hasBitmapData("shared:assets/shared/images/bg.png"));
    // Switched on again because the font checks below expect the second request to return the same
    // object.
    Assets::cache().enabled = true;

    auto font = Assets::getFont("assets/fonts/pixel.otf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName(), "Pixel");
    EXPECT_EQ(Assets::getFont("assets/fonts/pixel.otf"), font);
    EXPECT_TRUE(Assets::cache().hasFont("assets/fonts/pixel.otf"));
}

TEST_F(AssetsTest, CacheClearByLibraryPrefix) {
    AssetCache cache;
    // One bitmap is stored under two ids, which shows that clearing goes by the id and not by the
    // object: the bare entry outlives the shared one.
    auto b = BitmapData::create(1, 1);
    cache.setBitmapData("assets/a.png", b);
    cache.setBitmapData("shared:assets/shared/b.png", b);
    cache.setSound("shared:assets/shared/c.ogg", std::make_shared<Sound>());
    cache.setSound("songs:assets/songs/x/Inst.ogg", std::make_shared<Sound>());
    cache.clear("shared:");
    EXPECT_TRUE(cache.hasBitmapData("assets/a.png"));
    EXPECT_FALSE(cache.hasBitmapData("shared:assets/shared/b.png"));
    EXPECT_FALSE(cache.hasSound("shared:assets/shared/c.ogg"));
    EXPECT_TRUE(cache.hasSound("songs:assets/songs/x/Inst.ogg"));
    // Bare ids belong to the default library, so this prefix removes "assets/a.png" although the
    // key does not begin with "default:". The songs entry stays.
    cache.clear("default:");
    EXPECT_FALSE(cache.hasBitmapData("assets/a.png"));
    EXPECT_TRUE(cache.hasSound("songs:assets/songs/x/Inst.ogg"));
}

TEST_F(AssetsTest, InlineEmptyWeekLibraries) {
    // Here "assets" is text instead of a JSON list, and it stands for an empty one, as the size
    // check below shows. The null fields have to be accepted as not given.
    const std::string inlineManifest =
        R"({"name":null,"assets":"ah","rootPath":null,"version":2,"libraryArgs":[],"libraryType":null})";
    for (const char* week : {"week2", "week3", "week4", "week5", "week6"}) {
        auto lib = AssetLibrary::fromManifest(AssetManifest::parse(inlineManifest, "./"));
        ASSERT_NE(lib, nullptr) << week;
        Assets::registerLibrary(week, lib);
    }
    // The fixture starts with no libraries, so these five are the complete list.
    EXPECT_EQ(Assets::libraryNames(), (std::vector<std::string>{"week2", "week3", "week4", "week5", "week6"}));
    EXPECT_EQ(Assets::getLibrary("week4")->size(), 0u);
    EXPECT_FALSE(Assets::exists("week3:assets/week3/images/x.png"));
    // The library exists but has no entries, so the lookup simply finds nothing.
    EXPECT_EQ(Assets::getText("week3:assets/week3/data/x.txt"), std::nullopt);
    EXPECT_TRUE(Assets::list().empty());

    // The list may also arrive serialised with entries, and goes through the same checks.
    auto m = AssetManifest::parse(R"({"assets":"aoy2:idy5:a.txty7:preloadtghh"})", "r/");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->assets.size(), 1u);
    EXPECT_EQ(m->assets[0].id, "a.txt");
    EXPECT_EQ(m->assets[0].path, "a.txt");
    EXPECT_TRUE(m->assets[0].preload);
    std::string error;
    // The path is percent-encoded in the text. The check works on the decoded path, otherwise
    // "..%2Fx" would pass as an ordinary file name.
    EXPECT_EQ(AssetManifest::parse(R"({"assets":"aoy2:idy5:a.txty4:pathy7:..%2Fxxgh"})", "", &error), nullptr);
    EXPECT_NE(error.find("leaves the library's folder"), std::string::npos) << error;
    // Two different refusals follow: first text that can be read but does not hold a list, then
    // text that cannot be read as serialised data.
    EXPECT_EQ(AssetManifest::parse(R"({"assets":"oy1:ai1g"})", "", &error), nullptr);
    EXPECT_NE(error.find("\"assets\" is not a list"), std::string::npos) << error;
    EXPECT_EQ(AssetManifest::parse(R"({"assets":"ay3:abc"})", "", &error), nullptr);
    EXPECT_NE(error.find("is not a serialised list"), std::string::npos) << error;
}

TEST_F(AssetsTest, ManifestWrittenAndReadBack) {
    // Built from the files on disk, so there are two entries and not the three of shared.json,
    // whose scroll.ogg has no file. The ids start at kRoot and carry no library prefix.
    auto listed = AssetManifest::fromDirectory(kRoot, "assets/shared", "shared");
    ASSERT_NE(listed, nullptr);
    // The name, ids, types and sizes checked below have gone through toJSON() and the parser, so a
    // field lost in either would show.
    auto back = AssetManifest::parse(listed->toJSON(), kRoot);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->assets.size(), 2u);
    EXPECT_EQ(back->name, std::optional<std::string>("shared"));
    EXPECT_EQ(back->assets[0].id, "assets/shared/data/hello.txt");
    EXPECT_EQ(back->assets[0].type, AssetType::TEXT);
    // The length in bytes of "hello from shared", the content read from this file in an earlier
    // test.
    EXPECT_EQ(back->assets[0].size, 17);
    EXPECT_EQ(back->assets[1].id, "assets/shared/images/bg.png");
    EXPECT_EQ(back->assets[1].type, AssetType::IMAGE);
    // A folder that does not exist and one that lies outside the root both give null instead of an
    // empty manifest.
    EXPECT_EQ(AssetManifest::fromDirectory(kRoot, "assets/none", "x"), nullptr);
    EXPECT_EQ(AssetManifest::fromDirectory(kRoot, "../assets", "x"), nullptr);
}

TEST_F(AssetsTest, ChangeListeners) {
    int a = 0, b = 0;
    // The token returned on adding is what removes a listener later; the listener itself is not
    // compared.
    int tokenA = Assets::addChangeListener([&] { ++a; });
    Assets::addChangeListener([&] { ++b; });
    Assets::dispatchChange();
    Assets::removeChangeListener(tokenA);
    Assets::dispatchChange();
    // The first listener hears only the dispatch made before its removal, while the second hears
    // both.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}
