/*
 * Picks the stage of a chart, reads that stage's JSON record and notes the asset folder it asks
 * for. loadDirectory drives this: it takes the stage name from the chart or from the song table,
 * has getStageFile find and read the file, and leaves the outcome in the static
 * forceNextDirectory. getStageFile passes the text to parseStageFile, which rewrites the positions
 * inside the parsed record and logs fields of the wrong kind.
 */
#include "source/content/StageData.h"

#include "platform/system/FileSystem.h"
#include "runtime/Error.h"
#include "runtime/Trace.h"
#include "source/content/FieldTrace.h"
#include "source/content/Paths.h"
#include "source/content/Song.h"

#include <array>
#include <string_view>
#include <utility>

RT_REGISTER_CLASS(StageData)

std::optional<std::string> StageData::forceNextDirectory;

namespace {

// Songs are compared with these keys exactly, so each key must be spelled as
// Paths::formatToSongPath writes it. The size must equal the number of rows: a larger one would
// add empty pairs, and an empty song key would match them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kSongStages = {{
    {"spookeez", "spooky"}, {"south", "spooky"}, {"monster", "spooky"},
    {"pico", "philly"}, {"blammed", "philly"}, {"philly", "philly"}, {"philly-nice", "philly"},
    {"milf", "limo"}, {"satin-panties", "limo"}, {"high", "limo"},
    {"cocoa", "mall"}, {"eggnog", "mall"}, {"winter-horrorland", "mallEvil"},
    {"senpai", "school"}, {"roses", "school"}, {"thorns", "schoolEvil"},
}};

bool isStageFileOnDisk(const std::string& path) {
    return platform::FileSystem::exists(path) && !platform::FileSystem::isDirectory(path);
}

// [x, y] from whatever the file holds: non-numbers and missing parts read as 0.
rt::Dynamic readPosition(const rt::Dynamic& value, const char* key, const std::string& path) {
    // A missing position and one of the wrong kind get different log lines, but both go on to the
    // same fallback below.
    if (value.isNull()) FieldTrace::badValue(path, key, "is not given", "using 0, 0");
    else FieldTrace::numbers(path, key, value, 2, "using 0 for what is not a number");
    auto part = [&](std::size_t i) {
        // Each part falls back by itself: [770] gives [770, 0], a plain string gives [0, 0], and
        // entries after the second are dropped.
        const rt::Dynamic v = value.isArray() && i < value.asArray()->size() ? value.asArray()->at(i) : rt::Dynamic();
        return v.isNumber() ? v : rt::Dynamic(0);
    };
    return rt::makeArray({part(0), part(1)});
}

}  // namespace

std::string StageData::stageForSong(const std::string& songName) {
    const std::string key = Paths::formatToSongPath(songName);
    for (const auto& [song, stage] : kSongStages)
        if (song == key) return std::string(stage);
    return "stage";
}

rt::Dynamic StageData::defaultStageFile() {
    return rt::makeRecord({{"directory", ""},
                           {"defaultZoom", 0.9},
                           {"isPixelStage", false},
                           {"boyfriend", rt::makeArray({770, 100})},
                           {"girlfriend", rt::makeArray({400, 130})},
                           {"opponent", rt::makeArray({100, 100})}});
}

rt::Dynamic StageData::parseStageFile(const std::string& text, const std::string& path) {
    const rt::Dynamic record = Paths::parseJsonObject(text, "stage", path);
    // The result replaces the field even when the file left it out, so readers of the record can
    // index both parts of each position unchecked.
    for (const char* key : {"boyfriend", "girlfriend", "opponent"}) record.setField(key, readPosition(record.field(key), key, path));
    // These three calls only report; their results are not used and the fields are not written
    // back here.
    FieldTrace::text(path, "directory", record.field("directory"), "using its text as the folder name");
    FieldTrace::number(path, "defaultZoom", record.field("defaultZoom"), "using 0");
    FieldTrace::flag(path, "isPixelStage", record.field("isPixelStage"), "it counts as true");
    return record;
}

rt::Dynamic StageData::getStageFile(const std::string& stage) {
    const std::string key = "stages/" + stage + ".json";
    // Tested before the key becomes a path. Scripts can call this function directly, so it can't
    // rely on the same test in loadDirectory.
    if (!Paths::isSafeKey(key)) {
        RT_TRACE("Stage name " + rt::traceQuote(stage) + " leaves the stages folder; no stage file is read");
        return {};
    }
    std::string path = Paths::modFolders(key);
    // A folder that happens to have the file's name counts as absent, so it can't hide the assets
    // copy. No file in either tree gives null, while a file that exists but can't be read throws.
    if (!isStageFileOnDisk(path)) path = "assets/" + key;
    if (!isStageFileOnDisk(path)) return {};
    const auto text = Paths::readFile(path);
    if (!text) throw rt::Error("Cannot read the stage file " + path);
    return parseStageFile(*text, path);
}

void StageData::loadDirectory(const rt::Dynamic& SONG) {
    std::string stage = "stage";
    if (const rt::Dynamic named = SONG.field("stage"); !named.isNull()) {
        stage = named.toString();
        // Said of the chart that names it: a stage name alone does not tell which chart is wrong.
        if (!Paths::isSafeKey("stages/" + stage + ".json")) {
            FieldTrace::badValue(Song::chartName(SONG), "stage", "is " + rt::traceQuote(stage) + ", which leaves the stages folder",
                                 "no stage file is read");
            forceNextDirectory = "";
            return;
        }
    } else if (const rt::Dynamic song = SONG.field("song"); !song.isNull())
        stage = stageForSong(song.toString());
    // Stays null when getStageFile throws, so a broken file takes the same path below as a missing
    // one.
    rt::Dynamic file;
    try {
        file = getStageFile(stage);
    } catch (const rt::Error& e) {
        // A broken stage file of a mod: the play state stands in the default stage for it too.
        RT_TRACE(std::string(e.what()) + "; the song uses the default asset folder");
    }
    if (file.isNull()) {
        forceNextDirectory = "";
        return;
    }
    // A file without a "directory" clears the optional, so a folder left by an earlier chart does
    // not carry over.
    const rt::Dynamic directory = file.field("directory");
    if (directory.isNull())
        forceNextDirectory.reset();
    else
        forceNextDirectory = directory.toString();
}

void StageData::describe(rt::ClassBuilder<StageData>& c) {
    c.name("StageData").parent<rt::Object>();
    c.staticField("forceNextDirectory", &forceNextDirectory);
    c.staticFunction("getStageFile", &getStageFile);
    c.staticFunction("loadDirectory", &loadDirectory);
}
