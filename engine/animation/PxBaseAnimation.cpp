/*
 * Gives animation kinds their shared state and neutral defaults: update does nothing, clone yields
 * null, and a new index is stored, then passed to the controller only while this animation is the
 * current one. destroy cuts the raw link to the controller, so a later index change stays in
 * curIndex alone.
 */
#include "engine/animation/PxBaseAnimation.h"

#include "engine/animation/PxAnimationController.h"

PxBaseAnimation::PxBaseAnimation(PxAnimationController* parent, std::optional<std::string> name)
    : parent(parent), name(std::move(name)) {}

int32_t PxBaseAnimation::set_curIndex(int32_t value) { return showIndex(value); }

void PxBaseAnimation::destroy() {
    parent = nullptr;
    name.reset();
}

void PxBaseAnimation::update(double) {}

PxBaseAnimationPtr PxBaseAnimation::clone(PxAnimationController*) { return nullptr; }

std::shared_ptr<PxAnimationController> PxBaseAnimation::get_parent() const {
    // Locking the weak pointer yields null for a controller that no shared_ptr owns, where
    // shared_from_this would throw.
    return parent ? std::static_pointer_cast<PxAnimationController>(parent->weak_from_this().lock()) : nullptr;
}

RT_REGISTER_CLASS(PxBaseAnimation)

void PxBaseAnimation::describe(rt::ClassBuilder<PxBaseAnimation>& c) {
    c.name("engine.animation.PxBaseAnimation").parent<rt::Object>();
    c.property("parent", &PxBaseAnimation::get_parent);
    c.field("name", &PxBaseAnimation::name);
    c.property("curIndex", &PxBaseAnimation::curIndex, &PxBaseAnimation::set_curIndex);
    c.method("set_curIndex", &PxBaseAnimation::set_curIndex);
    c.method("destroy", [](PxBaseAnimation& a) { a.destroy(); });
    c.method("update", [](PxBaseAnimation& a, double e) { a.update(e); });
    c.method("clone", [](PxBaseAnimation& a, std::shared_ptr<PxAnimationController> p) { return a.clone(p.get()); });
}
