/*
 * Builds tweens, holds them in one list and advances them. update() works in two passes: it first
 * steps each active tween and collects the finished ones, then calls finish() on those, which may
 * remove, restart or chain tweens. Callbacks can change the list at any step, so the loops go by
 * index, reread the size and hold their own pointer to the current tween. Removal fills the gap
 * from the end, so the order of the list is not kept. A signal given to listenToStateSwitch()
 * empties the list through clear().
 */
#include "engine/tweens/PxTweenManager.h"

#include "engine/tweens/motion/LinearPath.h"
#include "engine/tweens/motion/QuadPath.h"

#include "engine/math/PxMath.h"
#include "engine/tweens/misc/AngleTween.h"
#include "engine/tweens/misc/ColorTween.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/tweens/motion/CircularMotion.h"
#include "engine/tweens/motion/CubicMotion.h"
#include "engine/tweens/motion/LinearMotion.h"
#include "engine/tweens/motion/QuadMotion.h"
#include "engine/PxObject.h"
#include "engine/util/PxSignal.h"
#include "runtime/Error.h"
#include "runtime/Trace.h"

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// Tests bits rather than the whole value, so LOOPING + BACKWARD (18) repeats and PERSIST +
// BACKWARD (17) does not. Completing skips repeating tweens, as they have no final end to jump to.
bool repeats(const PxTween& t) { return (t.type & (PxTween::LOOPING | PxTween::PINGPONG)) != 0; }

}  // namespace

PxTweenManager::PxTweenManager() { set_visible(false); }

PxTweenManager::~PxTweenManager() {
    // The signal may outlive the manager, so the listener is taken off. After destroy() the weak
    // pointer is empty and nothing is left to do.
    if (auto signal = _stateSwitch.lock()) signal->remove(_clearListener);
}

// ---- constructors ----

std::shared_ptr<VarTween> PxTweenManager::tween(const rt::Dynamic& object, const rt::Dynamic& properties,
                                                double duration, rt::Record options) {
    // Needs a manager that is itself owned by a shared_ptr. The tween gets this manager
    // explicitly, so it does not fall back to the global one, and its values are set before it
    // joins the list.
    auto self = std::static_pointer_cast<PxTweenManager>(shared_from_this());
    auto t = std::make_shared<VarTween>(std::move(options), self);
    t->tween(object, properties, duration);
    return add(t);
}

std::shared_ptr<NumTween> PxTweenManager::num(double fromValue, double toValue, double duration, rt::Record options,
                                              rt::Function tweenFunction) {
    auto self = std::static_pointer_cast<PxTweenManager>(shared_from_this());
    auto t = std::make_shared<NumTween>(std::move(options), self);
    t->tween(fromValue, toValue, duration, std::move(tweenFunction));
    return add(t);
}

std::shared_ptr<AngleTween> PxTweenManager::angle(const rt::ObjectPtr& sprite, double fromAngle, double toAngle,
                                                  double duration, rt::Record options) {
    auto self = std::static_pointer_cast<PxTweenManager>(shared_from_this());
    auto t = std::make_shared<AngleTween>(std::move(options), self);
    // The sprite comes last here, unlike in this method's own parameters.
    t->tween(fromAngle, toAngle, duration, sprite);
    return add(t);
}

std::shared_ptr<ColorTween> PxTweenManager::color(const rt::ObjectPtr& sprite, double duration, int32_t fromColor,
                                                  int32_t toColor, rt::Record options) {
    auto self = std::static_pointer_cast<PxTweenManager>(shared_from_this());
    auto t = std::make_shared<ColorTween>(std::move(options), self);
    t->tween(duration, fromColor, toColor, sprite);
    return add(t);
}

std::shared_ptr<LinearMotion> PxTweenManager::linearMotion(const std::shared_ptr<PxObject>& object, double fromX,
                                                           double fromY, double toX, double toY, double durationOrSpeed,
                                                           bool useDuration, rt::Record options) {
    auto t = std::make_shared<LinearMotion>(std::move(options), std::static_pointer_cast<PxTweenManager>(shared_from_this()));
    t->setObject(object);
    t->setMotion(fromX, fromY, toX, toY, durationOrSpeed, useDuration);
    return add(t);
}

std::shared_ptr<LinearPath> PxTweenManager::linearPath(const std::shared_ptr<PxObject>& object,
                                                       const std::vector<PxPointPtr>& points, double durationOrSpeed,
                                                       bool useDuration, rt::Record options) {
    auto self = std::static_pointer_cast<PxTweenManager>(shared_from_this());
    return add(LinearPath::build(self, object, points, durationOrSpeed, useDuration, std::move(options)));
}

