// The built content holds every file the game asks for, in the library it asks in, and the
// files that name other files (weeks, charts, characters) lead to files that exist.
#include "ContentRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using content::atlasFrames;
using content::readJson;
using nlohmann::json;

using content::Problems;

bool exists(const std::string& relative) { return std::filesystem::is_regular_file(content::root() / relative); }

// The file exists and, unless it is a manifest itself, the asset libraries find it by the id
// the game asks for.
void needFile(const std::string& path, Problems& problems) {
    if (!exists(path)) return problems.add("missing " + path);
    if (path.rfind("manifest/", 0) == 0) return;
    if (!content::libraryHas(path))
        problems.add(path + ": the asset libraries have no \"" + content::assetId(path) + "\"");
}

// rfind with position 0 compares at the start of the name only, so "idle" takes "idle0000" but not
// "old idle0000". An empty prefix matches as soon as there is one frame.
bool anyFrameStartsWith(const std::vector<std::string>& frames, const std::string& prefix) {
    return std::any_of(frames.begin(), frames.end(), [&](const std::string& f) { return f.rfind(prefix, 0) == 0; });
}

void needAtlas(const std::string& key, const std::vector<std::string>& prefixes, Problems& problems) {
    needFile(key + ".png", problems);
    needFile(key + ".xml", problems);
    const auto frames = atlasFrames(key);
    for (const auto& p : prefixes)
        if (!anyFrameStartsWith(frames, p)) problems.add(key + ".xml has no frame named \"" + p + "...\"");
}

// Returns a pointer into the caller's record, valid only while that record lives and is not
// changed. Null covers a missing or malformed list as well as a name that isn't in it, so callers
// need one check.
const json* animationNamed(const json& character, const std::string& anim) {
    if (!character.contains("animations") || !character["animations"].is_array()) return nullptr;
    for (const auto& a : character["animations"])
        if (a.is_object() && a.value("anim", "") == anim) return &a;
    return nullptr;
}

// Reads the list line by line. "file PATH" is checked at once, "character NAME ANIM..." looks up
// each animation after the name, and "atlas KEY" only opens an atlas whose frame prefixes follow
// on lines indented by two spaces. Problems are gathered, so one run shows them together instead
// of stopping at the first.
TEST(ContentFiles, EveryFileTheGameAsksForIsThereInItsLibrary) {
    std::ifstream list(std::string(KELVOR_SOURCE_DIR) + "/tests/content/required_files.txt");
    ASSERT_TRUE(list) << "cannot read the list of required files";
    Problems problems;
    std::string line, atlas;
    std::vector<std::string> prefixes;
    int entries = 0;
    // An atlas can be checked only when its last prefix has been read, which shows when a line
    // that is not indented, or the end of the list, comes. Clearing the key makes a second call do
    // nothing.
    auto closeAtlas = [&] {
        if (!atlas.empty()) needAtlas(atlas, prefixes, problems);
        atlas.clear();
        prefixes.clear();
    };
    while (std::getline(list, line)) {
        // substr(2) drops just the indent and keeps the rest whole, so a prefix may hold spaces;
        // splitting it into words, as for the other entries, would cut it.
        if (line.rfind("  ", 0) == 0 && !atlas.empty()) {
            prefixes.push_back(line.substr(2));
            continue;
        }
        closeAtlas();
        std::istringstream words(line);
        std::string kind, what;
        if (!(words >> kind) || kind[0] == '#') continue;
        words >> what;
        ++entries;
        if (kind == "file") {
            needFile(what, problems);
        } else if (kind == "atlas") {
            atlas = what;
        } else if (kind == "character") {
            auto c = readJson("assets/characters/" + what + ".json");
            if (!c) {
                problems.add("no character file for " + what);
                continue;
            }
            for (std::string anim; words >> anim;)
                if (!animationNamed(*c, anim)) problems.add("character " + what + " has no animation \"" + anim + "\"");
        } else {
            problems.add("unknown entry \"" + line + "\"");
        }
    }
    // No line follows the last entry to close it, so an atlas at the end of the list would go
    // unchecked without this call.
    closeAtlas();
    EXPECT_GT(entries, 80) << "the list was read to its end";
    EXPECT_TRUE(problems.list.empty()) << problems.text();
}

