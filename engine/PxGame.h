#pragma once
// The game object: the root display sprite of everything the engine shows and the owner of the
// current state. On every stage frame it measures the time since the last one, runs fixed update
// steps from a capped accumulator (or one step of the measured length), then draws once. It
// applies state switches and game resets requested through PxG between frames, and reacts to
// focus changes and stage resizes. The clock (getTimer) is replaceable, so tests drive it.

#include "platform/display/Sprite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class BitmapFilter;
class Event;
}
class PxState;
class PxSoundTray;
using PxStatePtr = std::shared_ptr<PxState>;

class PxGame : public platform::Sprite {
public:
    // "A class of state": makes a fresh state with no arguments.
    using StateClass = std::function<PxStatePtr()>;
    using SoundTrayClass = std::function<std::shared_ptr<PxSoundTray>()>;
    using Filters = std::vector<std::shared_ptr<platform::BitmapFilter>>;

    template <class T>
    static StateClass stateClass() {
        return [] { return PxStatePtr(std::make_shared<T>()); };
    }

    // The engine splash screen, installed by the splash class: makes a splash that goes on to the
    // given state when it ends (and then marks the game as just started itself). Without one the
    // game starts with its initial state.
    static std::function<PxStatePtr(const StateClass& next)> makeSplash;
    // Set once a splash has been scheduled in this process.
    static bool splashScheduled;
    // False: frames run their update steps but draw nothing (tests that check state, not pixels).
    static bool drawing;

    // A zero width or height takes the stage's; the facade is initialised here.
    PxGame(int32_t gameWidth = 0, int32_t gameHeight = 0, StateClass initialState = {}, double zoom = 1,
           int32_t updateFramerate = 60, int32_t drawFramerate = 60, bool skipSplash = false,
           bool startFullscreen = false);
    ~PxGame() override;

    // Runs once, when the game sprite is first on a stage.
    void create();
    // One stage frame: time, volume tray, update steps, one draw.
    void onEnterFrame();
    // A pending game reset, then one update step.
    void step();
    void update();
    void updateElapsed();
    void updateInput();
    void draw();
    // Applies the requested state switch.
    void switchState();
    void resetGame();
    void gameStart();
    void onFocus();
    void onFocusLost();
    // The stage changed size.
    void onResize();
    void resizeGame(int32_t width, int32_t height);
    int32_t getTicks() const;
    void setFilters(std::shared_ptr<Filters> filters) { _filters = std::move(filters); }
    void handleReplayRequests() {}

    int32_t focusLostFramerate = 10;
    std::shared_ptr<PxSoundTray> soundTray;
    int32_t ticks = 0;
    // Stage frames this game has finished (the number of the running one, counting from 0).
    uint64_t frames = 0;
    // Stage frames every game of the process has finished: a number no later frame has again.
    static inline uint64_t allFrames = 0;
    bool filtersEnabled = true;
    bool _gameJustStarted = false;
    StateClass _initialState;
    PxStatePtr _state;
    int32_t _total = 0;
    int32_t _startTime = 0;
    double _accumulator = 0;
    double _elapsedMS = 0;
    double _stepMS = 0;
    double _stepSeconds = 0;
    double _maxAccumulation = 0;
    bool _lostFocus = false;
    std::shared_ptr<Filters> _filters;
    std::shared_ptr<platform::Sprite> _inputContainer;
    SoundTrayClass _customSoundTray;
    bool _skipSplash = false;
    bool _startFullscreen = false;
    PxStatePtr _requestedState;
    bool _resetGame = false;
    // The old state's destroy() is running: a switch it asks for would replace the one under way.
    bool _closingState = false;
    // Whole milliseconds of the loop's clock.
    std::function<int32_t()> getTimer;

private:
    void listenToStage();
    bool _created = false;
};
