// docs/modding.md followed as written: the shell lines and the JSON files of its first-week steps
// are run and written in a scratch folder whose build/ is a copy of the built content (every
// folder the editors' table saves into is then there), then the game is played as the guide says
// (Enter on the flashing-lights warning, Enter to skip the title's intro and Enter again, a click
// on Story Mode, down to the week, Enter) and the mod's week plays its song; free play lists the
// song last with its icon.
#include "E2EGame.h"

#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"
#include "source/screens/FlashingState.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/StoryMenuState.h"
#include "source/screens/TitleState.h"

#include "engine/PxCamera.h"
#include "engine/math/PxPoint.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The guide's "first week" section in its order: its indented shell lines (continuations joined)
// and its JSON files, each under the last `build/mods/...` path named before it.
struct GuideStep {
    std::string command;     // a shell line, or
    std::string path, text;  // a file to write
};

std::string trimmed(const std::string& s, size_t indent) {
    size_t i = 0;
    while (i < indent && i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

std::vector<GuideStep> readGuide(const std::string& text) {
    std::vector<GuideStep> steps;
    const size_t start = text.find("## Your first week, step by step");
    if (start == std::string::npos) return steps;
    const size_t end = text.find("\n## ", start + 1);
    std::istringstream in(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::string line, lastPath, json, command;
    bool inJson = false;
    while (std::getline(in, line)) {
        if (inJson) {
            if (trimmed(line, 3) == "```") {
                inJson = false;
                steps.push_back({{}, lastPath, json});
            } else {
                json += trimmed(line, 3) + "\n";
            }
            continue;
        }
        if (trimmed(line, 3) == "```json") {
            inJson = true;
            json.clear();
            continue;
        }
        if (line.rfind("       ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos) {
            std::string piece = trimmed(line, 7);
            const bool goesOn = !piece.empty() && piece.back() == '\\';
            if (goesOn) piece.pop_back();
            command += piece;
            if (!goesOn) {
                steps.push_back({command, {}, {}});
                command.clear();
            }
            continue;
        }
        for (size_t at = line.find("`build/mods/"); at != std::string::npos; at = line.find("`build/mods/", at + 1)) {
            const size_t close = line.find('`', at + 1);
            if (close != std::string::npos) lastPath = line.substr(at + 1, close - at - 1);
        }
    }
    return steps;
}

// The folders of the "Save it as" column of the editors' table, for the guide's mod and song.
std::vector<std::string> saveFolders(const std::string& text) {
    std::vector<std::string> folders;
    const size_t start = text.find("### Where the editors save");
    if (start == std::string::npos) return folders;
    std::istringstream in(text.substr(start, text.find("\n### ", start + 1) - start));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0) continue;
        for (size_t at = line.find("`mods/<mod>/"); at != std::string::npos; at = line.find("`mods/<mod>/", at + 1)) {
            std::string path = line.substr(at + 1, line.find('`', at + 1) - at - 1);
            for (const auto& [from, to] : {std::pair<std::string, std::string>{"<mod>", "mymod"}, {"<song>", "my-song"}})
                for (size_t p = path.find(from); p != std::string::npos; p = path.find(from))
                    path.replace(p, from.size(), to);
            folders.push_back("build/" + path.substr(0, path.rfind('/')));
        }
    }
    return folders;
}

struct ModdingGuide : e2e::GameRun {
    std::string folder;

    void SetUp() override {
        GameRun::SetUp();
        char tmpl[] = "/tmp/kelvor-e2e-guide-XXXXXX";
        folder = ::mkdtemp(tmpl);
        fs::create_directories(fs::path(folder) / "build");
        for (const char* d : {"assets", "manifest"})
            fs::copy(fs::path(KELVOR_CONTENT_ROOT) / d, fs::path(folder) / "build" / d, fs::copy_options::recursive);
        StoryMenuState::curWeek = 0;
        StoryMenuState::lastDifficultyName.clear();
        StoryMenuState::weekCompleted = std::make_shared<rt::StringMap>();
    }
    void TearDown() override {
        GameRun::TearDown();
        fs::current_path(KELVOR_CONTENT_ROOT);
        std::error_code ec;
        fs::remove_all(folder, ec);
        Paths::currentModDirectory.clear();
    }
    // The drawn centre of a sprite fixed on the zoomed main camera, in window pixels.
    static std::pair<int, int> drawnCentre(const PxSpritePtr& s) {
        const PxPointPtr at = s->getScreenPosition();
        const double zoom = PxG::camera->zoom;
        const double cx = at->x + s->frameWidth * s->scale->x / 2, cy = at->y + s->frameHeight * s->scale->y / 2;
        at->put();
        return {static_cast<int>(PxG::width / 2.0 + (cx - PxG::width / 2.0) * zoom),
                static_cast<int>(PxG::height / 2.0 + (cy - PxG::height / 2.0) * zoom)};
    }
};

TEST_F(ModdingGuide, TheFirstWeekOfTheGuidePlaysInStoryMode) {
    const auto guide = platform::FileSystem::getContent(std::string(KELVOR_SOURCE_DIR) + "/docs/modding.md");
    const std::vector<GuideStep> steps = readGuide(guide);
    const auto files = std::count_if(steps.begin(), steps.end(), [](const GuideStep& s) { return !s.path.empty(); });
    ASSERT_EQ(files, 2) << "the guide's week and chart";
    ASSERT_GE(steps.size() - files, 4u) << "the guide's shell lines";
    for (const GuideStep& step : steps) {
        if (!step.path.empty()) {
            ASSERT_EQ(step.path.rfind("build/mods/mymod/", 0), 0u) << step.path;
            std::ofstream(fs::path(folder) / step.path, std::ios::binary) << step.text;
        } else {
            ASSERT_EQ(std::system(("cd '" + folder + "' && " + step.command).c_str()), 0) << step.command;
        }
    }

    // Step 1 made every folder the editors save into.
    const std::vector<std::string> saved = saveFolders(guide);
    EXPECT_GE(saved.size(), 6u) << "the editors' table";
    for (const std::string& f : saved) EXPECT_TRUE(fs::is_directory(fs::path(folder) / f)) << f;

    // "Start the game": the warning on a first start (Enter switches flashing lights off), then
    // on the title one Enter that skips the intro and one that goes on.
    fs::current_path(fs::path(folder) / "build");  // the game works in its root folder
    app = ApplicationMain::launch(rt::Dynamic(rt::makeRecord({{"rootPath", folder + "/build/"}})));
    ASSERT_TRUE(app);
    app->setDrawing(false);
    if (until<FlashingState>(3)) {
        key(SDLK_RETURN);
        EXPECT_FALSE(ClientPrefs::flashing);
    }
    auto title = until<TitleState>(3);
    ASSERT_TRUE(title);
    seconds(1);
    key(SDLK_RETURN);
    EXPECT_TRUE(title->skippedIntro);
    EXPECT_EQ(PxG::get_state(), title) << "the first Enter only skips the intro";
    key(SDLK_RETURN);
    auto menu = until<MainMenuState>(5);
    ASSERT_TRUE(menu);
    seconds(1.2);

    // "Click Story Mode."
    ASSERT_TRUE(menu->storyButton);
    const auto [x, y] = drawnCentre(menu->storyButton);
    moveMouse(x, y);
    ASSERT_TRUE(PxG::mouse->overlaps(menu->storyButton)) << "the pointer is on the drawn button";
    quickClick(x, y);
    auto story = until<StoryMenuState>(4);
    ASSERT_TRUE(story);
    seconds(1.2);

    // "Go down to My First Week and press Enter."
    const auto& weeks = WeekData::weeksList;
    ASSERT_EQ(weeks.back(), "myweek") << "the mod's week comes after the default ones";
    for (size_t i = 1; i < weeks.size(); ++i) key(SDLK_DOWN);
    EXPECT_EQ(story->txtWeekTitle->get_text(), "MY FIRST WEEK");
    EXPECT_EQ(story->txtTracklist->get_text(), "MY SONG\n");
    key(SDLK_RETURN);
    auto play = until<PlayState>(4);
    ASSERT_TRUE(play) << "the week starts";
    EXPECT_TRUE(PlayState::isStoryMode);
    EXPECT_EQ(PlayState::SONG.field("song").toString(), "My Song");
    EXPECT_EQ(Paths::currentModDirectory, "mymod");

    // "The song starts after the count-in."
    ASSERT_TRUE(runUntil(8, [&] { return play->startedCountdown; }));
    ASSERT_TRUE(runUntil(6, [] { return Conductor::songPosition > 0; })) << "the song plays";
    ASSERT_TRUE(PxG::sound && PxG::sound->music);
    EXPECT_TRUE(PxG::sound->music->get_playing()) << "the mod's instrumental";

    // "In Freeplay, My Song is listed last, with brass's icon."
    MusicBeatState::switchState(std::make_shared<FreeplayState>());
    auto freeplay = until<FreeplayState>(4);
    ASSERT_TRUE(freeplay);
    ASSERT_FALSE(freeplay->songs.empty());
    EXPECT_EQ(freeplay->songs.back()->songName, "My Song");
    EXPECT_EQ(freeplay->songs.back()->songCharacter, "brass");
}

}  // namespace
