/*
 * Carries one tween through its life: the constructor reads the options, start() resets the clock,
 * update() turns elapsed seconds into `scale`, and finish() ends the tween or sends it round
 * again. update() only marks the tween as finished; PxTweenManager::update() sees the mark and
 * calls finish() after its pass over the list. Ending goes through onEnd(), which passes the
 * remaining chain to the next tween before a one-shot or cancelled tween is removed and destroyed.
 * The static functions forward to the global manager and throw when there is none. Callbacks,
 * finish() and cancel() use shared_from_this(), so a shared_ptr must own the tween.
 */
#include "engine/tweens/PxTween.h"

#include "engine/tweens/PxTweenManager.h"
#include "engine/tweens/misc/AngleTween.h"
#include "engine/tweens/misc/ColorTween.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/tweens/motion/CircularMotion.h"
#include "engine/tweens/motion/CubicMotion.h"
#include "engine/tweens/motion/LinearMotion.h"
#include "engine/tweens/motion/QuadMotion.h"
#include "engine/tweens/motion/LinearPath.h"
#include "engine/tweens/motion/QuadPath.h"
#include "engine/PxObject.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>

PxTweenManagerPtr PxTween::globalManager;

namespace {

// "type" read as an integer: fractions truncate, booleans count 0 or 1, anything else 0.
int32_t typeFromOption(const rt::Dynamic& v) {
    if (v.isInt()) return v.asInt();
    // NaN and the infinities have no integer value, so they become 0 before the conversion; 2.9
    // gives 2.
    if (v.isFloat()) return std::isfinite(v.asFloat()) ? rt::toInt(v.asFloat()) : 0;
    if (v.isBool()) return v.asBool() ? 1 : 0;
    return 0;
}

// Negative numbers pass through, because the delay setters take the absolute value. NaN has to
// stop here: in update() every comparison with it is false, so the tween would get a NaN `scale`
// and never reach its end.
double delayFromOption(const rt::Dynamic& v) {
    if (!v.isNumber()) return 0;
    const double d = v.asFloat();
    return std::isnan(d) ? 0 : d;
}

// A value that is not a function becomes an empty one, which callWithSelf() and applyEase() test
// for and skip.
rt::Function functionOption(const rt::Record& options, const char* key) {
    const rt::Dynamic v = options->get(key);
    return v.isFunction() ? v.asFunction() : rt::Function();
}

// The reference does not keep the manager alive; it is meant for use within the calling statement.
PxTweenManager& requireGlobal() {
    if (!PxTween::globalManager) throw rt::Error("The global tween manager does not exist yet.");
    return *PxTween::globalManager;
}

}  // namespace

PxTween::PxTween(rt::Record options, const PxTweenManagerPtr& givenManager) {
    resolveTweenOptions(options);
    // Goes through the setter so that `backward` is set along with `type`. An option that is not a
    // number or boolean arrives as 0 and becomes ONESHOT.
    set_type(typeFromOption(options->get("type")));
    onStart = functionOption(options, "onStart");
    onUpdate = functionOption(options, "onUpdate");
    onComplete = functionOption(options, "onComplete");
    ease = functionOption(options, "ease");
    // `executions` is still 0 here, so the start delay also becomes the delay of the first run,
    // while the loop delay is only stored.
    setDelays(options->get("startDelay"), options->get("loopDelay"));
    // Falls back to the global manager. If that is null too, the weak pointer stays empty and the
    // steps that need a manager are passed over.
    manager = givenManager ? givenManager : globalManager;
}

void PxTween::resolveTweenOptions(rt::Record& options) {
    if (!options) {
        options = rt::makeRecord({{"type", ONESHOT}});
        return;
    }
    // Only a null type is replaced here; a present one of the wrong kind is left for
    // typeFromOption().
    if (options->get("type").isNull()) options->set("type", ONESHOT);
}

// ---- statics on the global manager ----

