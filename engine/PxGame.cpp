/*
 * Sets the engine up once the game sprite reaches the stage, then turns stage frames into update
 * steps and at most one draw each. A frame flows from onEnterFrame through step, which applies a
 * pending reset, to update, which applies a pending state switch before it runs the current state.
 * A state change has two halves: something fills _requestedState, and switchState later destroys
 * the old state and creates the requested one. The constructor has to initialise PxG before the
 * rest can run, because the loop works through its shared cameras, signals and front ends.
 */
#include "engine/PxGame.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/graphics/tile/PxDrawBaseItem.h"
#include "engine/input/PxPointer.h"
#include "engine/input/PxSwipe.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/system/frontEnds/PluginFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/system/frontEnds/VCRFrontEnd.h"
#include "engine/system/PxAssets.h"
#include "engine/system/PxSplash.h"
#include "engine/system/ui/PxSoundTray.h"
#include "platform/app/FrameLog.h"
#include "platform/app/Timer.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/system/FreeMemory.h"
#include "platform/utils/Assets.h"
#include "runtime/Class.h"
#include "runtime/Trace.h"

#include <algorithm>

// Built here rather than installed from the splash's file, so no order of static set-up can
// leave it empty.
std::function<PxStatePtr(const PxGame::StateClass&)> PxGame::makeSplash = [](const PxGame::StateClass& next) {
    // The next state travels in a static of the splash class, so the splash itself can be made
    // with no arguments.
    PxSplash::nextState = next;
    return std::static_pointer_cast<PxState>(std::make_shared<PxSplash>());
};
bool PxGame::splashScheduled = false;
bool PxGame::drawing = true;

namespace {
// The token of the asset-change listener of the game that started last.
int assetListenerToken = -1;
}  // namespace

PxGame::PxGame(int32_t gameWidth, int32_t gameHeight, StateClass initialState, double zoom, int32_t updateRate,
               int32_t drawRate, bool skipSplash, bool startFullscreen)
    : _customSoundTray([] { return std::make_shared<PxSoundTray>(); }),
      getTimer([] { return platform::getTimer(); }) {
    _startFullscreen = startFullscreen;
    _inputContainer = std::make_shared<platform::Sprite>();
    platform::Stage* host = PxG::get_stage();
    if (gameWidth == 0) gameWidth = host ? host->stageWidth() : 0;
    if (gameHeight == 0) gameHeight = host ? host->stageHeight() : 0;
    // Must come before the frame rates are set and before create, which both work through PxG.
    PxG::init(this, gameWidth, gameHeight, zoom);
    PxG::set_updateFramerate(updateRate);
    PxG::set_drawFramerate(drawRate);
    // Refused rates leave the loop without a step; fall back to the usual sixty.
    if (_stepMS <= 0) PxG::set_updateFramerate(60);
    if (_maxAccumulation <= 0) PxG::set_drawFramerate(60);
    // Starts with one whole step in hand, so the first frame runs an update even if hardly any
    // time has passed since create.
    _accumulator = _stepMS;
    _skipSplash = skipSplash;
    // An empty factory is replaced here because resetGame calls _initialState without testing it.
    _initialState = initialState ? std::move(initialState) : stateClass<PxState>();
    addEventListener(platform::Event::ADDED_TO_STAGE, [this](platform::Event&) { create(); });
}

PxGame::~PxGame() {
    // A game that a newer one has replaced in PxG must leave the facade and the listener token
    // alone: both belong to the newer game by then.
    if (PxG::game == this) {
        PxG::game = nullptr;
        if (assetListenerToken >= 0) platform::Assets::removeChangeListener(assetListenerToken);
        assetListenerToken = -1;
    }
}

void PxGame::create() {
    // Being added to a stage again fires the same event, so _created keeps the set-up to a single
    // run.
    if (_created || !stage()) return;
    _created = true;
    _startTime = getTimer();
    // Taken right after _startTime, so the first frame measures only the time since this point,
    // not the clock's whole reading.
    _total = getTicks();
    PxPointer::game.sprite = weak_from_this();
    PxPointer::game.ticks = _total;
    PxG::set_fullscreen(_startFullscreen);
    stage()->setScaleMode("noScale");
    stage()->setAlign("topLeft");
    stage()->setFrameRate(PxG::drawFramerate);
    addChild(_inputContainer);
    // The tray's caption uses the engine font.
    PxAssets::registerFonts();
    soundTray = _customSoundTray ? _customSoundTray() : nullptr;
    if (soundTray) {
        addChild(soundTray);
        if (PxG::sound) {
            // The sound front end gets a weak pointer, so its callback neither keeps the tray
            // alive nor touches one that is gone.
            std::weak_ptr<PxSoundTray> tray = soundTray;
            PxG::sound->soundTray = [tray] {
                if (auto t = tray.lock()) t->show();
            };
        }
    }
    listenToStage();
    // resetGame only fills _requestedState; switchState makes it current at once, and resizeGame
    // comes last so that the new state also hears the stage size.
    resetGame();
    switchState();
    resizeGame(stage()->stageWidth(), stage()->stageHeight());
    if (assetListenerToken >= 0) platform::Assets::removeChangeListener(assetListenerToken);
    assetListenerToken = platform::Assets::addChangeListener([] { PxG::bitmap().onAssetsReload(); });
}

