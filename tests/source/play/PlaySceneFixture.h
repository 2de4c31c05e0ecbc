#pragma once
// A headless game whose first screen is the play state, on a scratch working directory that sees
// the built content (assets/ and manifest/ link to it) and has its own mods/ folder, so a test can
// add scripts and files without touching the build. Time moves only when the test says.

#include "tests/engine/GameLoopFixture.h"
#include "tests/support/ContentTree.h"
#include "tests/support/DrawingOff.h"
#include "tests/source/GameTestSupport.h"

#include "engine/addons/transition/PxTransitionableState.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"
#include "runtime/Json.h"
#include "source/play/Conductor.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"

#include <filesystem>
#include <memory>
#include <string>

namespace playscene {

struct PlaySceneFixture : gameloop::GameFixture {
    testsupport::DrawingOff drawingOff;
    testsupport::BuiltImagesDecodedOnce builtImages;
    gametest::ScratchDir dir;

    void SetUp() override {
        GameFixture::SetUp();
        gametest::resetGameStatics();
        const std::filesystem::path content = KELVOR_CONTENT_ROOT;
        for (const char* link : {"assets", "manifest"})
            std::filesystem::create_directory_symlink(content / link, std::filesystem::path(dir.root()) / link);
        for (const char* name : {"shared", "default"})
            platform::Assets::registerLibrary(name, platform::AssetLibrary::fromManifest(platform::AssetManifest::fromFile(
                                                        std::string("manifest/") + name + ".json")));
        Paths::setCurrentLevel("shared");  // what the loading step picks for a song of no week
        PxTransitionableState::skipNextTransOut = true;
    }
    void TearDown() override {
        leave();
        PxTransitionableState::skipNextTransIn = PxTransitionableState::skipNextTransOut = false;
        CustomFadeTransition::nextCamera = nullptr;
        CustomFadeTransition::finishCallback = {};
        PlayState::curStage.clear();
        PlayState::seenCutscene = false;
        PlayState::prevCamFollow = nullptr;
        PlayState::prevCamFollowPos = nullptr;
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
        Conductor::bpmChangeMap = rt::makeArray();
        gametest::resetGameStatics();
        platform::Assets::reset();
        GameFixture::TearDown();
    }

    // Ends the game as leaving the song would: the screen is destroyed (its bars let go of it).
    void leave() {
        if (auto state = PxG::get_state()) state->destroy();
        if (game && game->parent()) stage->removeChild(game.get());
        game.reset();
    }

    // Starts the game on a play state of the chart given as the JSON of its song record.
    std::shared_ptr<PlayState> play(const std::string& songJson) {
        PlayState::SONG = rt::json::parse(songJson);
        game = std::make_shared<PxGame>(1280, 720, PxGame::stateClass<PlayState>(), 1, 60, 60, true);
        game->getTimer = [this] { return now; };
        stage->addChild(game);
        return std::dynamic_pointer_cast<PlayState>(PxG::get_state());
    }
    // Frames of `step` ms until `ms` have passed.
    void run(double ms, int32_t step = 17) {
        for (double done = 0; done < ms; done += step) frame(step);
    }
};

// A small chart: one player note per beat for `beats` beats at `bpm`.
inline std::string simpleChart(double bpm = 150, int beats = 4, const std::string& extra = "") {
    std::string notes;
    const double crochet = 60000 / bpm;
    for (int i = 0; i < beats; ++i) notes += (i ? "," : "") + std::string("[") + std::to_string(crochet * i) + ",0,0]";
    return R"({"song":"Scene Test","bpm":)" + std::to_string(bpm) +
           R"(,"speed":1,"needsVoices":false,"player1":"bf","player2":"brass","gfVersion":"gf")" + extra +
           R"(,"notes":[{"mustHitSection":true,"sectionNotes":[)" + notes + "]}]}";
}

}  // namespace playscene
