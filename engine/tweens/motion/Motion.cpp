/*
 * Links a tween to the object it moves. Derived classes compute x and y, update and postUpdate
 * pass them on, and onEnd gives back the immovable flag that setObject saved. The object is held
 * weakly, so a motion never keeps it alive.
 */
#include "engine/tweens/motion/Motion.h"

#include "engine/PxObject.h"

#include <cmath>

Motion::Motion(rt::Record options, const PxTweenManagerPtr& manager) : PxTween(std::move(options), manager) {}

Motion* Motion::setObject(const std::shared_ptr<PxObject>& object) {
    _object = object;
    if (object) {
        // Saved before the flag is overwritten, since onEnd restores this value.
        _wasObjectImmovable = object->immovable;
        object->set_immovable(true);
    }
    return this;
}

void Motion::postUpdate() {
    if (auto object = _object.lock()) object->setPosition(x, y);
}

void Motion::update(double elapsed) {
    PxTween::update(elapsed);
    postUpdate();
}

void Motion::onEnd() {
    if (auto object = _object.lock()) object->set_immovable(_wasObjectImmovable);
    PxTween::onEnd();
}

bool Motion::isTweenOf(const rt::Dynamic& object, const rt::Dynamic& field) const {
    const auto mine = _object.lock();
    if (!mine || !object.isObject() || object.asObject() != mine) return false;
    // A null field asks about the object as a whole; otherwise only "x" and "y" belong to a
    // motion.
    if (field.isNull()) return true;
    return field.isString() && (field.asString() == "x" || field.asString() == "y");
}

void Motion::destroy() {
    PxTween::destroy();
    _object.reset();
}

double Motion::durationFromSpeed(double length, double speed) {
    // Written as a negated test so that a NaN speed also gives 0. Length 300 at speed 150 gives 2.
    if (!(speed > 0)) return 0;
    const double d = length / speed;
    return std::isfinite(d) && d > 0 ? d : 0;
}

RT_REGISTER_CLASS(Motion)

void Motion::describe(rt::ClassBuilder<Motion>& c) {
    c.name("engine.tweens.motion.Motion").parent<PxTween>();
    c.field("x", &Motion::x);
    c.field("y", &Motion::y);
    c.method("setObject", [](Motion& m, std::shared_ptr<PxObject> o) {
        m.setObject(o);
        return std::static_pointer_cast<Motion>(m.shared_from_this());
    });
    c.method("postUpdate", [](Motion& m) { m.postUpdate(); });
}
