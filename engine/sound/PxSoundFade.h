#pragma once
// A running volume fade of one sound: a number going linearly from a start to an end value over
// a duration in seconds of game time, handed to the sound at every update step. Fades advance
// together through updateAll(), once per update step, after the sounds themselves.

#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <vector>

class PxSound;
class PxSoundFade;
using PxSoundFadePtr = std::shared_ptr<PxSoundFade>;

class PxSoundFade : public rt::Object {
    RT_CLASS(PxSoundFade)

public:
    PxSoundFade() = default;

    // Starts a fade of `sound`'s volume; onComplete gets the finished fade. A zero (or negative)
    // duration never runs: no value is handed out and it never completes.
    static PxSoundFadePtr start(PxSound* sound, double from, double to, double duration,
                                rt::Function onComplete);
    // Advances every running fade; completions run after all of them have moved.
    static void updateAll(double elapsed);
    // Running fades (for tests and the debugger).
    static std::size_t runningCount();

    // Stops the fade where it is; its completion does not run.
    void cancel();
    void update(double elapsed);

    double value = 0;
    double scale = 0;
    double duration = 0;
    bool active = false;
    bool finished = false;
    int32_t executions = 0;
    rt::Function onComplete;

private:
    friend class PxSound;
    static std::vector<PxSoundFadePtr>& running();
    void finish();

    PxSound* _sound = nullptr;  // cleared by the sound when it goes away
    double _start = 0;
    double _range = 0;
    double _secondsSinceStart = 0;
};
