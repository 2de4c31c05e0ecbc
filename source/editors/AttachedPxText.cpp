/*
 * Runs the base text's update first, then overwrites position, angle and alpha from the tracked
 * sprite, so values set by hand last only until the next update.
 */
#include "source/editors/AttachedPxText.h"

RT_REGISTER_CLASS(AttachedPxText)

AttachedPxText::AttachedPxText(double x, double y, double fieldWidth, OptString text, int32_t size, bool embeddedFont)
    : PxText(x, y, fieldWidth, std::move(text), size, embeddedFont) {}

void AttachedPxText::update(double elapsed) {
    PxText::update(elapsed);
    // With no sprite to follow, the text keeps its own placement.
    if (!sprTracker) return;
    // The offset ignores the sprite's angle: x 100 with xAdd 10 gives 110 at any rotation.
    setPosition(sprTracker->x + xAdd, sprTracker->y + yAdd);
    set_angle(sprTracker->angle);
    set_alpha(sprTracker->alpha);
}

void AttachedPxText::describe(rt::ClassBuilder<AttachedPxText>& c) {
    c.name("editors.AttachedPxText").parent<PxText>();
    c.constructor<>();
    c.field("sprTracker", &AttachedPxText::sprTracker);
    c.field("xAdd", &AttachedPxText::xAdd);
    c.field("yAdd", &AttachedPxText::yAdd);
}
