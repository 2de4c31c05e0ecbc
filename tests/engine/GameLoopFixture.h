/*
 * Puts a PxGame on a private 1280x720 stage and steps it by hand: a test calls startGame, then
 * frame with the milliseconds that should pass, and reads the result from a log. States,
 * sub-states and the input manager can share that log, so its order shows how their calls
 * interleave. GameFixture copies the globals while it is constructed, replaces some in SetUp and
 * writes the copies back in TearDown. A test that changes a further global therefore needs both a
 * saved member and a line in TearDown.
 */
#pragma once
// A headless game for the loop, state and facade tests: its own stage, a manual clock, a
// recording state class and fresh front ends, with every global the game touches put back
// afterwards so the other suites of the binary see what they left.

#include "engine/PxBasic.h"
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/PxObject.h"
#include "engine/PxState.h"
#include "engine/PxSubState.h"
#include "engine/input/IPxInputManager.h"
#include "engine/input/PxPointer.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/system/frontEnds/PluginFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/PxTween.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/touch/PxTouchManager.h"
#include "engine/util/PxSave.h"
#include "engine/util/PxTimer.h"
#include "platform/display/Stage.h"
#include "platform/net/FileReference.h"
#include "platform/net/SharedObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace gameloop {

using Log = std::vector<std::string>;

// A state that writes its life into a log under a name.
class RecState : public PxState {
public:
    // The log is borrowed and must outlive the state. It may be null, in which case note drops the
    // entry and the counters still work.
    RecState(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
    void create() override {
        ++creates;
        note("create");
        // Runs after the count is raised, so the hook sees creates == 1 on the first call.
        if (onCreate) onCreate(*this);
    }
    void update(double elapsed) override {
        ++updates;
        lastElapsed = elapsed;
        note("update");
        // The hook comes before the base update, so what it changes on the state is in place when
        // the base runs.
        if (onUpdate) onUpdate(*this);
        PxState::update(elapsed);
    }
    void draw() override {
        ++draws;
        note("draw");
        PxState::draw();
    }
    void destroy() override {
        // Noted before the base call, so this entry precedes anything logged while the base tears
        // down.
        note("destroy");
        PxState::destroy();
    }
    // With agree false the base is not asked at all and the switch is refused.
    bool switchTo(const PxStatePtr& next) override { return agree && PxState::switchTo(next); }
    void onFocusLost() override { note("focusLost"); }
    void onFocus() override { note("focus"); }
    void onResize(int32_t w, int32_t h) override { note("resize " + std::to_string(w) + "x" + std::to_string(h)); }

    void note(const std::string& what) {
        // A state named "A" logs its creation as "A.create".
        if (log_) log_->push_back(name_ + "." + what);
    }

    int creates = 0, updates = 0, draws = 0;
    // Stays at -1 until the first update, which tells "not updated yet" from an elapsed time of 0.
    double lastElapsed = -1;
    bool agree = true;
    std::function<void(RecState&)> onCreate, onUpdate;

private:
    Log* log_;
    std::string name_;
};

// Records like RecState, with the same order of count, note, hook and base call in update, but
// adds no entries for drawing, focus or resizing.
class RecSubState : public PxSubState {
public:
    RecSubState(Log* log, std::string name, uint32_t color = 0) : PxSubState(color), log_(log), name_(std::move(name)) {}
    void create() override {
        ++creates;
        note("create");
    }
    void update(double elapsed) override {
        ++updates;
        note("update");
        if (onUpdate) onUpdate(*this);
        PxSubState::update(elapsed);
    }
    void destroy() override {
        note("destroy");
        PxSubState::destroy();
    }
    void note(const std::string& what) {
        if (log_) log_->push_back(name_ + "." + what);
    }
    int creates = 0, updates = 0;
    std::function<void(RecSubState&)> onUpdate;

private:
    Log* log_;
    std::string name_;
};

// An input manager that logs the calls the game makes on it.
class RecInput : public IPxInputManager {
public:
    // Unlike in the states, the log is used without a null check, so a real one must be passed.
    explicit RecInput(Log* log) : log_(log) {}
    void destroy() override {}
    void reset() override { log_->push_back("inputs.reset"); }
    // Counted instead of logged, so that routine updates do not fill the log between the entries a
    // test compares.
    void update() override { ++updates; }
    void onFocus() override { log_->push_back("inputs.focus"); }
    void onFocusLost() override { log_->push_back("inputs.focusLost"); }
    int updates = 0;

private:
    Log* log_;
};

struct GameFixture : ::testing::Test {
    // Declared before the game, so it is destroyed after it and outlives the states that write to
    // it.
    Log log;
    int32_t now = 0;
    std::shared_ptr<platform::Stage> stage;
    std::shared_ptr<PxGame> game;
    std::string storage;

