/*
 * Counts elapsed time into whole periods, and runs a callback when told that a loop has ended.
 * start joins the manager and clears the counters, update only advances them and marks the end,
 * and onLoopFinished, a separate call, leaves the manager when finished and then runs the
 * callback. A timer must be owned by a shared_ptr, since these steps use shared_from_this.
 */
#include "engine/util/PxTimer.h"

#include "engine/util/PxTimerManager.h"

#include <cmath>
#include <limits>

PxTimerManagerPtr PxTimer::globalManager;

// The global manager is looked up once, here; replacing it later does not move existing timers.
PxTimer::PxTimer(const PxTimerManagerPtr& givenManager)
    : manager(givenManager ? givenManager : globalManager) {}

PxTimer* PxTimer::start(double newTime, rt::Function callback, int32_t newLoops) {
    // The flag keeps a restarted timer from being added twice.
    if (auto m = manager.lock(); m && !_inManager) {
        m->add(std::static_pointer_cast<PxTimer>(shared_from_this()));
        _inManager = true;
    }
    time = std::isnan(newTime) ? 0 : std::abs(newTime);
    // Zero loops means endless and a negative count loses its sign. The smallest int has no
    // positive counterpart, so it becomes the largest.
    loops = newLoops == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(newLoops);
    active = true;
    finished = false;
    onComplete = std::move(callback);
    _timeCounter = 0;
    _loopsCounter = 0;
    return this;
}

PxTimer* PxTimer::reset(double newTime) {
    // Written as a negated test so that NaN, like a negative time, keeps the current period.
    if (!(newTime >= 0)) newTime = time;
    return start(newTime, onComplete, loops);
}

void PxTimer::cancel() {
    finished = true;
    active = false;
    // The callback and settings are kept, so reset can start a cancelled timer again.
    if (auto m = manager.lock(); m && _inManager) {
        m->remove(std::static_pointer_cast<PxTimer>(shared_from_this()));
        _inManager = false;
    }
}

void PxTimer::update(double elapsed) {
    _timeCounter += elapsed;
    if (!active || finished) return;
    if (!(time > 0)) {
        // A zero period would meet the loop test for ever: an endless timer counts one period
        // per step, a finite one completes all its periods at once.
        _timeCounter = 0;
        // The endless count stops at the largest int instead of overflowing.
        _loopsCounter = loops > 0 ? loops : (_loopsCounter == std::numeric_limits<int32_t>::max() ? _loopsCounter : _loopsCounter + 1);
        if (loops > 0) finished = true;
        return;
    }
    if (_timeCounter < time) return;
    // Whole periods in one go, so a tiny period and a long step cannot stall the game.
    double periods = std::floor(_timeCounter / time);
    if (periods < 1) periods = 1;  // rounding: the test above already saw one whole period
    // Never counts more loops than remain. With time 0.5 and 1.7 counted, three periods fit; an
    // endless timer takes all three and keeps 0.2, one with two loops left takes two and finishes.
    if (loops > 0) periods = std::min(periods, static_cast<double>(loops - _loopsCounter));
    else periods = std::min(periods, static_cast<double>(std::numeric_limits<int32_t>::max() - _loopsCounter));
    if (periods == 1) _timeCounter -= time;
    else _timeCounter -= periods * time;
    _loopsCounter += static_cast<int32_t>(periods);
    if (loops > 0 && _loopsCounter >= loops) {
        finished = true;
        return;
    }
    // Rounding of the product may leave a last whole period.
    while (_timeCounter >= time && (loops == 0 || _loopsCounter < loops) && _loopsCounter < std::numeric_limits<int32_t>::max()) {
        _timeCounter -= time;
        ++_loopsCounter;
        if (loops > 0 && _loopsCounter >= loops) finished = true;
    }
}

void PxTimer::onLoopFinished() {
    // The callback may drop the last other owner of this timer.
    const PxTimerPtr self = std::static_pointer_cast<PxTimer>(shared_from_this());
    // Cancelling comes first, so a callback that restarts the timer is not undone afterwards.
    if (finished) cancel();
    if (onComplete) {
        // The copy keeps the function alive if the callback replaces or clears onComplete.
        const rt::Function keep = onComplete;
        keep(rt::Dynamic(self));
    }
}

void PxTimer::destroy() { onComplete = {}; }

RT_REGISTER_CLASS(PxTimer)

void PxTimer::describe(rt::ClassBuilder<PxTimer>& c) {
    c.name("engine.util.PxTimer").parent<rt::Object>();
    c.constructor<PxTimerManagerPtr>({"manager"}, {rt::Dynamic()});
    c.staticProperty("globalManager", [] { return globalManager; });
    c.property("manager", &PxTimer::get_manager);
    c.field("time", &PxTimer::time);
    c.field("loops", &PxTimer::loops);
    c.field("active", &PxTimer::active);
    c.field("finished", &PxTimer::finished);
    c.field("onComplete", &PxTimer::onComplete);
    c.property("timeLeft", &PxTimer::get_timeLeft);
    c.property("elapsedTime", &PxTimer::get_elapsedTime);
    c.property("loopsLeft", &PxTimer::get_loopsLeft);
    c.property("elapsedLoops", &PxTimer::get_elapsedLoops);
    c.property("progress", &PxTimer::get_progress);
    c.method("start", [](PxTimer& t, std::optional<double> time, rt::Function cb, std::optional<int32_t> loops) {
        t.start(time.value_or(1), cb, loops.value_or(1));
        return std::static_pointer_cast<PxTimer>(t.shared_from_this());
    });
    c.method("reset", [](PxTimer& t, std::optional<double> time) {
        // An omitted time becomes -1, which reset reads as keeping the current period.
        t.reset(time.value_or(-1));
        return std::static_pointer_cast<PxTimer>(t.shared_from_this());
    });
    c.method("cancel", [](PxTimer& t) { t.cancel(); });
    c.method("update", [](PxTimer& t, double e) { t.update(e); });
    c.method("onLoopFinished", [](PxTimer& t) { t.onLoopFinished(); });
    c.method("destroy", [](PxTimer& t) { t.destroy(); });
}