void PxGame::listenToStage() {
    platform::Stage* st = stage();
    // The handlers hold a plain this, so each listener is tied to the life of the game sprite.
    const std::weak_ptr<const void> life = weak_from_this();
    auto listen = [&](const char* type, void (PxGame::*handler)()) {
        platform::EventListener l([this, handler](platform::Event&) { (this->*handler)(); });
        st->addEventListener(type, l.whileAlive(life));
    };
    listen(platform::Event::DEACTIVATE, &PxGame::onFocusLost);
    listen(platform::Event::ACTIVATE, &PxGame::onFocus);
    listen(platform::Event::ENTER_FRAME, &PxGame::onEnterFrame);
    listen(platform::Event::RESIZE, &PxGame::onResize);
}

int32_t PxGame::getTicks() const { return getTimer() - _startTime; }

void PxGame::onEnterFrame() {
    // Counted at the end, so what runs between two draws (the events polled before this one
    // included) is one frame.
    struct FrameEnd {
        uint64_t& frames;
        // A destructor does the counting so that the early returns for lost focus and a paused
        // replay count as frames too.
        ~FrameEnd() {
            ++frames;
            ++allFrames;
            // A flood of one line that has stopped still gets its count written.
            rt::flushTraceRepeats();
        }
    } frameEnd{frames};
    ticks = getTicks();
    _elapsedMS = ticks - _total;
    // Moved on before any early return, so time spent unfocused or paused is not saved up and
    // replayed as a burst of steps afterwards.
    _total = ticks;
    PxPointer::game.ticks = ticks;
    // Ahead of the pause checks, so the volume tray keeps animating while the game itself stands
    // still.
    if (soundTray && soundTray->active) soundTray->update(_elapsedMS);
    if (_lostFocus && PxG::autoPause) return;
    if (PxG::vcr && PxG::vcr->paused) {
        if (PxG::vcr->stepRequested) {
            PxG::vcr->stepRequested = false;
        } else if (_state == _requestedState) {
            // A pending switch is never held back by the pause.
            return;
        }
    }
    if (PxG::fixedTimestep) {
        // With a step of 20, a cap of 100 and 10 left over, a frame of 45 gives 55: two steps run
        // and 15 stay for the next frame. A frame of 500 is cut to 100, which is five steps, so a
        // long stall cannot demand an endless catch-up.
        _accumulator = std::min(_maxAccumulation, _accumulator + _elapsedMS);
        while (_accumulator >= _stepMS) {
            step();
            _accumulator -= _stepMS;
        }
    } else {
        step();
    }
    if (drawing) draw();
}

void PxGame::step() {
    if (_resetGame) {
        // The flag is cleared after the reset, so a further request raised while the reset runs is
        // folded into it. The update below then makes the switch in the same step, unless the
        // current state is inactive.
        resetGame();
        _resetGame = false;
    }
    update();
}

void PxGame::update() {
    // Nothing at all runs, not even a pending switch, while the state is inactive or gone.
    if (_state && (!_state->active || !_state->exists)) return;
    if (_state != _requestedState) switchState();
    if (!_state) return;
    updateElapsed();
    PxG::signals->preUpdate.dispatch();
    updateInput();
    if (PxG::sound) PxG::sound->update(PxG::elapsed);
    if (PxG::plugins) PxG::plugins->update(PxG::elapsed);
    // A local owner keeps the state alive through its own update, even if that update leads to
    // _state being replaced.
    const PxStatePtr state = _state;
    state->tryUpdate(PxG::elapsed);
    PxG::cameras->update(PxG::elapsed);
    PxG::signals->postUpdate.dispatch();
    // Cleared after the state has run, so each swipe is seen by one step only.
    PxG::swipes.clear();
    // Written only on change: the step must not copy the filter list every time.
    if (filtersEnabled && _filters) {
        if (filters() != *_filters) platform::Sprite::setFilters(*_filters);
    } else if (!filters().empty()) {
        platform::Sprite::setFilters({});
    }
}