std::shared_ptr<VarTween> PxTween::tween(const rt::Dynamic& object, const rt::Dynamic& properties, double duration,
                                         rt::Record options) {
    return requireGlobal().tween(object, properties, duration, std::move(options));
}
std::shared_ptr<NumTween> PxTween::num(double fromValue, double toValue, double duration, rt::Record options,
                                       rt::Function tweenFunction) {
    return requireGlobal().num(fromValue, toValue, duration, std::move(options), std::move(tweenFunction));
}
std::shared_ptr<AngleTween> PxTween::angle(const rt::ObjectPtr& sprite, double fromAngle, double toAngle,
                                           double duration, rt::Record options) {
    return requireGlobal().angle(sprite, fromAngle, toAngle, duration, std::move(options));
}
std::shared_ptr<ColorTween> PxTween::color(const rt::ObjectPtr& sprite, double duration, int32_t fromColor,
                                           int32_t toColor, rt::Record options) {
    return requireGlobal().color(sprite, duration, fromColor, toColor, std::move(options));
}
std::shared_ptr<LinearMotion> PxTween::linearMotion(const std::shared_ptr<PxObject>& object, double fromX, double fromY,
                                                    double toX, double toY, double durationOrSpeed, bool useDuration,
                                                    rt::Record options) {
    return requireGlobal().linearMotion(object, fromX, fromY, toX, toY, durationOrSpeed, useDuration, std::move(options));
}
std::shared_ptr<LinearPath> PxTween::linearPath(const std::shared_ptr<PxObject>& object,
                                                const std::vector<PxPointPtr>& points, double durationOrSpeed,
                                                bool useDuration, rt::Record options) {
    return requireGlobal().linearPath(object, points, durationOrSpeed, useDuration, std::move(options));
}
std::shared_ptr<QuadPath> PxTween::quadPath(const std::shared_ptr<PxObject>& object,
                                            const std::vector<PxPointPtr>& points, double durationOrSpeed,
                                            bool useDuration, rt::Record options) {
    return requireGlobal().quadPath(object, points, durationOrSpeed, useDuration, std::move(options));
}
std::shared_ptr<QuadMotion> PxTween::quadMotion(const std::shared_ptr<PxObject>& object, double fromX, double fromY,
                                                double controlX, double controlY, double toX, double toY,
                                                double durationOrSpeed, bool useDuration, rt::Record options) {
    return requireGlobal().quadMotion(object, fromX, fromY, controlX, controlY, toX, toY, durationOrSpeed, useDuration,
                                      std::move(options));
}
std::shared_ptr<CubicMotion> PxTween::cubicMotion(const std::shared_ptr<PxObject>& object, double fromX, double fromY,
                                                  double aX, double aY, double bX, double bY, double toX, double toY,
                                                  double duration, rt::Record options) {
    return requireGlobal().cubicMotion(object, fromX, fromY, aX, aY, bX, bY, toX, toY, duration, std::move(options));
}
std::shared_ptr<CircularMotion> PxTween::circularMotion(const std::shared_ptr<PxObject>& object, double centerX,
                                                        double centerY, double radius, double angle, bool clockwise,
                                                        double durationOrSpeed, bool useDuration, rt::Record options) {
    return requireGlobal().circularMotion(object, centerX, centerY, radius, angle, clockwise, durationOrSpeed,
                                          useDuration, std::move(options));
}
void PxTween::cancelTweensOf(const rt::Dynamic& object, const std::vector<std::string>& fieldPaths) {
    requireGlobal().cancelTweensOf(object, fieldPaths);
}
void PxTween::completeTweensOf(const rt::Dynamic& object, const std::vector<std::string>& fieldPaths) {
    requireGlobal().completeTweensOf(object, fieldPaths);
}

// ---- setters ----

bool PxTween::set_active(bool value) {
    active = value;
    if (_waitingForRestart && value) start();
    return active;
}

// Keeps `type` and `backward` in step. A bare BACKWARD names no run mode, so 16 is stored as 17
// (PERSIST + BACKWARD), and 0 is stored as ONESHOT. Other combinations are stored as given: 18 is
// a loop that runs backward.
int32_t PxTween::set_type(int32_t value) {
    if (value == 0) value = ONESHOT;
    else if (value == BACKWARD) value = PERSIST + BACKWARD;
    type = value;
    backward = (type & BACKWARD) != 0;
    return type;
}

