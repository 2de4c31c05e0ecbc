/*
 * Extends the sprite group with a size measured from its members and a few operations over all of
 * them. With autoBounds on, add and remove end by calling calcBounds, so width and height follow
 * the membership. Moving or resizing a member does not trigger it; the caller then has to measure
 * again.
 */
#include "engine/addons/ui/PxUIGroup.h"

#include <cmath>
#include <limits>

PxUIGroup::PxUIGroup(double px, double py) : PxTypedSpriteGroup<PxSprite>(px, py, 0) {}

PxSpritePtr PxUIGroup::add(const PxSpritePtr& sprite) {
    PxSpritePtr added = PxTypedSpriteGroup<PxSprite>::add(sprite);
    if (autoBounds) calcBounds();
    return added;
}

PxSpritePtr PxUIGroup::remove(const PxSpritePtr& sprite, bool splice) {
    PxSpritePtr removed = PxTypedSpriteGroup<PxSprite>::remove(sprite, splice);
    // Measured after the removal, so the sprite taken out no longer counts.
    if (autoBounds) calcBounds();
    return removed;
}

void PxUIGroup::setScrollFactor(double sx, double sy) {
    forEach([sx, sy](const PxSpritePtr& m) { m->scrollFactor->set(sx, sy); });
}

bool PxUIGroup::hasThis(const PxSpritePtr& sprite) const {
    if (!sprite || !_sprites) return false;
    // Compares by identity. The null check above keeps a null argument from matching an empty
    // slot.
    for (const PxBasicPtr& m : *_sprites)
        if (m.get() == sprite.get()) return true;
    return false;
}

// A widget counts with its full size, any other sprite only with its position. A widget at x = 10
// and 50 wide beside a plain sprite at x = 100 gives a width of 100 - 10 = 90, whatever the
// sprite's own width.
void PxUIGroup::calcBounds(const PxRectPtr& rect) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    double left = inf, right = -inf, top = inf, bottom = -inf;
    bool counted = false;
    forEach([&](const PxSpritePtr& m) {
        counted = true;
        const bool widget = dynamic_cast<IPxUIWidget*>(m.get()) != nullptr;
        const double r = widget ? m->x + m->get_width() : m->x;
        const double b = widget ? m->y + m->get_height() : m->y;
        left = std::min(left, m->x);
        top = std::min(top, m->y);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    });
    // Only empty slots (or no members) left: no bounds to measure, rather than infinities.
    if (!counted) {
        // The caller's rect is left untouched in this case.
        height = 0;
        width = 0;
        return;
    }
    width = right - left;
    height = bottom - top;
    if (rect) rect->set(left, top, width, height);
}

// Rounds toward negative infinity: 10.7 becomes 10 and -0.5 becomes -1.
void PxUIGroup::floorAll() {
    forEach([](const PxSpritePtr& m) {
        m->set_x(std::floor(m->x));
        m->set_y(std::floor(m->y));
    });
}

RT_REGISTER_CLASS(PxUIGroup)

void PxUIGroup::describe(rt::ClassBuilder<PxUIGroup>& c) {
    c.name("engine.addons.ui.PxUIGroup").parent<PxSpriteGroup>();
    c.constructor<double, double>({"X", "Y"}, {0.0, 0.0});
    c.field("name", &PxUIGroup::name);
    c.field("broadcastToPxUI", &PxUIGroup::broadcastToPxUI);
    c.field("autoBounds", &PxUIGroup::autoBounds);
    c.method("add", &PxUIGroup::add);
    // Scripts may omit splice, which then is false.
    c.method("remove", &PxUIGroup::remove, {false});
    c.method("setScrollFactor", &PxUIGroup::setScrollFactor);
    c.method("hasThis", &PxUIGroup::hasThis);
    c.method("calcBounds", &PxUIGroup::calcBounds);
    c.method("floorAll", &PxUIGroup::floorAll);
    c.method("destroy", &PxUIGroup::destroy);
}