    // Globals the game writes; put back in TearDown.
    int32_t oldWidth = PxG::width, oldHeight = PxG::height;
    // These initialisers run when the fixture is constructed, before SetUp replaces anything. A
    // copy taken after the replacement would put the test's own object back.
    bool oldTile = PxG::renderTile, oldBlit = PxG::renderBlit;
    std::optional<PxRenderMethod> oldMethod = PxG::renderMethod;
    std::shared_ptr<InputFrontEnd> oldInputs = PxG::inputs;
    std::shared_ptr<PxKeyboard> oldKeys = PxG::keys;
    std::shared_ptr<PxMouse> oldMouse = PxG::mouse;
    std::shared_ptr<PxTouchManager> oldTouches = PxG::touches;
    std::shared_ptr<CameraFrontEnd> oldCameras = PxG::cameras;
    std::shared_ptr<SignalFrontEnd> oldSignals = PxG::signals;
    std::shared_ptr<PluginFrontEnd> oldPlugins = PxG::plugins;
    std::shared_ptr<SoundFrontEnd> oldSound = PxG::sound;
    std::shared_ptr<SoundFrontEnd> oldCurrentSound = SoundFrontEnd::current();
    std::shared_ptr<PxSave> oldSave = PxG::save;
    PxCameraPtr oldCamera = PxG::camera;
    PxCameraList oldDefaults = PxBasic::defaultCameras();
    std::function<uint32_t()> oldBg = PxCamera::frontEndBgColor;
    std::function<void(PxCamera&)> oldResized = PxCamera::cameraResized;
    double oldDefaultZoom = PxCamera::defaultZoom, oldInitialZoom = PxCamera::gameInitialZoom;
    int32_t oldCameraRate = PxCamera::updateFramerate;
    // Copied by coordinates, because the scale is one shared object that the game changes in
    // place; TearDown writes the numbers back with set.
    PxPoint oldStageScale{PxCamera::stageScale().x, PxCamera::stageScale().y};
    std::function<PxPointer::CameraView(const PxCameraPtr&)> oldView = PxPointer::cameraView;
    PxPointer::GameView oldGameView = PxPointer::game;
    PxTimerManagerPtr oldTimers = PxTimer::globalManager;
    PxTweenManagerPtr oldTweens = PxTween::globalManager;
    bool oldPixelPerfect = PxObject::defaultPixelPerfectPosition;
    std::function<PxStatePtr(const PxGame::StateClass&)> oldSplash = PxGame::makeSplash;
    bool oldSplashScheduled = PxGame::splashScheduled;

    void SetUp() override {
        // mkdtemp writes the unique name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/kelvor-game-XXXXXX";
        storage = ::mkdtemp(tmpl);
        // Set before a test can bind a save, so that its files land in the temporary folder.
        platform::SharedObject::setStorageRoot(storage);
        PxG::cameras = std::make_shared<CameraFrontEnd>();
        PxG::signals = std::make_shared<SignalFrontEnd>();
        PxG::save = std::make_shared<PxSave>();
        PxGame::makeSplash = nullptr;
        PxGame::splashScheduled = false;
        stage = std::make_shared<platform::Stage>(1280, 720);
        PxG::hostStage = stage;
    }

    void TearDown() override {
        // A game from makeGame that was not added to the stage has no parent and needs no removal.
        if (game && game->parent()) stage->removeChild(game.get());
        // Must come before PxG::sound is put back, or the saved front end would be destroyed in
        // place of the test's.
        if (PxG::sound) PxG::sound->destroy(true);
        // Released before the globals are restored, so that whatever its destruction still writes
        // to them is overwritten below.
        game.reset();
        PxG::hostStage = nullptr;
        PxG::width = oldWidth;
        PxG::height = oldHeight;
        PxG::renderTile = oldTile;
        PxG::renderBlit = oldBlit;
        PxG::renderMethod = oldMethod;
        PxG::inputs = oldInputs;
        PxG::keys = oldKeys;
        PxG::mouse = oldMouse;
        PxG::touches = oldTouches;
        PxG::cameras = oldCameras;
        PxG::signals = oldSignals;
        PxG::plugins = oldPlugins;
        PxG::sound = oldSound;
        SoundFrontEnd::current() = oldCurrentSound;
        PxG::save = oldSave;
        PxG::camera = oldCamera;
        PxBasic::defaultCameras() = oldDefaults;
        PxCamera::frontEndBgColor = oldBg;
        PxCamera::cameraResized = oldResized;
        PxCamera::defaultZoom = oldDefaultZoom;
        PxCamera::gameInitialZoom = oldInitialZoom;
        PxCamera::updateFramerate = oldCameraRate;
        PxCamera::stageScale().set(oldStageScale.x, oldStageScale.y);
        PxPointer::cameraView = oldView;
        PxPointer::game = oldGameView;
        PxTimer::globalManager = oldTimers;
        PxTween::globalManager = oldTweens;
        PxObject::defaultPixelPerfectPosition = oldPixelPerfect;
        PxGame::makeSplash = oldSplash;
        PxGame::splashScheduled = oldSplashScheduled;
        PxG::bitmap().reset();
        platform::SharedObject::setStorageRoot("");
        std::error_code ec;
        // The error_code overload does not throw, so a folder that can't be removed does not fail
        // the test.
        std::filesystem::remove_all(storage, ec);
    }