double PxTween::set_startDelay(double value) {
    const double d = std::abs(value);
    // Once a run has completed, the loop delay governs, so a new start delay must not disturb the
    // current run.
    if (executions == 0) _delayToUse = d;
    return startDelay = d;
}

double PxTween::set_loopDelay(double value) {
    const double d = std::abs(value);
    if (executions > 0) {
        // Read before _delayToUse changes, since get_percent() subtracts the delay in force.
        const double p = get_percent();
        _secondsSinceStart = duration * p + std::max(d - loopDelay, 0.0);
        _delayToUse = d;
    }
    return loopDelay = d;
}

PxTween* PxTween::setDelays(const rt::Dynamic& s, const rt::Dynamic& l) {
    set_startDelay(delayFromOption(s));
    set_loopDelay(delayFromOption(l));
    return this;
}

// A zero duration would make the fraction NaN or infinite.
double PxTween::get_percent() const {
    if (!(duration > 0)) return 0;
    // Time spent in the delay counts as 0. With a delay of 1 and a duration of 2, a clock at 2
    // seconds gives 0.5.
    return std::max(_secondsSinceStart - _delayToUse, 0.0) / duration;
}

// The inverse of get_percent(): with a delay of 1 and a duration of 2, 0.5 sets the clock to 2
// seconds. The value is not clamped, `scale` follows only at the next update(), and the return
// value is the clock time rather than the fraction.
double PxTween::set_percent(double value) { return _secondsSinceStart = duration * value + _delayToUse; }

// ---- running ----

PxTween* PxTween::start() {
    _waitingForRestart = false;
    _secondsSinceStart = 0;
    // After the first completed run the loop delay applies, also when a PERSIST tween is started
    // again by hand.
    _delayToUse = executions > 0 ? loopDelay : startDelay;
    // A tween without duration is left inactive, so the manager's update() passes over it and runs
    // none of its callbacks.
    if (duration == 0) {
        active = false;
        return this;
    }
    active = true;
    // Cleared so that onStart fires once in each run, loops included.
    _running = false;
    finished = false;
    return this;
}

// Without an ease the progress is returned unchanged. Results outside 0 to 1 are kept, so an ease
// may overshoot.
double PxTween::applyEase(double linear) const {
    if (!ease) return linear;
    const double eased = ease(linear).toNumber();
    return std::isnan(eased) ? 0 : eased;
}

void PxTween::callWithSelf(const rt::Function& callback) {
    if (!callback) return;
    // Keep the callback alive even when it clears its own field.
    const rt::Function keep = callback;
    // The temporary shared_ptr made here also keeps the tween alive for the length of the call.
    keep(rt::Dynamic(std::static_pointer_cast<PxTween>(shared_from_this())));
}

void PxTween::update(double elapsed) {
    _secondsSinceStart += elapsed;
    const double t = _secondsSinceStart;
    const double delay = executions > 0 ? loopDelay : startDelay;
    // Nothing changes during the delay, neither `scale` nor the callbacks. At exactly the delay
    // the code goes on with a progress of 0.
    if (delay > t) return;
    // A duration made non-positive by a write from outside ends the run instead of dividing by it.
    scale = duration > 0 ? std::max(t - delay, 0.0) / duration : 1.0;
    scale = applyEase(scale);
    // Reversal comes after the ease, so a backward run retraces the same curve. With a duration of
    // 2, no ease and 0.5 seconds past the delay, `scale` is 0.25 forward and 0.75 backward.
    if (backward) scale = 1 - scale;
    // The strict comparison holds onStart back until some time beyond the delay has passed.
    // `scale` is already set when the callback runs.
    if (t > delay && !_running) {
        _running = true;
        callWithSelf(onStart);
    }
    if (t >= delay + duration) {
        // The end value is set exactly, whatever the ease returns for 1 and however far the step
        // overshot. onUpdate is not called for this last step; onComplete follows from finish().
        scale = backward ? 0 : 1;
        finished = true;
    } else {
        callWithSelf(onUpdate);
    }
}

