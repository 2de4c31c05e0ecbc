/*
 * Runs a list of shared timers in two phases: an update step first advances the running ones and
 * gathers those whose loop counter moved, then reports the finished periods to the gathered ones.
 * Reporting works from its own list, so callbacks can change the main one meanwhile. The main list
 * also serves the early finish of active counted timers and the wipe bound to a signal, which is
 * held weakly and unhooked on rebinding, destroy and destruction.
 */
#include "engine/util/PxTimerManager.h"

#include "engine/util/PxSignal.h"

PxTimerManager::PxTimerManager() { set_visible(false); }

PxTimerManager::~PxTimerManager() {
    if (auto signal = _stateSwitch.lock()) signal->remove(_clearListener);
}

void PxTimerManager::add(const PxTimerPtr& timer) { _timers.push_back(timer); }

void PxTimerManager::remove(const PxTimerPtr& timer) {
    for (std::size_t i = 0; i < _timers.size(); ++i) {
        if (_timers[i] != timer) continue;
        // The last timer fills the gap, which avoids shifting the rest but changes the order:
        // removing A from A, B, C leaves C, B.
        _timers[i] = std::move(_timers.back());
        _timers.pop_back();
        return;
    }
}

// The dropped timers forget their place in the list, so a later start adds them again.
void PxTimerManager::clear() {
    std::vector<PxTimerPtr> dropped;
    dropped.swap(_timers);
    for (const PxTimerPtr& t : dropped)
        if (t) t->_inManager = false;
}

void PxTimerManager::completeAll() {
    // Endless timers (loops 0 or below) are passed over, as they have no last period to reach.
    std::vector<PxTimerPtr> pending;
    for (const PxTimerPtr& t : _timers)
        if (t && t->loops > 0 && t->active) pending.push_back(t);
    for (const PxTimerPtr& t : pending) {
        // Bounded by the periods left, so a callback that restarts or pauses its timer cannot
        // keep this loop going.
        for (int32_t left = t->get_loopsLeft(); !t->finished && left > 0; --left) {
            // Feeds exactly the rest of the current period; a timer with loops 3 and 1 elapsed
            // gets at most two rounds.
            t->update(t->get_timeLeft());
            t->onLoopFinished();
        }
    }
}

void PxTimerManager::forEach(const std::function<void(const PxTimerPtr&)>& function) {
    for (std::size_t i = 0; i < _timers.size(); ++i) function(_timers[i]);
}

void PxTimerManager::update(double elapsed) {
    std::vector<PxTimerPtr> looped;
    // Borrows the member's storage to save allocations; an update nested in a callback finds the
    // member empty and cannot disturb this list.
    looped.swap(_loopedScratch);
    for (std::size_t i = 0; i < _timers.size(); ++i) {
        const PxTimerPtr t = _timers[i];
        // The negated comparison also rejects a NaN time, which a test for time < 0 would let
        // through.
        if (!t || !t->active || t->finished || !(t->time >= 0)) continue;
        const int32_t before = t->get_elapsedLoops();
        t->update(elapsed);
        if (t->get_elapsedLoops() != before) looped.push_back(t);
    }
    for (std::size_t k = 0; k < looped.size(); ++k) {
        const PxTimerPtr t = std::move(looped[k]);
        t->onLoopFinished();
    }
    looped.clear();
    _loopedScratch.swap(looped);
}

void PxTimerManager::listenToStateSwitch(const std::shared_ptr<PxSignal0>& preStateSwitch) {
    if (auto old = _stateSwitch.lock()) old->remove(_clearListener);
    _stateSwitch = preStateSwitch;
    if (!preStateSwitch) return;
    // shared_from_this needs an existing shared_ptr owner, so this cannot be called from the
    // constructor.
    _clearListener = rt::method(std::static_pointer_cast<PxTimerManager>(shared_from_this()), &PxTimerManager::clear);
    preStateSwitch->add(_clearListener);
}

void PxTimerManager::destroy() {
    _timers.clear();
    if (auto signal = _stateSwitch.lock()) signal->remove(_clearListener);
    _stateSwitch.reset();
    PxBasic::destroy();
}

RT_REGISTER_CLASS(PxTimerManager)

void PxTimerManager::describe(rt::ClassBuilder<PxTimerManager>& c) {
    c.name("engine.util.PxTimerManager").parent<PxBasic>();
    c.constructor<>();
    c.method("add", [](PxTimerManager& m, PxTimerPtr t) { m.add(t); });
    c.method("remove", [](PxTimerManager& m, PxTimerPtr t) { m.remove(t); });
    c.method("clear", [](PxTimerManager& m) { m.clear(); });
    c.method("completeAll", [](PxTimerManager& m) { m.completeAll(); });
    c.method("forEach", [](PxTimerManager& m, rt::Function f) { m.forEach([&f](const PxTimerPtr& t) { f(t); }); });
}