std::shared_ptr<QuadPath> PxTweenManager::quadPath(const std::shared_ptr<PxObject>& object,
                                                   const std::vector<PxPointPtr>& points, double durationOrSpeed,
                                                   bool useDuration, rt::Record options) {
    auto self = std::static_pointer_cast<PxTweenManager>(shared_from_this());
    return add(QuadPath::build(self, object, points, durationOrSpeed, useDuration, std::move(options)));
}

std::shared_ptr<QuadMotion> PxTweenManager::quadMotion(const std::shared_ptr<PxObject>& object, double fromX,
                                                       double fromY, double controlX, double controlY, double toX,
                                                       double toY, double durationOrSpeed, bool useDuration,
                                                       rt::Record options) {
    auto t = std::make_shared<QuadMotion>(std::move(options), std::static_pointer_cast<PxTweenManager>(shared_from_this()));
    t->setObject(object);
    t->setMotion(fromX, fromY, controlX, controlY, toX, toY, durationOrSpeed, useDuration);
    return add(t);
}

std::shared_ptr<CubicMotion> PxTweenManager::cubicMotion(const std::shared_ptr<PxObject>& object, double fromX,
                                                         double fromY, double aX, double aY, double bX, double bY,
                                                         double toX, double toY, double duration, rt::Record options) {
    auto t = std::make_shared<CubicMotion>(std::move(options), std::static_pointer_cast<PxTweenManager>(shared_from_this()));
    t->setObject(object);
    t->setMotion(fromX, fromY, aX, aY, bX, bY, toX, toY, duration);
    return add(t);
}

std::shared_ptr<CircularMotion> PxTweenManager::circularMotion(const std::shared_ptr<PxObject>& object, double centerX,
                                                               double centerY, double radius, double angle,
                                                               bool clockwise, double durationOrSpeed,
                                                               bool useDuration, rt::Record options) {
    auto t = std::make_shared<CircularMotion>(std::move(options), std::static_pointer_cast<PxTweenManager>(shared_from_this()));
    t->setObject(object);
    t->setMotion(centerX, centerY, radius, angle, clockwise, durationOrSpeed, useDuration);
    return add(t);
}

// ---- the list ----

PxTweenPtr PxTweenManager::addTween(const PxTweenPtr& tween, bool start) {
    if (!tween) return nullptr;
    _tweens.push_back(tween);
    if (start) tween->start();
    return tween;
}

// Stops the tween and takes it out of the list; with `destroy` false it keeps its callbacks and
// can be queued or added again. The tween is stopped, and destroyed if asked, even when it is not
// in the list.
PxTweenPtr PxTweenManager::remove(const PxTweenPtr& tween, bool destroy) {
    if (!tween) return nullptr;
    const PxTweenPtr keep = tween;  // the caller's reference may live in the list
    keep->set_active(false);
    if (destroy) keep->destroy();
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        if (_tweens[i] != keep) continue;
        // The last entry fills the gap, which avoids shifting the rest: removing B from A, B, C, D
        // leaves A, D, C. Loops that remove while walking have to allow for this.
        _tweens[i] = std::move(_tweens.back());
        _tweens.pop_back();
        break;
    }
    return keep;
}

void PxTweenManager::clear() {
    std::vector<PxTweenPtr> dropped;
    // The list is emptied first, so code that runs while the tweens are destroyed can add or
    // remove without disturbing this loop.
    dropped.swap(_tweens);
    for (const PxTweenPtr& t : dropped) {
        if (!t) continue;
        t->set_active(false);
        t->destroy();
    }
}

void PxTweenManager::completeAll() {
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        const PxTweenPtr t = _tweens[i];
        // A step this large carries the tween past its end and marks it finished. finish(), and
        // with it onComplete, is left to the next update().
        if (t && t->active && !repeats(*t)) t->update(PxMath::MAX_VALUE_FLOAT);
    }
}

void PxTweenManager::forEach(const TweenFunction& function) {
    // The size is read again each round, so tweens that the function adds are visited too.
    for (std::size_t i = 0; i < _tweens.size(); ++i) function(_tweens[i]);
}

void PxTweenManager::cancelTweensOf(const rt::Dynamic& object, const std::vector<std::string>& fieldPaths) {
    // cancel() may start a chained follower, which is added at the end of the list, behind the
    // backward walk, and so is not cancelled in its turn.
    forEachTweensOf(object, fieldPaths, [](const PxTweenPtr& t) { t->cancel(); });
}

void PxTweenManager::completeTweensOf(const rt::Dynamic& object, const std::vector<std::string>& fieldPaths) {
    forEachTweensOf(object, fieldPaths, [](const PxTweenPtr& t) {
        if (t->active && !repeats(*t)) t->update(PxMath::MAX_VALUE_FLOAT);
    });
}