void PxTween::finish() {
    // The callbacks may drop the last other owner of this tween.
    const PxTweenPtr self = std::static_pointer_cast<PxTween>(shared_from_this());
    // Counted before the callback, so onComplete sees the finished run included and a start() from
    // there on uses the loop delay.
    executions += 1;
    callWithSelf(onComplete);
    // Read after onComplete, so the callback can still change the mode, for example from LOOPING
    // to ONESHOT to stop a loop. The comparisons below are for equality, so `type` must hold one
    // mode, with or without BACKWARD.
    const int32_t kind = type & ~BACKWARD;
    if (kind == PERSIST || kind == ONESHOT) {
        // Must come before remove(): that call destroys the tween, which clears both the chain and
        // the manager that the next tween is added to.
        onEnd();
        // Leaves `percent` at 1 after a first run, whose delay was startDelay.
        _secondsSinceStart = startDelay + duration;
        if (kind == ONESHOT)
            if (auto m = manager.lock()) m->remove(self);
        return;
    }
    if (kind == LOOPING || kind == PINGPONG) {
        // `duration` can be written from outside, and fmod() with a divisor of 0 would give NaN.
        if (duration > 0) {
            _secondsSinceStart = _delayToUse + std::fmod(_secondsSinceStart - _delayToUse, duration);
            // The overshoot as a fraction of a run: with a duration of 2, no delay and 2.5 seconds
            // on the clock, `scale` is 0.25.
            scale = std::max(_secondsSinceStart - _delayToUse, 0.0) / duration;
        } else {
            _secondsSinceStart = _delayToUse;
            scale = 0;
        }
        if (ease && scale > 0 && scale < 1) scale = applyEase(scale);
        if (kind == PINGPONG) {
            // Only the field flips; the BACKWARD bit in `type` stays, so a later set_type() puts
            // the direction back to what the bit says. An overshoot of 0.25 then reads 0.75 on the
            // way back.
            backward = !backward;
            if (backward) scale = 1 - scale;
        }
        restart();
    }
}

void PxTween::onEnd() {
    setVarsOnEnd();
    processTweenChain();
}

// Puts the tween at rest without running callbacks. addChainedTween() uses it too, so a queued
// tween reads as finished until start() clears the mark.
void PxTween::setVarsOnEnd() {
    set_active(false);
    _running = false;
    finished = true;
}

// Ends the tween early without calling onComplete. The chain still moves on, because onEnd()
// starts the next tween; cancelChain() is the way to stop them all. `self` holds the tween while
// the manager drops its reference.
void PxTween::cancel() {
    const PxTweenPtr self = std::static_pointer_cast<PxTween>(shared_from_this());
    onEnd();
    if (auto m = manager.lock()) m->remove(self);
}

void PxTween::cancelChain() {
    // The follower already started is cancelled first, with its own chain. Then the queue is
    // dropped, so that onEnd() inside cancel() finds nothing to start.
    if (_nextTweenInChain) _nextTweenInChain->cancelChain();
    _chainedTweens = nullptr;
    cancel();
}

// An inactive tween is not woken; the restart waits for set_active(true).
void PxTween::restart() {
    if (active) start();
    else _waitingForRestart = true;
}

// ---- chains ----

PxTween* PxTween::then(const PxTweenPtr& tween) {
    addChainedTween(tween);
    return this;
}

// Queues a pause: a number tween from 0 to 0 that lasts `delay` seconds. The manager adds it to
// its list at first, and addChainedTween() takes it out again until its turn comes.
PxTween* PxTween::wait(double delay) {
    PxTweenManagerPtr m = globalManager ? globalManager : manager.lock();
    if (!m) throw rt::Error("The global tween manager does not exist yet.");
    return then(m->num(0, 0, delay));
}

void PxTween::addChainedTween(const PxTweenPtr& tween) {
    if (!tween) return;
    tween->setVarsOnEnd();
    // A destroyed tween has no manager to leave; it is queued all the same.
    if (auto m = tween->manager.lock()) m->remove(tween, false);
    if (!_chainedTweens) _chainedTweens = std::make_shared<std::vector<PxTweenPtr>>();
    _chainedTweens->push_back(tween);
}

