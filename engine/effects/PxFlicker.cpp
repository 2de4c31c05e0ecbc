/*
 * Blinks an object by toggling its visibility on each firing of a timer, with at most one bound
 * record per object. flicker takes a record from the pool, starts it and enters it in
 * _boundObjects; flickerProgress then does the toggling and, after the last loop, applies the end
 * visibility and releases the record. stopFlickering ends a run early through stop. Callbacks can
 * stop or restart a flicker from inside flickerProgress, so it checks after each one that its own
 * run is still the current one.
 */
#include "engine/effects/PxFlicker.h"

#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/util/PxTimer.h"
#include "runtime/Containers.h"
#include "runtime/Num.h"

std::shared_ptr<PxPool<PxFlicker>> PxFlicker::_pool = std::make_shared<PxPool<PxFlicker>>();
// Keyed by the object's raw address; an entry lasts from flicker until release.
PxFlicker::BoundMap PxFlicker::_boundObjects;

PxFlickerPtr PxFlicker::flicker(const ObjectPtr& object, double duration, double interval, bool endVisibility,
                                bool forceRestart, rt::Function completionCallback, rt::Function progressCallback) {
    if (!object) return nullptr;
    if (auto it = _boundObjects.find(object.get()); it != _boundObjects.end()) {
        // The running record is returned unchanged: the new duration, interval and callbacks are
        // dropped.
        if (!forceRestart) return it->second;
        stopFlickering(object);
    }
    // The negated test also catches NaN, which would pass a plain "interval <= 0" check.
    if (!(interval > 0)) interval = PxG::elapsed;
    // A zero period would toggle without any time passing.
    if (!(interval > 0)) interval = MIN_INTERVAL;

    PxFlickerPtr record = _pool->get();
    record->start(object, duration, interval, endVisibility, std::move(completionCallback),
                  std::move(progressCallback));
    _boundObjects[object.get()] = record;
    return record;
}

void PxFlicker::stopFlickering(const ObjectPtr& object) {
    if (!object) return;
    auto it = _boundObjects.find(object.get());
    if (it == _boundObjects.end()) return;
    // This copy keeps the record alive while release erases the map entry that held it.
    PxFlickerPtr record = it->second;
    record->stop();
}

bool PxFlicker::isFlickering(const ObjectPtr& object) { return object && _boundObjects.count(object.get()) > 0; }

void PxFlicker::start(const ObjectPtr& flickering, double newDuration, double newInterval, bool visibilityAtEnd,
                      rt::Function onComplete, rt::Function onProgress) {
    object = flickering;
    duration = newDuration;
    interval = newInterval;
    endVisibility = visibilityAtEnd;
    completionCallback = std::move(onComplete);
    progressCallback = std::move(onProgress);
    // Each start makes its own timer, so timer identity tells two runs apart even when the same
    // record serves the same object again.
    timer = std::make_shared<PxTimer>();
    const auto self = std::static_pointer_cast<PxFlicker>(shared_from_this());
    // The loop count is the number of toggles: duration 1 with interval 0.04 gives 25. A duration
    // of 0 gives 0 loops, which flickerProgress never treats as finished, so such a run needs an
    // explicit stop.
    timer->start(interval, rt::method(self, &PxFlicker::flickerProgress), rt::toInt(duration / interval));
}

// An early end leaves the object visible whatever endVisibility says, and the completion callback
// is not called.
void PxFlicker::stop() {
    if (timer) timer->cancel();
    if (object) object->set_visible(true);
    release();
}

void PxFlicker::release() {
    const auto self = std::static_pointer_cast<PxFlicker>(shared_from_this());
    if (object) {
        auto it = _boundObjects.find(object.get());
        // Erases the entry only if it is this record's own, as the object may by now be bound to
        // another one. This comes before the return to the pool because the lookup needs object to
        // be still set.
        if (it != _boundObjects.end() && it->second == self) _boundObjects.erase(it);
    }
    _pool->put(self);
}

// True only while the same object, the same timer and the map entry all still belong to this
// record; the map check catches a record that was released but kept its fields.
bool PxFlicker::stillRuns(const ObjectPtr& boundObject, const std::shared_ptr<PxTimer>& boundTimer) const {
    if (!object || object != boundObject || timer != boundTimer) return false;
    auto it = _boundObjects.find(object.get());
    return it != _boundObjects.end() && it->second.get() == this;
}

