// The real game, headless: during a song the character-editor key opens the editor on the song's
// opponent; an offset nudged with the arrow keys is saved through the platform's file dialog (a
// stand-in helper program this test writes, found on PATH as the dialog is), and the song that
// Escape returns to plays the opponent with the new offset.
#include "tests/e2e/E2EGame.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "platform/system/FileSystem.h"
#include "runtime/Json.h"
#include "source/content/Song.h"
#include "source/editors/character/CharacterEditorState.h"
#include "source/play/Character.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"
#include "source/screens/FlashingState.h"
#include "source/screens/LoadingState.h"
#include "source/screens/TitleState.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct CharacterEditorRoad : e2e::GameRun {
    std::string oldPath;

    void SetUp() override {
        GameRun::SetUp();
        // The scratch folder is the game's root, so the mods tree the save lands in is the test's own.
        std::filesystem::current_path(dir.root());
        for (const char* link : {"assets", "manifest"})
            std::filesystem::create_directory_symlink(std::filesystem::path(KELVOR_CONTENT_ROOT) / link,
                                                      std::filesystem::path(dir.root()) / link);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        FlashingState::leftState = true;
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        PlayState::SONG = rt::Dynamic();
        Conductor::songPosition = 0;
        FlashingState::leftState = false;
        TitleState::initialized = false;
        TitleState::closedState = false;
        GameRun::TearDown();
    }
    // A dialog helper named as the real one: it notes its arguments and answers with the target.
    void fakeDialog(const std::string& target) {
        const std::string bin = dir.root() + "/bin";
        dir.write("bin/zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir.root() + "/dialog-args'\necho '" +
                                    target + "'\n");
        ::chmod((bin + "/zenity").c_str(), 0755);
        ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    }
    void start() {
        app = ApplicationMain::launch(rt::Dynamic(rt::makeRecord({{"rootPath", dir.root() + "/"}})));
        ASSERT_TRUE(app);
        app->setDrawing(false);
        ASSERT_TRUE(until<TitleState>(5));
    }
    std::shared_ptr<PlayState> song(const std::string& name) {
        PlayState::SONG = Song::loadFromJson(name, name);
        PlayState::isStoryMode = false;
        PlayState::storyDifficulty = 1;
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
        auto play = until<PlayState>(10);
        if (play) runUntil(10, [&] { return play->startedCountdown && !play->inCutscene; });
        return play;
    }
};

TEST_F(CharacterEditorRoad, AnOffsetSavedInTheEditorIsPlayedInTheSong) {
    start();
    auto play = song("best-friends");
    ASSERT_TRUE(play);
    const std::string opponent = PlayState::SONG.field("player2").toString();
    ASSERT_EQ(opponent, "brass");
    play.reset();

    key(SDLK_8);
    auto editor = until<CharacterEditorState>(3);
    ASSERT_TRUE(editor) << "the character key opened the editor";
    EXPECT_EQ(editor->daAnim, opponent);
    EXPECT_TRUE(editor->goToPlayState);
    seconds(1);  // the opening fade

    const rt::Dynamic first = editor->char_->animationsArray.asArray()->at(0);
    const std::string anim = first.field("anim").toString();
    const auto offset = [](const rt::Dynamic& pair, size_t i) { return pair.asArray()->at(i).asFloat(); };
    const double x0 = offset(first.field("offsets"), 0), y0 = offset(first.field("offsets"), 1);
    key(SDLK_LEFT);
    key(SDLK_LEFT);
    key(SDLK_DOWN);

    const std::string target = dir.root() + "/mods/characters/" + opponent + ".json";
    platform::FileSystem::createDirectory(dir.root() + "/mods/characters");
    fakeDialog(target);
    editor->saveCharacter();
    ASSERT_TRUE(untilDialogsEnd());
    ASSERT_TRUE(platform::FileSystem::exists(target)) << "written where the dialog answered";
    const std::string args = platform::FileSystem::getContent(dir.root() + "/dialog-args");
    EXPECT_NE(args.find("--save"), std::string::npos);
    EXPECT_NE(args.find("/" + opponent + ".json"), std::string::npos) << "the proposed name";
    const rt::Dynamic saved = rt::json::parse(platform::FileSystem::getContent(target));
    EXPECT_EQ(saved.field("animations").asArray()->at(0).field("offsets").toString(),
              rt::json::stringify(rt::Dynamic(rt::makeArray({int32_t(x0) + 2, int32_t(y0) - 1}))));

    key(SDLK_ESCAPE);
    editor.reset();
    auto again = until<PlayState>(5);
    ASSERT_TRUE(again) << "Escape went back to the song";
    ASSERT_TRUE(runUntil(10, [&] { return again->startedCountdown && again->dad; }));
    seconds(1);
    ASSERT_TRUE(again->dad);
    EXPECT_EQ(again->dad->curCharacter, opponent);
    EXPECT_EQ(again->dad->animOffsets->get(anim).toString(),
              rt::Dynamic(rt::makeArray({x0 + 2, y0 - 1})).toString());
    // What the song draws: the opponent dancing its first animation (its idle) is shifted by the
    // new offset.
    ASSERT_TRUE(again->dad->animation->get_curAnim());
    EXPECT_EQ(*again->dad->animation->get_curAnim()->name, anim);
    EXPECT_DOUBLE_EQ(again->dad->offset->x, x0 + 2);
    EXPECT_DOUBLE_EQ(again->dad->offset->y, y0 - 1);
}

}  // namespace
