#pragma once
// A play state for the stage, event and sub-screen tests: its cameras, the three characters in
// their groups (built from a small atlas in the scratch mods tree) and the icons, without running
// the song set-up. The engine's camera and the tween and timer managers are put back afterwards.

#include "tests/source/CharacterFixtures.h"
#include "tests/support/TraceCount.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/group/PxSpriteGroup.h"
#include "engine/tweens/PxTweenManager.h"
#include "engine/util/PxTimer.h"
#include "engine/util/PxTimerManager.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/play/Conductor.h"
#include "source/play/HealthIcon.h"
#include "source/scripting/KelvorLua.h"
#include "source/play/PlayState.h"

#include <memory>
#include <string>

namespace playtest {

struct PlayStateFixture : gametest::GameTest {
    std::shared_ptr<PlayState> play;
    PxCameraPtr oldCamera;
    PxTweenManagerPtr oldTweens;
    PxTimerManagerPtr oldTimers;
    int32_t oldWidth = PxG::width, oldHeight = PxG::height;

    void SetUp() override {
        GameTest::SetUp();
        oldCamera = PxG::camera;
        oldTweens = PxTween::globalManager;
        oldTimers = PxTimer::globalManager;
        PxG::width = 1280;
        PxG::height = 720;
        PxTween::globalManager = std::make_shared<PxTweenManager>();
        PxTimer::globalManager = std::make_shared<PxTimerManager>();
        Conductor::changeBPM(120);
        Conductor::songPosition = 0;
        chartest::writeAtlas(dir, "chars/play", {{"Play idle", 2}, {"Play hey", 2}, {"Play scared", 2}});
        for (const char* name : {"bf", "gf", "dad", "pico", "gf-car", "bf-car"}) writeCharacter(name);
        PlayState::SONG = rt::Dynamic(rt::makeRecord({{"song", "Test"}, {"speed", 2.0}, {"bpm", 120}}));
        play = std::make_shared<PlayState>();
        play->camGame = std::make_shared<PxCamera>();
        play->camHUD = std::make_shared<PxCamera>();
        play->camOther = std::make_shared<PxCamera>();
        for (const auto& camera : {play->camGame, play->camHUD, play->camOther}) camera->set_zoom(1);
        PxG::camera = play->camGame;
        play->boyfriendGroup = std::make_shared<PxSpriteGroup>(770, 100);
        play->dadGroup = std::make_shared<PxSpriteGroup>(100, 100);
        play->gfGroup = std::make_shared<PxSpriteGroup>(400, 130);
        play->gf = std::make_shared<Character>(0, 0, "gf");
        play->dad = std::make_shared<Character>(0, 0, "dad");
        play->dadGroup->add(play->dad);
        play->boyfriend = std::make_shared<Boyfriend>(0, 0, "bf");
        play->boyfriendGroup->add(play->boyfriend);
        play->iconP1 = std::make_shared<HealthIcon>("bf", true);
        play->iconP2 = std::make_shared<HealthIcon>("dad", false);
    }
    void TearDown() override {
        // The groups are not members of this bare play state, so its destroy does not reach them.
        for (const CharacterPtr& who : {play->gf, play->dad, CharacterPtr(play->boyfriend)})
            if (who) who->destroy();
        play->destroy();
        play.reset();
        PxG::camera = oldCamera;
        PxTween::globalManager = oldTweens;
        PxTimer::globalManager = oldTimers;
        PxG::width = oldWidth;
        PxG::height = oldHeight;
        Conductor::songPosition = 0;
        GameTest::TearDown();
    }
    // A character file over the fixture atlas, its icon named after it.
    void writeCharacter(const std::string& name) const {
        dir.write("mods/characters/" + name + ".json",
                  R"({"image":"chars/play","scale":1,"sing_duration":4,"healthicon":")" + name +
                      R"(","animations":[{"anim":"idle","name":"Play idle","fps":24,"offsets":[0,0]},)"
                      R"({"anim":"hey","name":"Play hey","fps":24,"offsets":[0,0]},)"
                      R"({"anim":"cheer","name":"Play hey","fps":24,"offsets":[0,0]},)"
                      R"({"anim":"scared","name":"Play scared","fps":24,"offsets":[0,0]}]})");
        dir.write("mods/images/icons/icon-" + name + ".png", chartest::solidPng(300, 150));
    }
    // Runs the tweens and timers for `seconds` in steps of the test's own frame time.
    static void run(double seconds, double step = 1.0 / 60) {
        for (double t = 0; t < seconds - 1e-9; t += step) {
            PxTween::globalManager->update(step);
            PxTimer::globalManager->update(step);
        }
    }
};

// The same, as the running play state, with the scripts' load alerts kept off the screen.
struct ScriptedPlayStateFixture : PlayStateFixture {
    std::function<void(const std::string&, const std::string&)> oldAlert;
    void SetUp() override {
        PlayStateFixture::SetUp();
        oldAlert = KelvorLua::alert;
        KelvorLua::alert = [](const std::string&, const std::string&) {};
        PlayState::instance = play.get();
    }
    void TearDown() override {
        PlayState::instance = nullptr;
        KelvorLua::alert = oldAlert;
        PlayStateFixture::TearDown();
    }
    // Writes mods/scripts/<name>.lua and starts it in the play state.
    std::shared_ptr<KelvorLua> script(const std::string& name, const std::string& source) {
        dir.write("mods/scripts/" + name + ".lua", source);
        return play->startLua("mods/scripts/" + name + ".lua");
    }
    // How many trace lines hold the piece.
    int traced(const std::string& piece) const {
        return testsupport::timesTraced(dir.traces, piece);
    }
};

}  // namespace playtest