void PxFlicker::flickerProgress(const std::shared_ptr<PxTimer>& firing) {
    // Ignores a firing from a timer of an earlier run, or one that comes after destroy has cleared
    // the fields.
    if (!object || !timer || firing != timer) return;
    const auto self = std::static_pointer_cast<PxFlicker>(shared_from_this());
    // Local copies identify this run, since a callback may overwrite the members through start.
    const ObjectPtr flickering = object;
    const std::shared_ptr<PxTimer> driving = timer;

    flickering->set_visible(!flickering->visible);
    if (progressCallback) progressCallback(rt::Dynamic(self));
    if (!stillRuns(flickering, driving)) return;

    if (driving->loops > 0 && driving->get_loopsLeft() == 0) {
        // Toggling alone could end on either state: 25 toggles from visible leave the object
        // hidden.
        flickering->set_visible(endVisibility);
        // The object is still bound during this call, so a flicker call here without forceRestart
        // gets the finishing record back instead of a new run.
        if (completionCallback) completionCallback(rt::Dynamic(self));
        // The completion callback may already have started a new flicker with this record.
        if (stillRuns(flickering, driving)) release();
    }
}

void PxFlicker::destroy() {
    object = nullptr;
    timer = nullptr;
    completionCallback = rt::Function();
    progressCallback = rt::Function();
}

namespace {
rt::ObjectPtr boundObjectsValue() {
    auto map = std::make_shared<rt::ObjectMap>();
    // Builds a snapshot, so changes to the returned map do not reach _boundObjects. Records
    // without an object are skipped because the object serves as the key.
    for (const auto& [key, record] : PxFlicker::_boundObjects)
        if (record && record->object) map->set(rt::Dynamic(rt::ObjectPtr(record->object)), rt::Dynamic(rt::ObjectPtr(record)));
    return map;
}
}  // namespace

RT_REGISTER_CLASS(PxFlicker)

void PxFlicker::describe(rt::ClassBuilder<PxFlicker>& c) {
    c.name("engine.effects.PxFlicker").parent<rt::Object>();
    c.constructor<>();
    c.field("object", &PxFlicker::object);
    c.field("endVisibility", &PxFlicker::endVisibility);
    c.field("timer", &PxFlicker::timer);
    c.field("completionCallback", &PxFlicker::completionCallback);
    c.field("progressCallback", &PxFlicker::progressCallback);
    c.field("duration", &PxFlicker::duration);
    c.field("interval", &PxFlicker::interval);
    c.staticProperty("_pool", [] { return std::static_pointer_cast<PxPoolBase>(_pool); });
    c.staticProperty("_boundObjects", [] { return boundObjectsValue(); });
    c.staticFunction("flicker", [](ObjectPtr object, std::optional<double> duration, std::optional<double> interval,
                                   std::optional<bool> endVisibility, std::optional<bool> forceRestart,
                                   rt::Function onComplete, rt::Function onProgress) {
        // Arguments left out by by-name callers get their defaults here.
        return flicker(object, duration.value_or(1), interval.value_or(0.04), endVisibility.value_or(true),
                       forceRestart.value_or(true), std::move(onComplete), std::move(onProgress));
    });
    c.staticFunction("stopFlickering", [](ObjectPtr object) { stopFlickering(object); });
    c.staticFunction("isFlickering", [](ObjectPtr object) { return isFlickering(object); });
    c.method("start", [](PxFlicker& f, ObjectPtr object, double duration, double interval, bool endVisibility,
                         rt::Function onComplete, rt::Function onProgress) {
        f.start(object, duration, interval, endVisibility, std::move(onComplete), std::move(onProgress));
    });
    c.method("stop", [](PxFlicker& f) { f.stop(); });
    c.method("release", [](PxFlicker& f) { f.release(); });
    c.method("flickerProgress", [](PxFlicker& f, std::shared_ptr<PxTimer> t) { f.flickerProgress(t); });
    c.method("destroy", [](PxFlicker& f) { f.destroy(); });
}