void PxTweenManager::forEachTweensOf(const rt::Dynamic& object, const std::vector<std::string>& fieldPaths,
                                     const TweenFunction& function) {
    // Also reached from completeTweensOf(), so both calls throw on a null object.
    if (object.isNull()) throw rt::Error("Cannot cancel tween variables of an object that is null.");
    // Walks from the end, so a removal (which refills its position from the end) skips nothing;
    // positions past an end shortened by several removals are skipped.
    if (fieldPaths.empty()) {
        // The test comes before the decrement, so the unsigned index ends after 0 without
        // wrapping.
        for (std::size_t i = _tweens.size(); i-- > 0;) {
            if (i >= _tweens.size()) continue;
            const PxTweenPtr t = _tweens[i];
            // The null field stands for no particular field, as no path was given.
            if (t && t->isTweenOf(object, nullptr)) function(t);
        }
        return;
    }
    struct Target {
        rt::Dynamic object;
        rt::Dynamic field;
    };
    // The paths are resolved once, before any tween is touched, so the function cannot change
    // which owners are matched.
    std::vector<Target> targets;
    for (const std::string& path : fieldPaths) {
        rt::Dynamic owner = object;
        std::size_t begin = 0;
        bool reached = true;
        // Each part before a dot moves one object deeper, and the last part is the field. "a.b.c"
        // ends with the object in a.b as owner and "c" as field; "x" keeps the given object and
        // "x".
        for (std::size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', begin)) {
            owner = owner.field(std::string_view(path.data() + begin, dot - begin));
            begin = dot + 1;
            // A path that meets something other than an object is dropped without an error, and
            // the other paths still count.
            if (!rt::isObjectValue(owner)) {
                reached = false;
                break;
            }
        }
        if (reached && rt::isObjectValue(owner)) targets.push_back({owner, rt::Dynamic(path.substr(begin))});
    }
    for (std::size_t i = _tweens.size(); i-- > 0;) {
        if (i >= _tweens.size()) continue;
        const PxTweenPtr t = _tweens[i];
        if (!t) continue;
        for (const Target& target : targets) {
            if (!t->isTweenOf(target.object, target.field)) continue;
            function(t);
            // One match is enough: a tween that fits two paths must not be passed to the function
            // twice, since the first call may already have destroyed it.
            break;
        }
    }
}

// ---- per step ----

template <class Step>
bool PxTweenManager::guarded(const PxTweenPtr& tween, Step&& step) {
    try {
        step();
        return false;
    } catch (const std::exception& e) {
        rt::trace(__FILE__, __LINE__, e.what());
    }
    remove(tween);
    return true;
}

void PxTweenManager::update(double elapsed) {
    std::vector<PxTweenPtr> finishedTweens;
    finishedTweens.swap(_finishedScratch);  // reuses the buffer; allocates only on first growth
    // The index is advanced in the body, because a failed tween's place has to be visited again.
    for (std::size_t i = 0; i < _tweens.size();) {
        const PxTweenPtr t = _tweens[i];
        // Paused tweens stay in the list and cost only this test.
        if (!t || !t->active) {
            ++i;
            continue;
        }
        const bool failed = guarded(t, [&] { t->update(elapsed); });
        // A failed tween was taken out and its place refilled from the end: visit that place again.
        if (failed && i < _tweens.size() && _tweens[i] != t) continue;
        if (!failed && t->finished) finishedTweens.push_back(t);
        ++i;
    }
    // Finishing waits until the pass is over, because finish() can remove tweens and start others,
    // which would shift entries under the first loop. It also lets onComplete see the other tweens
    // already advanced.
    for (std::size_t k = 0; k < finishedTweens.size(); ++k) {
        // Moved out of the buffer, so the tween can be released right after its finish() and not
        // at the end of the whole loop.
        const PxTweenPtr t = std::move(finishedTweens[k]);
        guarded(t, [&] { t->finish(); });
    }
    finishedTweens.clear();
    // An update() called from a callback finds the scratch buffer empty and may leave its own
    // there; the larger of the two is kept.
    if (_finishedScratch.capacity() < finishedTweens.capacity()) _finishedScratch.swap(finishedTweens);
}

// Ties clear() to a signal, one at a time: a second call moves the listener over, and null only
// detaches it.
void PxTweenManager::listenToStateSwitch(const std::shared_ptr<PxSignal0>& preStateSwitch) {
    // Done before _clearListener is replaced, since removal needs the function that was added.
    if (auto old = _stateSwitch.lock()) old->remove(_clearListener);
    _stateSwitch = preStateSwitch;
    if (!preStateSwitch) return;
    _clearListener = rt::method(std::static_pointer_cast<PxTweenManager>(shared_from_this()), &PxTweenManager::clear);
    preStateSwitch->add(_clearListener);
}