// Takes the first tween off the queue and lets it inherit the rest: with B and C queued on A, the
// end of A starts B, and B then holds C. The queue is cleared last because doNextTween() still
// reads it.
void PxTween::processTweenChain() {
    if (!_chainedTweens || _chainedTweens->empty()) return;
    const auto chain = _chainedTweens;
    PxTweenPtr next = chain->front();
    chain->erase(chain->begin());
    _nextTweenInChain = next;
    doNextTween(next);
    _chainedTweens = nullptr;
}

void PxTween::doNextTween(const PxTweenPtr& next) {
    const auto rest = _chainedTweens;
    // An active tween is neither restarted nor added again. A queued one left its manager in
    // addChainedTween(), so it joins this tween's manager here.
    if (!next->active) {
        next->start();
        if (auto m = manager.lock()) m->addTween(next);
    }
    next->setChain(rest);
}

// Adopts the vector itself when this tween has no queue. Otherwise its own entries go first: D
// queued here and C inherited give D, C. The joined list is a new vector, so no other holder of
// the old ones sees a change.
void PxTween::setChain(const std::shared_ptr<std::vector<PxTweenPtr>>& chain) {
    if (!chain) return;
    if (!_chainedTweens) {
        _chainedTweens = chain;
        return;
    }
    auto joined = std::make_shared<std::vector<PxTweenPtr>>(*_chainedTweens);
    joined->insert(joined->end(), chain->begin(), chain->end());
    _chainedTweens = joined;
}

// The base matches no object, so the manager's searches by object pass over a tween whose class
// does not override this.
bool PxTween::isTweenOf(const rt::Dynamic&, const rt::Dynamic&) const { return false; }

// Drops the functions, with whatever they hold on to, and the links to manager and chain. `active`
// is untouched, so PxTweenManager clears it before calling this.
void PxTween::destroy() {
    ease = {};
    onStart = {};
    onUpdate = {};
    onComplete = {};
    manager.reset();
    _chainedTweens = nullptr;
    _nextTweenInChain = nullptr;
}

RT_REGISTER_CLASS(PxTween)

