/*
 * Builds the list of weeks the menus offer from the week files of the base folders and the mods.
 * reloadWeekFiles takes the search order from contentFolders, reads files through getWeekFile,
 * which parses and checks them, and keeps the weeks visible in the current mode. Kept weeks go
 * into two shared statics, weeksLoaded by name and weeksList in order, which store fills together.
 * getWeekFileName and getCurrentWeek then use PlayState::storyWeek as an index into weeksList, so
 * they give a week only after a reload has filled it.
 */
#include "source/content/WeekData.h"

#include "platform/system/FileSystem.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"
#include "source/content/CoolUtil.h"
#include "source/content/FieldTrace.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"

#include <algorithm>

RT_REGISTER_CLASS(WeekData)

std::shared_ptr<rt::StringMap> WeekData::weeksLoaded = std::make_shared<rt::StringMap>();
// The order matters, because PlayState::storyWeek is a position in this list. Each name store adds
// here is also a key of weeksLoaded.
std::vector<std::string> WeekData::weeksList;

using platform::FileSystem;

namespace {

std::string text(const rt::Dynamic& v) { return v.isNull() ? std::string() : v.toString(); }
// Anything that is not a list becomes a null array, so a week's songs, weekCharacters and
// freeplayColor may be null and must be tested before use.
rt::Array list(const rt::Dynamic& v) { return v.isArray() ? v.asArray() : nullptr; }

bool isTextOrNull(const rt::Dynamic& v) { return v.isNull() || v.isString(); }
bool isFlagOrNull(const rt::Dynamic& v) { return v.isNull() || v.isBool(); }
// Exactly three numbers; their range is not checked.
bool isColour(const rt::Dynamic& v) {
    if (!v.isArray() || v.asArray()->size() != 3) return false;
    return std::all_of(v.asArray()->begin(), v.asArray()->end(), [](const rt::Dynamic& e) { return e.isNumber(); });
}
// At least three entries, so extra ones after the colour are accepted: ["Fresh", "dad", [146, 113,
// 253]] passes, and so does the same list with a fourth value.
bool isSong(const rt::Dynamic& v) {
    if (!v.isArray() || v.asArray()->size() < 3) return false;
    const auto& s = *v.asArray();
    return s[0].isString() && s[1].isString() && isColour(s[2]);
}

// One content folder of the week search: its path ("mods/", "assets/", "mods/<name>/") and the
// mod folder name its weeks carry ("" for the built-in two).
struct Folder {
    std::string path;
    std::string mod;
};

bool holds(const std::vector<Folder>& folders, const std::string& path) {
    return std::any_of(folders.begin(), folders.end(), [&](const Folder& f) { return f.path == path; });
}

// The names later become parts of file paths, which is why one that is not a plain file name is
// dropped here with a log line. Blank lines are dropped silently.
std::vector<std::string> weekNames(const std::string& listFile) {
    std::vector<std::string> names;
    for (const std::string& name : CoolUtil::coolTextFile(listFile)) {
        if (name.empty()) continue;
        if (Paths::isSafeName(name)) names.push_back(name);
        else RT_TRACE("Week name " + rt::traceQuote(name) + " in " + listFile + " is not a plain file name; skipped");
    }
    return names;
}

// Each mode looks only at its own flag: a week with hideStoryMode set still shows in freeplay.
bool visible(const WeekData& week, bool storyMode) { return storyMode ? !week.hideStoryMode : !week.hideFreeplay; }

// The caller must first make sure the name is not in weeksLoaded. The map would just replace the
// entry, but the list would hold the name twice and shift the positions after it.
void store(const std::string& name, const std::shared_ptr<WeekData>& week) {
    WeekData::weeksLoaded->set(name, rt::Dynamic(week));
    WeekData::weeksList.push_back(name);
}

// The order of the result is the order of precedence: mods root, assets, mods in the order of
// modsList.txt, then the mods that file does not mention. The first two places are fixed, since
// reloadWeekFiles passes addWeek a built-in count of 2 and a folder's index tells whether it is a
// mod.
std::vector<Folder> contentFolders() {
    std::vector<Folder> folders = {{Paths::mods(), ""}, {Paths::getPreloadPath(), ""}};
    std::vector<std::string> disabled;
    const auto isDisabled = [&](const std::string& n) { return std::find(disabled.begin(), disabled.end(), n) != disabled.end(); };
    const auto& ignored = Paths::ignoreModFolders;
    if (FileSystem::exists("modsList.txt")) {
        for (const std::string& line : CoolUtil::coolTextFile("modsList.txt")) {
            std::vector<std::string> parts;
            std::size_t start = 0;
            // Splits the line at each "|": "pack|0" gives "pack" and "0". A line without a bar
            // gives one part, the whole line, so parts[0] exists even for an empty line.
            while (true) {
                const std::size_t bar = line.find('|', start);
                parts.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
            const std::string& name = parts[0];
            // Only a second part of exactly "0" turns a mod off; a line with no second part leaves
            // it on. The name is remembered because the directory scan below would otherwise bring
            // the mod back.
            if (parts.size() >= 2 && parts[1] == "0") {
                disabled.push_back(name);
                continue;
            }
            if (name.empty()) continue;
            if (!Paths::isSafeName(name)) {
                RT_TRACE("Mod name " + rt::traceQuote(name) + " in modsList.txt is not a plain folder name; skipped");
                continue;
            }
            const std::string path = Paths::mods(name + "/");
            // A listed mod whose folder is gone is passed over silently, and holds keeps a mod
            // listed twice from being searched twice.
            if (FileSystem::isDirectory(path) && std::find(ignored.begin(), ignored.end(), name) == ignored.end() &&
                !isDisabled(name) && !holds(folders, path))
                folders.push_back({path, name});
        }
    }
    for (const std::string& name : Paths::getModDirectories()) {
        const std::string path = Paths::mods(name + "/");
        if (!isDisabled(name) && !holds(folders, path)) folders.push_back({path, name});
    }
    return folders;
}

}  // namespace

// Reads the fields without checking their shape, since scripts can construct a week from any
// value. A value that is neither a record nor an object leaves every field at its default.
WeekData::WeekData(const rt::Dynamic& record) {
    if (!record.isRecord() && !record.isObject()) return;
    songs = list(record.field("songs"));
    weekCharacters = list(record.field("weekCharacters"));
    weekBackground = text(record.field("weekBackground"));
    weekBefore = text(record.field("weekBefore"));
    storyName = text(record.field("storyName"));
    weekName = text(record.field("weekName"));
    freeplayColor = list(record.field("freeplayColor"));
    startUnlocked = record.field("startUnlocked").isTruthy();
    hideStoryMode = record.field("hideStoryMode").isTruthy();
    hideFreeplay = record.field("hideFreeplay").isTruthy();
    difficulties = text(record.field("difficulties"));
}

bool WeekData::isWeekRecord(const rt::Dynamic& r) { return weekRecordProblem(r).empty(); }

// Answers the first problem found, as text for the log, or an empty string for a usable record. A
// field that is absent or null passes, so an empty object is a valid week; only a value of the
// wrong kind or shape is refused.
std::string WeekData::weekRecordProblem(const rt::Dynamic& r) {
    if (!r.isRecord()) return "the file holds " + FieldTrace::kindOf(r) + ", not an object";
    const char* const songForm = "[song name, icon name, [red, green, blue]]";
    const rt::Dynamic s = r.field("songs"), chars = r.field("weekCharacters"), colour = r.field("freeplayColor");
    if (!s.isNull() && !s.isArray()) return FieldTrace::wrongKindText("songs", s, std::string("a list of ") + songForm);
    // One bad song refuses the whole week, and the message names that song's position in the list.
    if (s.isArray())
        for (std::size_t i = 0; i < s.asArray()->size(); ++i)
            if (!isSong(s.asArray()->at(i)))
                return FieldTrace::wrongKindText(FieldTrace::entryField("songs", i), s.asArray()->at(i), songForm) +
                       " (or not of that shape)";
    const auto threeNames = [](const rt::Dynamic& c) {
        return c.isArray() && c.asArray()->size() == 3 &&
               std::all_of(c.asArray()->begin(), c.asArray()->end(), [](const rt::Dynamic& e) { return e.isString(); });
    };
    if (!chars.isNull() && !threeNames(chars))
        return FieldTrace::wrongKindText("weekCharacters", chars, "a list of 3 names") + " (or not of that shape)";
    if (!colour.isNull() && !isColour(colour))
        return FieldTrace::wrongKindText("freeplayColor", colour, "[red, green, blue]") + " (or not of that shape)";
    for (const char* key : {"weekBackground", "weekBefore", "storyName", "weekName", "difficulties"})
        if (!isTextOrNull(r.field(key))) return FieldTrace::wrongKindText(key, r.field(key), "a string");
    for (const char* key : {"startUnlocked", "hideStoryMode", "hideFreeplay"})
        if (!isFlagOrNull(r.field(key))) return FieldTrace::wrongKindText(key, r.field(key), "true or false");
    return {};
}

// Null stands for any week that can't be used: no such file, unreadable, empty, not JSON or of the
// wrong shape. Callers skip it and carry on with the next.
rt::Dynamic WeekData::getWeekFile(const std::string& path) {
    if (!FileSystem::isFile(path)) return {};
    const auto content = Paths::readFile(path);
    return content ? parseWeekFile(*content, path) : rt::Dynamic();
}

rt::Dynamic WeekData::parseWeekFile(const std::string& content, const std::string& path) {
    if (content.empty()) return {};
    rt::Dynamic record;
    // A parse error is caught here so that one broken week file can't stop the whole reload.
    try {
        record = rt::json::parse(content);
    } catch (const std::exception& e) {
        RT_TRACE("Week file " + path + " is not valid JSON (" + e.what() + "); skipped");
        return {};
    }
    if (const std::string problem = weekRecordProblem(record); !problem.empty()) {
        RT_TRACE(path + ": " + problem + "; the week is skipped");
        return {};
    }
    // Runs after the check, so a malformed song refuses the week even when it stands past the
    // limit.
    keepSongsThatFit(record, path);
    return record;
}

void WeekData::keepSongsThatFit(const rt::Dynamic& record, const std::string& path) {
    const rt::Dynamic songs = record.isRecord() ? record.field("songs") : rt::Dynamic();
    // Repeats the kind tests because the function can also be given a record that
    // weekRecordProblem has not passed.
    if (!songs.isArray() || !songs.asArray() || songs.asArray()->size() <= kMaxSongs) return;
    // A reference, so the resize below shortens the record's own list and nothing has to be
    // returned. The log line comes first because it needs the full count.
    rt::ArrayData& list = *songs.asArray();
    RT_TRACE("Week file " + path + " lists " + std::to_string(list.size()) + " songs, more than " + std::to_string(kMaxSongs) +
             "; the first " + std::to_string(kMaxSongs) + " are kept");
    list.resize(kMaxSongs);
}

// Fills the list in two passes. The first follows the assets weekList.txt, which sets the order of
// those weeks, and lets any content folder supply each one. The second goes through the folders
// and adds what is still missing, first in the order of the folder's own weekList.txt and then
// from the other .json files there. With no argument the first pass filters for freeplay.
void WeekData::reloadWeekFiles(std::optional<bool> isStoryMode) {
    // Both are emptied together; clearing just one would leave names without weeks, or weeks that
    // block their names from being listed again.
    weeksList.clear();
    weeksLoaded->clear();
    const bool story = isStoryMode.value_or(false);
    const std::vector<Folder> folders = contentFolders();

    for (const std::string& name : weekNames(Paths::getPreloadPath("weeks/weekList.txt"))) {
        for (const Folder& folder : folders) {
            // The first visible week wins, and the mods root comes before assets, so a file there
            // replaces the built-in week of that name. A hidden week is not stored, so the search
            // goes on to the next folder.
            if (weeksLoaded->exists(name)) break;
            const rt::Dynamic record = getWeekFile(folder.path + "weeks/" + name + ".json");
            if (record.isNull()) continue;
            auto week = std::make_shared<WeekData>(record);
            week->folder = folder.mod;
            week->file = folder.path + "weeks/" + name + ".json";
            if (visible(*week, story)) store(name, week);
        }
    }

    for (std::size_t index = 0; index < folders.size(); ++index) {
        const Folder& folder = folders[index];
        const std::string weeks = folder.path + "weeks/";
        if (!FileSystem::isDirectory(weeks)) continue;
        for (const std::string& name : weekNames(weeks + "weekList.txt")) {
            const std::string path = weeks + name + ".json";
            if (FileSystem::isFile(path)) addWeek(name, path, folder.path, static_cast<int32_t>(index), 2);
        }
        std::vector<std::string> entries;
        try {
            // If the folder can't be read, entries stays empty and the loop moves on to the next
            // folder.
            entries = FileSystem::readDirectory(weeks);
        } catch (const std::exception& e) {
            RT_TRACE(e.what());
        }
        for (const std::string& entry : entries) {
            const std::string path = weeks + entry;
            // The length test asks for at least one character before ".json": "week1.json" has 10
            // characters and gives "week1", while a file named just ".json" is ignored.
            if (entry.size() > 5 && entry.ends_with(".json") && !FileSystem::isDirectory(path))
                addWeek(entry.substr(0, entry.size() - 5), path, folder.path, static_cast<int32_t>(index), 2);
        }
    }
}

// Adds one week file unless its name is taken, it can't be used or it is hidden in the current
// mode. index is the folder's place in the search order, and places from builtinCount on are mods.
// Only those get a folder name: "mods/pack/" has 10 characters, so 4 are taken from position 5,
// giving "pack".
void WeekData::addWeek(const std::string& weekName, const std::string& path, const std::string& directory,
                       int32_t index, int32_t builtinCount) {
    if (weeksLoaded->exists(weekName)) {
        // A mod's week named like one already listed (the default content's "week1", say) would
        // otherwise be missing from the menus with no word of why.
        const rt::Dynamic listed = weeksLoaded->get(weekName);
        const auto other = listed.isObject() ? listed.asObject<WeekData>() : nullptr;
        // The same file commonly arrives twice, once from weekList.txt and once from the directory
        // scan, so an equal path is not reported. Neither is a clash in the built-in folders.
        if (index >= builtinCount && other && !other->file.empty() && other->file != path)
            RT_TRACE(path + ": a week named \"" + weekName + "\" is already listed from " + other->file +
                     ", and a week is known by its file name; this one is not listed (give the file another name)");
        return;
    }
    const rt::Dynamic record = getWeekFile(path);
    if (record.isNull()) return;
    auto week = std::make_shared<WeekData>(record);
    week->file = path;
    // The folder is the mod's own name: "mods/<name>/" less its prefix and trailing "/".
    if (index >= builtinCount && directory.size() > 6 && directory.starts_with("mods/"))
        week->folder = directory.substr(5, directory.size() - 6);
    if (visible(*week, PlayState::isStoryMode)) store(weekName, week);
}

// A starting record for a new week, in a shape weekRecordProblem accepts. The lambda makes a new
// colour list per song, so changing one song's colour does not change the others.
rt::Dynamic WeekData::createWeekFile() {
    const auto song = [](const char* name) { return rt::Dynamic(rt::makeArray({name, "dad", rt::makeArray({146, 113, 253})})); };
    return rt::Dynamic(rt::makeRecord({
        {"songs", rt::makeArray({song("Bopeebo"), song("Fresh"), song("Dad Battle")})},
        {"weekCharacters", rt::makeArray({"dad", "bf", "gf"})},
        {"weekBackground", "stage"},
        {"weekBefore", "tutorial"},
        {"storyName", "Your New Week"},
        {"weekName", "Custom Week"},
        {"freeplayColor", rt::makeArray({146, 113, 253})},
        {"startUnlocked", true},
        {"hideStoryMode", false},
        {"hideFreeplay", false},
        {"difficulties", ""},
    }));
}

std::optional<std::string> WeekData::getWeekFileName() {
    const int32_t i = PlayState::storyWeek;
    // The sign is tested before the cast, which would turn a negative index into a huge one. With
    // two weeks listed, 0 and 1 give a name and 2 gives nothing.
    if (i < 0 || static_cast<std::size_t>(i) >= weeksList.size()) return std::nullopt;
    return weeksList[i];
}

std::shared_ptr<WeekData> WeekData::getCurrentWeek() {
    const auto name = getWeekFileName();
    if (!name) return nullptr;
    const rt::Dynamic week = weeksLoaded->get(*name);
    // Scripts can reach weeksLoaded, so the entry is tested before it is taken as a week; null is
    // a normal answer that callers must expect.
    return week.isObject() ? week.asObject<WeekData>() : nullptr;
}

void WeekData::setDirectoryFromWeek(const std::shared_ptr<WeekData>& week) {
    // Cleared first, so a null week or one without a mod folder does not keep the previous week's
    // mod active.
    Paths::currentModDirectory.clear();
    if (week && !week->folder.empty()) Paths::currentModDirectory = week->folder;
}

// The strings are the names scripts use, so renaming one breaks scripts that rely on it. The file
// path each week carries is not registered, nor are the parsing and checking helpers.
void WeekData::describe(rt::ClassBuilder<WeekData>& c) {
    c.name("WeekData").parent<rt::Object>();
    c.constructor<rt::Dynamic>({"weekFile"});
    c.field("folder", &WeekData::folder);
    c.field("songs", &WeekData::songs);
    c.field("weekCharacters", &WeekData::weekCharacters);
    c.field("weekBackground", &WeekData::weekBackground);
    c.field("weekBefore", &WeekData::weekBefore);
    c.field("storyName", &WeekData::storyName);
    c.field("weekName", &WeekData::weekName);
    c.field("freeplayColor", &WeekData::freeplayColor);
    c.field("startUnlocked", &WeekData::startUnlocked);
    c.field("hideStoryMode", &WeekData::hideStoryMode);
    c.field("hideFreeplay", &WeekData::hideFreeplay);
    c.field("difficulties", &WeekData::difficulties);
    c.staticField("weeksLoaded", &weeksLoaded);
    c.staticField("weeksList", &weeksList);
    c.staticFunction("reloadWeekFiles", &reloadWeekFiles);
    c.staticFunction("getWeekFile", &getWeekFile);
    c.staticFunction("addWeek", &addWeek);
    c.staticFunction("createWeekFile", &createWeekFile);
    c.staticFunction("getWeekFileName", &getWeekFileName);
    c.staticFunction("getCurrentWeek", &getCurrentWeek);
    c.staticFunction("setDirectoryFromWeek", &setDirectoryFromWeek);
}