void PxTweenManager::destroy() {
    PxBasic::destroy();
    // Detached here as well, so that a destroyed manager which is still referenced is no longer
    // called by the signal.
    if (auto signal = _stateSwitch.lock()) signal->remove(_clearListener);
    _stateSwitch.reset();
}

RT_REGISTER_CLASS(PxTweenManager)

void PxTweenManager::describe(rt::ClassBuilder<PxTweenManager>& c) {
    using OptD = std::optional<double>;
    using Paths = std::optional<std::vector<std::string>>;
    c.name("engine.tweens.PxTweenManager").parent<PxBasic>();
    c.constructor<>();
    // As in PxTween::describe(), left-out arguments take the C++ defaults through value_or().
    c.method("tween", [](PxTweenManager& m, rt::Dynamic o, rt::Dynamic p, OptD d, rt::Record opts) {
        return m.tween(o, p, d.value_or(1), opts);
    });
    c.method("num", [](PxTweenManager& m, double a, double b, OptD d, rt::Record opts, rt::Function f) {
        return m.num(a, b, d.value_or(1), opts, f);
    });
    c.method("angle", [](PxTweenManager& m, rt::ObjectPtr s, double a, double b, OptD d, rt::Record opts) {
        return m.angle(s, a, b, d.value_or(1), opts);
    });
    c.method("color", [](PxTweenManager& m, rt::ObjectPtr s, OptD d, int32_t a, int32_t b, rt::Record opts) {
        return m.color(s, d.value_or(1), a, b, opts);
    });
    using Obj = std::shared_ptr<PxObject>;
    using OptB = std::optional<bool>;
    c.method("linearMotion", [](PxTweenManager& m, Obj o, double fx, double fy, double tx, double ty, OptD d, OptB u,
                                rt::Record opts) { return m.linearMotion(o, fx, fy, tx, ty, d.value_or(1), u.value_or(true), opts); });
    c.method("quadMotion", [](PxTweenManager& m, Obj o, double fx, double fy, double cx, double cy, double tx, double ty,
                              OptD d, OptB u, rt::Record opts) {
        return m.quadMotion(o, fx, fy, cx, cy, tx, ty, d.value_or(1), u.value_or(true), opts);
    });
    c.method("cubicMotion", [](PxTweenManager& m, Obj o, double fx, double fy, double ax, double ay, double bx, double by,
                               double tx, double ty, OptD d, rt::Record opts) {
        return m.cubicMotion(o, fx, fy, ax, ay, bx, by, tx, ty, d.value_or(1), opts);
    });
    c.method("circularMotion", [](PxTweenManager& m, Obj o, double cx, double cy, double r, double a, bool cw, OptD d,
                                  OptB u, rt::Record opts) {
        return m.circularMotion(o, cx, cy, r, a, cw, d.value_or(1), u.value_or(true), opts);
    });
    using Points = std::vector<PxPointPtr>;
    c.method("linearPath", [](PxTweenManager& m, Obj o, Points p, OptD d, OptB u, rt::Record opts) {
        return m.linearPath(o, p, d.value_or(1), u.value_or(true), opts);
    });
    c.method("quadPath", [](PxTweenManager& m, Obj o, Points p, OptD d, OptB u, rt::Record opts) {
        return m.quadPath(o, p, d.value_or(1), u.value_or(true), opts);
    });
    c.method("add", [](PxTweenManager& m, PxTweenPtr t, bool start) { return m.addTween(t, start); });
    // A left-out flag means the tween is destroyed, not just taken out.
    c.method("remove", [](PxTweenManager& m, PxTweenPtr t, std::optional<bool> d) { return m.remove(t, d.value_or(true)); });
    c.method("clear", [](PxTweenManager& m) { m.clear(); });
    c.method("completeAll", [](PxTweenManager& m) { m.completeAll(); });
    // Capturing by reference is enough, because forEach() calls the function only before it
    // returns.
    c.method("forEach", [](PxTweenManager& m, rt::Function f) { m.forEach([&f](const PxTweenPtr& t) { f(t); }); });
    c.method("cancelTweensOf", [](PxTweenManager& m, rt::Dynamic o, Paths p) {
        m.cancelTweensOf(o, p.value_or(std::vector<std::string>{}));
    });
    c.method("completeTweensOf", [](PxTweenManager& m, rt::Dynamic o, Paths p) {
        m.completeTweensOf(o, p.value_or(std::vector<std::string>{}));
    });
    // The function runs while the list is being walked from the end, so it may remove the tween it
    // is given.
    c.method("forEachTweensOf", [](PxTweenManager& m, rt::Dynamic o, Paths p, rt::Function f) {
        m.forEachTweensOf(o, p.value_or(std::vector<std::string>{}), [&f](const PxTweenPtr& t) { f(t); });
    });
}