void PxGame::updateElapsed() {
    if (PxG::fixedTimestep) {
        PxG::elapsed = PxG::timeScale * _stepSeconds;
    } else {
        // Both sides carry timeScale, so the cap limits measured time: at scale 0.5 with
        // maxElapsed 0.1, a frame of 50 ms gives 0.025 and one of 400 ms gives 0.05.
        PxG::elapsed = std::min(PxG::timeScale * _elapsedMS / 1000, PxG::maxElapsed * PxG::timeScale);
    }
}

void PxGame::updateInput() {
    if (PxG::inputs) PxG::inputs->update();
}

void PxGame::draw() {
    if (!_state || !_state->visible || !_state->exists) return;
    PxG::signals->preDraw.dispatch();
    // The counter restarts with each draw, so it holds the calls of one frame.
    if (PxG::renderTile) PxDrawBaseItem::drawCalls = 0;
    PxG::cameras->lock();
    if (PxG::plugins) PxG::plugins->draw();
    const PxStatePtr state = _state;
    state->draw();
    // In tile mode the state's draw comes first and the cameras render afterwards, still between
    // lock and unlock.
    if (PxG::renderTile) PxG::cameras->render();
    PxG::cameras->unlock();
    PxG::signals->postDraw.dispatch();
}

void PxGame::switchState() {
    if (!_requestedState) return;
    PxG::cameras->reset();
    if (PxG::inputs) PxG::inputs->onStateSwitch();
    if (PxG::sound) PxG::sound->destroy(false);
    PxG::signals->preStateSwitch.dispatch();
    // Moving the pointer out leaves _state empty while the old state is destroyed. The local owner
    // ends with this block, so its reference is dropped before the cache is cleared and memory is
    // given back.
    if (PxStatePtr old = std::move(_state)) {
        _closingState = true;
        old->destroy();
        _closingState = false;
    }
    PxG::bitmap().clearCache();
    // What the old screen held is free now: the allocator may hand it back before the new one
    // builds.
    platform::FreeMemory::giveBack();
    // Set before create runs, so code called from there already finds the new state as the current
    // one.
    _state = _requestedState;
    const PxStatePtr state = _state;
    if (const rt::ClassInfo* info = state->classInfo()) platform::FrameLog::fromEnvironment().mark("screen", info->simpleName());
    if (_gameJustStarted) PxG::signals->preGameStart.dispatch();
    PxG::signals->preStateCreate.dispatch(state);
    state->create();
    if (_gameJustStarted) gameStart();
    PxG::signals->postStateSwitch.dispatch();
}

void PxGame::gameStart() {
    PxG::signals->postGameStart.dispatch();
    _gameJustStarted = false;
}

void PxGame::resetGame() {
    PxG::signals->preGameReset.dispatch();
    // A first run with a splash takes the other branch and leaves _gameJustStarted alone. With the
    // splash skipped the flag is set here, so the next switchState sends the game start signals.
    // Once a splash has been scheduled, later resets go straight to the initial state.
    if (_skipSplash || splashScheduled || !makeSplash) {
        _requestedState = _initialState();
        if (!splashScheduled) _gameJustStarted = true;
    } else {
        splashScheduled = true;
        _requestedState = makeSplash(_initialState);
        _skipSplash = true;
    }
    PxG::reset();
    PxG::signals->postGameReset.dispatch();
}

// The flag, the signal and the state's handler apply in any case; slowing the stage and telling
// sound and input happen only with autoPause on. onFocus mirrors this.
void PxGame::onFocusLost() {
    _lostFocus = true;
    PxG::signals->focusLost.dispatch();
    if (_state) _state->onFocusLost();
    if (!PxG::autoPause) return;
    if (stage()) stage()->setFrameRate(focusLostFramerate);
    if (PxG::sound) PxG::sound->onFocusLost();
    if (PxG::inputs) PxG::inputs->onFocusLost();
}

void PxGame::onFocus() {
    _lostFocus = false;
    PxG::signals->focusGained.dispatch();
    if (_state) _state->onFocus();
    if (!PxG::autoPause) return;
    if (stage()) stage()->setFrameRate(PxG::drawFramerate);
    if (PxG::sound) PxG::sound->onFocus();
    if (PxG::inputs) PxG::inputs->onFocus();
}

void PxGame::onResize() {
    if (!stage()) return;
    if (PxG::renderTile) PxG::bitmap().onContext();
    resizeGame(stage()->stageWidth(), stage()->stageHeight());
}

void PxGame::resizeGame(int32_t width, int32_t height) {
    // PxG takes the new size first, so the state, the cameras and the signal's listeners can read
    // it there.
    PxG::resizeGame(width, height);
    if (_state) _state->onResize(width, height);
    PxG::cameras->resize();
    PxG::signals->gameResized.dispatch(width, height);
    if (soundTray) soundTray->screenCenter();
}