// What a chart needs: its characters, its stage and its two tracks.
void needChart(const std::string& folder, const std::string& file, Problems& problems) {
    const std::string path = "assets/data/" + folder + "/" + file + ".json";
    auto chart = readJson(path);
    // On a non-const object operator[] adds a null for a missing key, so a chart without "song" is
    // caught by is_object. The return is needed because the lookups below work only on an object.
    if (!chart || !(*chart)["song"].is_object()) return problems.add("missing or unreadable chart " + path);
    const json& song = (*chart)["song"];
    for (const char* who : {"player1", "player2", "gfVersion"}) {
        std::string name = song.value(who, "");
        if (name.empty() || !exists("assets/characters/" + name + ".json"))
            problems.add(path + ": no character file for " + who + " \"" + name + "\"");
    }
    std::string stage = song.value("stage", "");
    if (!exists("assets/stages/" + stage + ".json")) problems.add(path + ": no stage file for \"" + stage + "\"");
    // The track folder comes from the song's title inside the chart, not from the folder argument:
    // "Two Words" gives assets/songs/two-words/.
    const std::string tracks = "assets/songs/" + content::songPath(song.value("song", "")) + "/";
    needFile(tracks + "Inst.ogg", problems);
    if (song.value("needsVoices", false)) needFile(tracks + "Voices.ogg", problems);
}

// Follows the references from the week list down: a name leads to a week file, that to its
// pictures, menu characters and songs, and needChart goes on from a song to its characters, stage
// and tracks. A missing file is noted and the walk goes on with the next item.
TEST(ContentFiles, WeeksLeadToEverySongChartTrackAndMenuPicture) {
    auto weekList = content::readText("assets/weeks/weekList.txt");
    ASSERT_TRUE(weekList);
    Problems problems;
    std::istringstream weeks(*weekList);
    int songs = 0;
    for (std::string name; std::getline(weeks, name);) {
        if (name.empty()) continue;
        auto week = readJson("assets/weeks/" + name + ".json");
        if (!week) {
            problems.add("week " + name + " has no readable file");
            continue;
        }
        needFile("assets/images/storymenu/" + name + ".png", problems);
        needFile("assets/images/menubackgrounds/menu_" + week->value("weekBackground", "") + ".png", problems);
        const json& chars = (*week)["weekCharacters"];
        if (!chars.is_array() || chars.size() != 3) problems.add("week " + name + ": weekCharacters is not three names");
        else
            for (const auto& c : chars) {
                std::string who = c.get<std::string>();
                if (who.empty()) continue;  // an empty name hides that place
                auto menu = readJson("assets/images/menucharacters/" + who + ".json");
                if (!menu) {
                    problems.add("week " + name + ": no menu character file for " + who);
                    continue;
                }
                needAtlas("assets/images/menucharacters/" + menu->value("image", ""),
                          {menu->value("idle_anim", ""), menu->value("confirm_anim", "")}, problems);
            }
        for (const auto& entry : (*week)["songs"]) {
            ++songs;
            std::string song = entry.at(0).get<std::string>(), folder = content::songPath(song);
            needFile("assets/images/icons/icon-" + entry.at(1).get<std::string>() + ".png", problems);
            // For a folder two-words this asks for two-words-easy.json, two-words.json and
            // two-words-hard.json.
            for (const char* suffix : {"-easy", "", "-hard"}) needChart(folder, folder + suffix, problems);
        }
    }
    EXPECT_GE(songs, 4) << "a tutorial and a week of three songs";
    EXPECT_TRUE(problems.list.empty()) << problems.text();
}