void PxTween::describe(rt::ClassBuilder<PxTween>& c) {
    c.name("engine.tweens.PxTween").parent<rt::Object>();
    c.constant("PERSIST", PERSIST);
    c.constant("LOOPING", LOOPING);
    c.constant("PINGPONG", PINGPONG);
    c.constant("ONESHOT", ONESHOT);
    c.constant("BACKWARD", BACKWARD);
    c.staticProperty("globalManager", [] { return globalManager; });
    using OptD = std::optional<double>;
    using Paths = std::optional<std::vector<std::string>>;
    // Optional parameters repeat the defaults of the C++ declarations, a duration of 1 and
    // useDuration true; a change there has to be made here as well.
    c.staticFunction("tween", [](rt::Dynamic o, rt::Dynamic p, OptD d, rt::Record opts) {
        return PxTween::tween(o, p, d.value_or(1), opts);
    });
    c.staticFunction("num", [](double a, double b, OptD d, rt::Record opts, rt::Function f) {
        return PxTween::num(a, b, d.value_or(1), opts, f);
    });
    c.staticFunction("angle", [](rt::ObjectPtr s, double a, double b, OptD d, rt::Record opts) {
        return PxTween::angle(s, a, b, d.value_or(1), opts);
    });
    c.staticFunction("color", [](rt::ObjectPtr s, OptD d, int32_t a, int32_t b, rt::Record opts) {
        return PxTween::color(s, d.value_or(1), a, b, opts);
    });
    using Obj = std::shared_ptr<PxObject>;
    using OptB = std::optional<bool>;
    c.staticFunction("linearMotion", [](Obj o, double fx, double fy, double tx, double ty, OptD d, OptB u, rt::Record opts) {
        return PxTween::linearMotion(o, fx, fy, tx, ty, d.value_or(1), u.value_or(true), opts);
    });
    using Points = std::vector<PxPointPtr>;
    c.staticFunction("linearPath", [](Obj o, Points p, OptD d, OptB u, rt::Record opts) {
        return PxTween::linearPath(o, p, d.value_or(1), u.value_or(true), opts);
    });
    c.staticFunction("quadPath", [](Obj o, Points p, OptD d, OptB u, rt::Record opts) {
        return PxTween::quadPath(o, p, d.value_or(1), u.value_or(true), opts);
    });
    c.staticFunction("quadMotion", [](Obj o, double fx, double fy, double cx, double cy, double tx, double ty, OptD d,
                                      OptB u, rt::Record opts) {
        return PxTween::quadMotion(o, fx, fy, cx, cy, tx, ty, d.value_or(1), u.value_or(true), opts);
    });
    c.staticFunction("cubicMotion", [](Obj o, double fx, double fy, double ax, double ay, double bx, double by,
                                       double tx, double ty, OptD d, rt::Record opts) {
        return PxTween::cubicMotion(o, fx, fy, ax, ay, bx, by, tx, ty, d.value_or(1), opts);
    });
    c.staticFunction("circularMotion", [](Obj o, double cx, double cy, double r, double a, bool cw, OptD d, OptB u,
                                          rt::Record opts) {
        return PxTween::circularMotion(o, cx, cy, r, a, cw, d.value_or(1), u.value_or(true), opts);
    });
    // A missing path list becomes an empty one, which matches on the object alone.
    c.staticFunction("cancelTweensOf", [](rt::Dynamic o, Paths p) { PxTween::cancelTweensOf(o, p.value_or(std::vector<std::string>{})); });
    c.staticFunction("completeTweensOf", [](rt::Dynamic o, Paths p) { PxTween::completeTweensOf(o, p.value_or(std::vector<std::string>{})); });

    c.property("manager", &PxTween::get_manager);
    // Registered with its setter, so that a write can trigger a postponed restart. The same goes
    // for `type`, the delays and `percent`, whose setters adjust other fields; the plain fields
    // have no such side effects.
    c.property("active", &PxTween::active, &PxTween::set_active);
    c.field("duration", &PxTween::duration);
    c.field("ease", &PxTween::ease);
    c.field("onStart", &PxTween::onStart);
    c.field("onUpdate", &PxTween::onUpdate);
    c.field("onComplete", &PxTween::onComplete);
    c.property("type", &PxTween::type, &PxTween::set_type);
    c.field("finished", &PxTween::finished);
    c.field("scale", &PxTween::scale);
    c.field("backward", &PxTween::backward);
    c.field("executions", &PxTween::executions);
    c.property("startDelay", &PxTween::startDelay, &PxTween::set_startDelay);
    c.property("loopDelay", &PxTween::loopDelay, &PxTween::set_loopDelay);
    c.property("percent", &PxTween::get_percent, &PxTween::set_percent);
    c.method("start", [](PxTween& t) { t.start(); });
    c.method("update", [](PxTween& t, double e) { t.update(e); });
    c.method("finish", [](PxTween& t) { t.finish(); });
    c.method("cancel", [](PxTween& t) { t.cancel(); });
    c.method("cancelChain", [](PxTween& t) { t.cancelChain(); });
    // Returns an owning pointer to the tween itself, so calls can be strung together.
    c.method("then", [](PxTween& t, PxTweenPtr next) {
        t.then(next);
        return std::static_pointer_cast<PxTween>(t.shared_from_this());
    });
    c.method("wait", [](PxTween& t, double d) {
        t.wait(d);
        return std::static_pointer_cast<PxTween>(t.shared_from_this());
    });
    c.method("restart", [](PxTween& t) { t.restart(); });
    c.method("setDelays", [](PxTween& t, rt::Dynamic s, rt::Dynamic l) {
        t.setDelays(s, l);
        return std::static_pointer_cast<PxTween>(t.shared_from_this());
    });
    c.method("isTweenOf", [](PxTween& t, rt::Dynamic o, rt::Dynamic f) { return t.isTweenOf(o, f); });
    c.method("destroy", [](PxTween& t) { t.destroy(); });
    c.method("set_active", [](PxTween& t, bool v) { return t.set_active(v); });
    c.method("set_type", [](PxTween& t, int32_t v) { return t.set_type(v); });
}