    // A state class whose instances log under `name`.
    PxGame::StateClass recClass(const std::string& name) {
        // Makes a new state on each call. It captures the fixture, so the returned function must
        // not be used after the test.
        return [this, name] { return PxStatePtr(std::make_shared<RecState>(&log, name)); };
    }

    // Makes the game (not yet on the stage) on the manual clock.
    void makeGame(int32_t w = 640, int32_t h = 360, int32_t updateRate = 60, int32_t drawRate = 60,
                  const std::string& first = "A", bool skipSplash = true) {
        game = std::make_shared<PxGame>(w, h, recClass(first), 1, updateRate, drawRate, skipSplash);
        // The game reads its time from now, which frame advances; frame(16) followed by frame(17)
        // leaves it at 33.
        game->getTimer = [this] { return now; };
    }
    // Makes the game and puts it on the stage, which creates the first state.
    void startGame(int32_t w = 640, int32_t h = 360, int32_t updateRate = 60, int32_t drawRate = 60) {
        // Takes the defaults for the rest: first state "A" and no splash. For another first state,
        // call makeGame and add the game to the stage yourself.
        makeGame(w, h, updateRate, drawRate);
        stage->addChild(game);
    }
    // One stage frame, `ms` after the previous one; like the application's frame it first
    // reports the answers of file dialogs.
    void frame(int32_t ms) {
        // Time moves first, so the game already sees the new tick while it handles the frame.
        now += ms;
        platform::FileReference::pollDialogs();
        stage->broadcastEnterFrame();
    }
    // Null when the running state is not a RecState.
    std::shared_ptr<RecState> current() const { return std::dynamic_pointer_cast<RecState>(PxG::get_state()); }
    // Logs each lifecycle signal by name.
    void logSignals() {
        // The listeners go on the front end SetUp made, which TearDown swaps out again. Call this
        // before startGame to catch the start signals as well.
        auto& s = *PxG::signals;
        auto on = [this](SignalFrontEnd::Signal0& sig, const char* name) {
            // The name is kept as a bare pointer, so pass string literals.
            sig.add([this, name] { log.push_back(name); });
        };
        on(s.preStateSwitch, "preStateSwitch");
        on(s.postStateSwitch, "postStateSwitch");
        on(s.preGameReset, "preGameReset");
        on(s.postGameReset, "postGameReset");
        on(s.preGameStart, "preGameStart");
        on(s.postGameStart, "postGameStart");
        s.preStateCreate.add([this](std::shared_ptr<PxState> st) {
            auto rec = std::dynamic_pointer_cast<RecState>(st);
            const bool isCurrent = PxG::get_state() == st;
            // A RecState that is not yet current and not yet created logs "preStateCreate pending
            // uncreated". Other kinds of state have no count to read and are logged as created.
            log.push_back(std::string("preStateCreate") + (isCurrent ? " current" : " pending") +
                          (rec && rec->creates == 0 ? " uncreated" : " created"));
        });
    }
};

// A game on a manual tick count with a keyboard on the test's stage as PxG.keys.
struct KeyboardGameFixture : GameFixture {
    void SetUp() override {
        // Has to run first, since the keyboard is built on the stage it makes. The game is left
        // off the stage, so a test adds it when ready.
        GameFixture::SetUp();
        makeGame();
        keys = std::make_shared<PxKeyboard>(stage);
        // The base TearDown puts the former keyboard back.
        PxG::keys = keys;
    }
    std::shared_ptr<PxKeyboard> keys;
};

}  // namespace gameloop