TEST(ContentFiles, CharacterAnimationsNameFramesOfTheirOwnAndIconsExist) {
    Problems problems;
    int characters = 0;
    for (const auto& entry : std::filesystem::directory_iterator(content::root() / "assets/characters")) {
        const std::string name = entry.path().stem().string();
        auto c = readJson("assets/characters/" + name + ".json");
        if (!c) {
            problems.add("unreadable character file " + name);
            continue;
        }
        ++characters;
        const std::string key = "assets/shared/images/" + c->value("image", "");
        needFile(key + ".png", problems);
        needFile(key + ".xml", problems);
        needFile("assets/images/icons/icon-" + c->value("healthicon", "") + ".png", problems);
        const auto frames = atlasFrames(key);
        std::map<std::string, std::string> owner;  // frame -> prefix that took it
        for (const auto& a : (*c)["animations"]) {
            const std::string prefix = a.value("name", ""), anim = a.value("anim", "");
            int matched = 0;
            for (const auto& f : frames) {
                if (f.rfind(prefix, 0) != 0) continue;
                ++matched;
                // try_emplace keeps the first owner. With frames "idle0000" and "idle alt0000",
                // prefix "idle" takes both; when "idle alt" comes, its frame already belongs to
                // "idle" and the clash is reported. Two animations sharing one prefix are allowed,
                // hence the comparison of prefixes.
                auto [it, fresh] = owner.try_emplace(f, prefix);
                if (!fresh && it->second != prefix)
                    problems.add(name + ": frame " + f + " is taken by both \"" + it->second + "\" and \"" + prefix + "\"");
            }
            if (!matched) problems.add(name + ": animation " + anim + " names no frame (\"" + prefix + "\")");
            for (const auto& i : a.value("indices", json::array())) {
                char index[16];
                // Index 7 becomes "0007", so with prefix "dance" the frame has to be named exactly
                // "dance0007"; a name that merely starts that way is not enough here.
                std::snprintf(index, sizeof index, "%04d", i.get<int>());
                if (std::find(frames.begin(), frames.end(), prefix + index) == frames.end())
                    problems.add(name + ": animation " + anim + " lists a missing frame " + index);
            }
            if (anim == "firstDeath" && matched < 13)
                problems.add(name + ": firstDeath needs 13 frames or more for the camera to turn");
        }
        for (const char* sing : {"singLEFT", "singDOWN", "singUP", "singRIGHT"})
            if (!animationNamed(*c, sing)) problems.add(name + " has no " + sing);
        if (!animationNamed(*c, "idle") && !(animationNamed(*c, "danceLeft") && animationNamed(*c, "danceRight")))
            problems.add(name + " neither idles nor dances");
        const json& colors = (*c)["healthbar_colors"];
        if (!colors.is_array() || colors.size() < 3) problems.add(name + " has no health bar colour");
    }
    EXPECT_GE(characters, 4) << "a player, a girlfriend and two opponents";
    EXPECT_TRUE(problems.list.empty()) << problems.text();
}

TEST(ContentFiles, TitleLayoutMatchesTheMenuMusicAndIntroLinesHaveTwoParts) {
    auto title = readJson("assets/images/gfDanceTitle.json");
    ASSERT_TRUE(title && title->is_object());
    for (const char* key : {"titlex", "titley", "startx", "starty", "bpm"})
        EXPECT_TRUE((*title)[key].is_number()) << key;
    Problems problems;
    needFile("assets/images/" + title->value("backgroundSprite", "") + ".png", problems);
    std::ifstream sheet(std::string(KELVOR_SOURCE_DIR) + "/tools/songs/freakyMenu.song");
    // Stays 0 when the song sheet can't be opened or has no bpm line, so a title with a real tempo
    // then fails the comparison. If there are more bpm lines, the last one counts.
    double bpm = 0;
    for (std::string line; std::getline(sheet, line);)
        if (line.rfind("bpm ", 0) == 0) bpm = std::stod(line.substr(4));
    EXPECT_DOUBLE_EQ(title->value("bpm", 0.0), bpm) << "the title's beat must be the menu music's";
    auto intro = content::readText("assets/data/introText.txt");
    ASSERT_TRUE(intro);
    std::istringstream lines(*intro);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        size_t cut = line.find("--");
        // Both parts need text. "ab--cd" has its cut at 2, and 4 is below its size of 6, so it
        // passes; "ab--" fails because 4 reaches its size of 4, and "--cd" fails on a cut at 0.
        if (cut == std::string::npos || cut == 0 || cut + 2 >= line.size()) problems.add("intro line \"" + line + "\"");
    }
    EXPECT_GT(count, 1);
    // getline yields no extra empty line for one final newline, so the loop above can't notice it
    // and the last character is looked at directly.
    EXPECT_EQ(intro->back() == '\n', false) << "a last empty line would be a blank intro pick";
    EXPECT_TRUE(problems.list.empty()) << problems.text();
}

}  // namespace
